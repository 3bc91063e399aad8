#include "html/CefDialog.h"

#include "core/KRXMLParser.h"
#include "platform/BStr.h"
#include "platform/HResult.h"

CCefDialog::CCefDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) { m_lifetime->Attach(this); }

CCefDialog::~CCefDialog()
{
    m_lifetime->Detach();
    if (m_hWnd && ::IsWindow(m_hWnd)) CCefDialog::DestroyWindow();
    ReleaseBrowser();
    m_browserHost.Reset();
    m_graphics.reset();
}

void CCefDialog::ReleaseBrowser()
{
    if (!m_browser) return;
    m_browser->SetCallback(nullptr);
    m_browser.Reset();
}

BOOL CCefDialog::DestroyWindow()
{
    ReleaseBrowser();
    return CDialog::DestroyWindow();
}

const MessageMap* CCefDialog::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {OnMessage(WM_SIZE, &CCefDialog::OnSize),
                                                  OnMessage(WM_SETCURSOR, &CCefDialog::OnSetCursor)};
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

BOOL CCefDialog::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    if (!m_browserHost) m_browserHost.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_ALL);
    if (m_browserHost && m_browserHost->NeedsInitialize()) {
        CString setup;
        GetHostSetupText(setup);
        m_browserHost->Initialize(BStr(setup));
    }
    if (m_browserHost && !m_browser) {
        ComPtr<ICefBrowser> browser;
        if (SUCCEEDED(m_browserHost->CreateBrowser(browser.Put())) && browser) AttachBrowser(browser.Get());
    }
    if (m_layeredPainting) {
        ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
        if (m_browser) m_browser->SetRenderCallback(m_callback->RenderCallback());
    }
    ReparentBrowserWindow();
    UpdateScaleFactor();
    if (m_browser) {
        RECT client{};
        GetClientRect(&client);
        m_browser->Resize(client.right - client.left, client.bottom - client.top);
    }
    return result;
}

void CCefDialog::AttachBrowser(ICefBrowser* browser)
{
    m_browser = browser;
    if (!m_browser) return;
    m_browser->SetCallback(m_callback->BrowserCallback());
    RECT client{0, 0, 1, 1};
    if (m_hWnd) GetClientRect(&client);
    BStr defaults;
    if (FAILED(m_browser->GetDefaultConfiguration(defaults.Put()))) return;
    CString configuration = defaults.ToString();
    AmendBrowserConfiguration(configuration);
    if (!AddBrowserWindowConfiguration(configuration, m_hWnd, client, m_offscreen != 0)) return;
    m_browser->Create(BStr(configuration));
}

bool AddBrowserWindowConfiguration(CString& text, HWND window, const RECT& client, bool offscreen)
{
    CKRXMLParser2 document;
    if (FAILED(document.LoadXml(text)) && FAILED(document.CreateNew(L"configuration"))) return false;
    bool ok = SUCCEEDED(document.SetAttribute(L"accelerated_compositing", L"1"));
    if (ok && document.GetCount(L"window") == 0) ok = SUCCEEDED(document.CreatePath(L"window"));
    ok = ok && SUCCEEDED(document.SetAttributeInt64(L"window\\parent", reinterpret_cast<LONG_PTR>(window)));
    if (!offscreen) {
        ok = ok && SUCCEEDED(document.SetAttribute(L"window\\type", window ? L"child" : L"popup"));
        if (!window) ok = ok && SUCCEEDED(document.SetAttributeInt(L"window\\stylerem", WS_VISIBLE));
        ok = ok && SUCCEEDED(document.SetAttributeInt(L"window\\x", client.left)) &&
             SUCCEEDED(document.SetAttributeInt(L"window\\y", client.top)) &&
             SUCCEEDED(document.SetAttributeInt(L"window\\cx", client.right - client.left)) &&
             SUCCEEDED(document.SetAttributeInt(L"window\\cy", client.bottom - client.top));
    } else {
        ok = ok && SUCCEEDED(document.SetAttribute(L"window\\type", L"offscreen")) &&
             SUCCEEDED(document.SetAttribute(L"window\\transparent", L"1"));
    }
    CString xml;
    if (!ok || FAILED(document.GetXml(xml))) return false;
    text = xml;
    return true;
}

HRESULT CCefDialog::RunScript(BSTR script, bool inFrame, BSTR frameName)
{
    if (!m_browser) return E_NOTIMPL;
    return inFrame ? m_browser->ExecuteScriptInFrame(script, frameName) : m_browser->ExecuteScript(script);
}

HRESULT CCefDialog::ExecuteScript(const wchar_t* script)
{
    return RunScript(BStr(script), false, nullptr);
}

HRESULT CCefDialog::ExecuteScriptInFrame(const wchar_t* script, BSTR frameName)
{
    return RunScript(BStr(script), true, frameName);
}

HRESULT CCefDialog::ExecuteScriptBstr(BSTR script)
{
    return RunScript(script, false, nullptr);
}

void CCefDialog::ReparentBrowserWindow()
{
    if (!m_browser || !m_hWnd) return;
    HWND window = nullptr;
    if (FAILED(m_browser->GetWindowHandle(&window)) || !window) return;
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    if (style & WS_CHILD) return;
    ::SetParent(window, m_hWnd);
    ::SetWindowLongPtrW(window, GWL_STYLE, (style & 0x2F30FFFF) | 0x50000000);
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CCefDialog::UpdateScaleFactor()
{
    if (!m_browser) return;
    float scale = 1.0f;
    if (HDC screen = ::GetDC(nullptr)) {
        scale = float(::GetDeviceCaps(screen, LOGPIXELSX)) / 96.0f;
        ::ReleaseDC(nullptr, screen);
    }
    m_browser->SetScaleFactor(scale);
}

LRESULT CCefDialog::OnSize(WPARAM, LPARAM lParam)
{
    UpdateScaleFactor();
    if (m_browser) m_browser->Resize(LOWORD(lParam), HIWORD(lParam));
    return Default();
}

LRESULT CCefDialog::OnSetCursor(WPARAM, LPARAM)
{
    if (m_offscreen && m_pageCursor) {
        ::SetCursor(m_pageCursor);
        return TRUE;
    }
    return Default();
}

HRESULT CCefDialog::OnCursorChange(HCURSOR cursor)
{
    if (!m_offscreen) return 0;
    m_pageCursor = cursor;
    ::SetCursor(cursor);
    return 0;
}

HRESULT CCefDialog::OnLoadStart(const CString&)
{
    UpdateScaleFactor();
    return 0;
}

HRESULT CCefDialog::OnBeforeNavigation(const CString&)
{
    ReparentBrowserWindow();
    return 0;
}

LRESULT CCefDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The Alt-key menu and the previous-window key do nothing here.
    if (message == WM_SYSCOMMAND && ((wParam & 0xFFF0) == SC_PREVWINDOW || (wParam & 0xFFF0) == SC_KEYMENU))
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}
