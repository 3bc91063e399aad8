#include "html/ControlHtmlDlg.h"

#include "core/MessageWait.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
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

HRESULT CControlHtmlDlg::Navigate(DWORD waitMs)
{
    RETURN_HR_IF(E_UNEXPECTED, !m_hWnd);
    if (!m_browser || m_page.IsEmpty()) return S_OK;
    if (m_browserCallback) ResetEvent(m_browserCallback->LoadedEvent());
    const HRESULT loaded = m_browser->LoadUrl(BStr(m_page));
    if (SUCCEEDED(loaded) && waitMs && m_browserCallback)
        WaitWithMessageLoopSingle(m_browserCallback->LoadedEvent(), waitMs);
    return loaded;
}

HRESULT CControlHtmlDlg::CreateBrowser()
{
    RETURN_HR_IF(S_FALSE, !m_browserHost);
    RETURN_IF_FAILED(CControlHtmlDlgCB::Create(m_browserCallback));
    ComPtr<ICefBrowser> browser;
    RETURN_IF_FAILED(m_browserHost->CreateBrowser(browser.Put()));
    RETURN_HR_IF(E_UNEXPECTED, !browser);
    RETURN_IF_FAILED(browser->SetCallback(m_browserCallback.Get()));
    RETURN_IF_FAILED(browser->Create(BStr(m_params.browserParameters)));
    m_browser = std::move(browser);
    return S_OK;
}

BOOL CControlHtmlDlg::OnInitDialog()
{
    if (!m_params.title.IsEmpty()) SetWindowText(m_params.title);
    if (m_params.initialSize.cx > 0 && m_params.initialSize.cy > 0)
        SetWindowPos(nullptr, 0, 0, m_params.initialSize.cx, m_params.initialSize.cy, SWP_NOMOVE | SWP_NOZORDER);
    if (!m_params.page.IsEmpty()) SetPage(m_params.page);
    if (SUCCEEDED(CreateBrowser()))
        Navigate(m_waitForPage ? (m_params.hasTimeout ? m_params.timeoutMs : kDefaultPageWaitMs) : 0);
    return TRUE;
}

bool CControlHtmlDlg::RegisterIndexWindowClass()
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kIndexWindowClass, &windowClass)) return true;
    if (!GetClassInfoExW(nullptr, L"#32770", &windowClass)) return false;
    windowClass.cbSize = sizeof(windowClass);
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kIndexWindowClass;
    return RegisterClassExW(&windowClass) != 0;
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
    if (message == WM_CLOSE && m_closeEndsProgram) {
        PostQuitMessage(0);
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
