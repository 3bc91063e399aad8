// CCorvixGameSourceControlCB: what the game-source control component calls back;
// both events reach the pages and automation clients as application events.
#pragma once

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

    CCorvixMavrenDlg* m_owner = nullptr;  // none: the events go nowhere
};
