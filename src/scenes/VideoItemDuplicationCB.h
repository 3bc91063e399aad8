// Followers of an item's render object (outputs that show the item alone): the
// item hands them its object XML after every rebuild of its render object.
#pragma once

#include <objbase.h>

#include "platform/ComUuid.h"

struct IVideoItemDuplicationCB : public IUnknown {
    // 'objectXml' is the item's text with size alignment; 'item' the item itself.
    // RPC_E_DISCONNECTED removes the follower.
    virtual HRESULT STDMETHODCALLTYPE OnItemDuplicated(BSTR objectXml, IUnknown* item) = 0;
};
CORVIX_DECLARE_UUID(IVideoItemDuplicationCB, "B5AFE67F-9E3D-48AB-8D72-2FBF9F91974F")
