// A party that draws a scene item: it receives the item's object XML after every
// rebuild of the item's render object.
#pragma once

#include <objbase.h>

#include "platform/ComUuid.h"

struct IVideoItemRenderListener : public IUnknown {
    // 'objectXml' is the item's text with size alignment; 'item' the item itself.
    // RPC_E_DISCONNECTED removes the listener.
    virtual HRESULT STDMETHODCALLTYPE OnItemRenderObject(BSTR objectXml, IUnknown* item) = 0;
};
CORVIX_DECLARE_UUID(IVideoItemRenderListener, "5C1B3E0A-7D42-4F6B-9E18-2A4C6D8F0B31")
