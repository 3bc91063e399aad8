// The callback the outside game-source control component calls when a hooked
// game connects or goes.
#pragma once

#include <objbase.h>

#include "platform/ComUuid.h"

struct ICorvixGameSourceControlCB : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnGameConnect() = 0;     // 3
    virtual HRESULT STDMETHODCALLTYPE OnGameDisconnect() = 0;  // 4
};
CORVIX_DECLARE_UUID(ICorvixGameSourceControlCB, "CF1B0315-946C-4648-887F-E2554D5D4A24")
