// Followers of a source's scene object (outputs and duplicates that show the same
// picture): the source tells them the id its items draw whenever that changes.
#pragma once

#include <objbase.h>

#include "platform/ComUuid.h"

struct IVideoSourceDuplicationCB : public IUnknown {
    // Answers RPC_E_DISCONNECTED once the follower's client is gone; the source
    // then drops it.
    virtual HRESULT STDMETHODCALLTYPE OnSceneObjectChanged(const wchar_t* sceneObjectId, IUnknown* source) = 0;
};
CORVIX_DECLARE_UUID(IVideoSourceDuplicationCB, "51E021D5-D5B2-4030-95F3-0D454A1137A6")
