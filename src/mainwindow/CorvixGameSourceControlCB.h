// CCorvixGameSourceControlCB: what the game-source control component calls back;
// both events reach the pages and automation clients as application events. The
// component calls on a thread of its own and may hold the callback past the
// window's end: the events go to the window's thread, and only while attached.
#pragma once

#include "core/CallbackOwner.h"
#include "interfaces/GameSourceControl.h"
#include "platform/ComPtr.h"
#include "platform/Unknown.h"

class CCorvixMavrenDlg;

class CCorvixGameSourceControlCB : public ICorvixGameSourceControlCB, public CUnknown {
public:
    CCorvixGameSourceControlCB() : CUnknown(L"game-source control callback", nullptr) {}
    CORVIX_DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // A new object in 'place' (the old one released); E_OUTOFMEMORY.
    static HRESULT CreateInstance(ComPtr<CCorvixGameSourceControlCB>& place);

    // "OnGameConnect" and "OnGameDisconnect" with empty texts; S_OK.
    STDMETHODIMP OnGameConnect() override;
    STDMETHODIMP OnGameDisconnect() override;

    // None: the events go nowhere. The window detaches before it goes.
    CallbackOwner<CCorvixMavrenDlg> m_owner;
};
