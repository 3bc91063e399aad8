// CControlHtmlDlg: a dialog that hosts one HTML page, opened from a page or an
// item, or hidden behind a script context. It carries its page, its access level,
// the view it belongs to and two item attach slots.
#pragma once

#include <windows.h>

#include <cstdint>

#include "interfaces/CefBrowser.h"
#include "platform/ComPtr.h"
#include "platform/Dialog.h"
#include "platform/String.h"

class CCorvixMavrenDlg;
class CVideoItem;

class CControlHtmlDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 181;
    static constexpr UINT kFullAccess = 255;

    CControlHtmlDlg(CWnd* parent, CCorvixMavrenDlg* owner) : CDialog(kTemplateId, parent), m_owner(owner) {}
    ~CControlHtmlDlg() override;

    void SetPage(const CString& page) { m_page = page; }
    // Loads the page, waiting up to 'waitMs' for it. The page is kept for the
    // browser that the dialog hosts; without one there is nothing to load yet.
    HRESULT Navigate(DWORD waitMs);
    // Lets go of both attached items.
    void DetachItems();

    CCorvixMavrenDlg* const m_owner;
    CString m_page;                   // inline HTML, an address or a path
    UINT m_accessLevel = kFullAccess; // the page's level on the control surface
    int32_t m_auto = 0;               // an automatic dialog: modeless, with its own message loop
    int32_t m_pinned = 0;
    int32_t m_viewIndex = 0;
    ComPtr<CVideoItem> m_items[2];    // the attach slots
    ComPtr<ICefBrowser> m_browser;    // the page's browser; none until the dialog makes one
};
