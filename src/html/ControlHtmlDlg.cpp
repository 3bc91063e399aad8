#include "html/ControlHtmlDlg.h"

#include "scenes/VideoItem.h"

HRESULT CControlHtmlDlg::CHtmlUIEvent::Create(ComPtr<CHtmlUIEvent>& event)
{
    return CreateInto(event);
}

HRESULT CControlHtmlDlg::CHtmlUIEvent::Execute()
{
    return m_dialog ? m_dialog->ExecuteUIEvent(this) : E_UNEXPECTED;
}

CControlHtmlDlg::CControlHtmlDlg(CWnd* parent, CCorvixMavrenDlg* owner)
    : CDialog(kTemplateId, parent), CUIEventHandler(this), m_owner(owner)
{
}

CControlHtmlDlg::~CControlHtmlDlg()
{
    m_destroyed = 1;
    if (m_hWnd) DestroyWindow();
}

HRESULT CControlHtmlDlg::Navigate(DWORD)
{
    return m_hWnd ? S_OK : E_UNEXPECTED;
}

void CControlHtmlDlg::DetachItems()
{
    for (ComPtr<CVideoItem>& item : m_items) item.Reset();
}

HRESULT CControlHtmlDlg::ExecuteScriptBstr(BSTR script)
{
    if (!m_browser) return E_NOTIMPL;
    return m_browser->ExecuteScript(script);
}

HRESULT CControlHtmlDlg::PostUIEvent(CHtmlUIEvent* event)
{
    if (m_destroyed) return E_FAIL;
    if (event) event->m_dialog = this;
    return PostEvent(event);
}

HRESULT CControlHtmlDlg::SendUIEvent(CHtmlUIEvent* event)
{
    if (m_destroyed) return E_FAIL;
    if (event) event->m_dialog = this;
    return SendEvent(event);
}

HRESULT CControlHtmlDlg::ExecuteUIEvent(CHtmlUIEvent*)
{
    return E_NOTIMPL;  // the page functions come with the dialog's script interface
}

LRESULT CControlHtmlDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CUIEventHandler::kMessage) {
        // Events left behind by a close sequence run on a later message.
        while (!m_stopDraining && RunNextEvent()) {
        }
        m_stopDraining = 0;
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
