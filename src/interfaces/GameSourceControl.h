// The game-source control component and the callback it calls when a hooked
// game connects or goes.
#pragma once

#include <objbase.h>

#include "interfaces/ReservedSlot.h"
#include "platform/ComUuid.h"

struct ICorvixGameSourceControlCB : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnGameConnect() = 0;     // 3
    virtual HRESULT STDMETHODCALLTYPE OnGameDisconnect() = 0;  // 4
};
CORVIX_DECLARE_UUID(ICorvixGameSourceControlCB, "CF1B0315-946C-4648-887F-E2554D5D4A24")

// The game-source control component: attaches the studio to a captured game's
// process and drives the game window while a page controls it. Entry numbers
// count the three IUnknown entries.
//
// Choices where the numbering leaves the form open:
// - Entry 4 is not used by the program and is reserved.
// - Window handles travel as 64-bit numbers, cursor ids as ULONG.
inline constexpr CLSID CLSID_GameSourceControl = corvix_uuid::Parse("DB9F325D-652F-4460-8DBB-2F68E7778C4D");

struct IGameSourceControl : public IUnknown {
    // A process id, the game-source unique id text and the callback; 0, null, null disconnects.
    virtual HRESULT STDMETHODCALLTYPE Connect(ULONG processId, BSTR uniqueId, IUnknown* callback) = 0;  // 3
    CORVIX_RESERVED_SLOT(4)
    virtual HRESULT STDMETHODCALLTYPE BeginControl(LONG reserved) = 0;               // 5
    virtual HRESULT STDMETHODCALLTYPE EndControl(LONG reserved) = 0;                 // 6
    virtual HRESULT STDMETHODCALLTYPE SetControlledWindow(ULONGLONG window) = 0;     // 7
    virtual HRESULT STDMETHODCALLTYPE SetCursor(ULONG cursorId) = 0;                 // 8
    virtual HRESULT STDMETHODCALLTYPE SetSystemCursor(ULONG cursorId) = 0;           // 9
    virtual HRESULT STDMETHODCALLTYPE SetCursorModule(BSTR path) = 0;                // 10
};
CORVIX_DECLARE_UUID(IGameSourceControl, "25C45E65-23F5-484F-8599-D9B8DB6ADE89")
