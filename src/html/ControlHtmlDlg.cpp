// The HTML dialog's life: construction, navigation, the modal run, the close
// sequence and destruction.
#include "html/ControlHtmlDlg.h"

#include <dbt.h>

#include <algorithm>

#include "app/CorvixScriptDllCtx.h"
#include "core/Log.h"
#include "core/MessageWait.h"
#include "core/StringHelpers.h"
#include "core/SubscriberWalk.h"
#include "html/AsyncDownloaderCB.h"
#include "html/HtmlDialogHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/PageEvents.h"
#include "scenes/VideoItem.h"

namespace {

bool IsDriveOrNetworkPath(const CString& text)
{
    return (text.GetLength() >= 3 && text[1] == L':' && text[2] == L'\\') || StringStartsWith(text, L"\\\\");
}

} // namespace

HRESULT CControlHtmlDlg::CHtmlUIEvent::Create(ComPtr<CHtmlUIEvent>& event)
{
    return CreateInto(event);
}

HRESULT CControlHtmlDlg::CHtmlUIEvent::Execute()
{
    // What the work lets go of stays until it is done, wherever it runs from.
    const CUnwindHold working;
    return m_dialog ? m_dialog->ExecuteUIEvent(this) : E_UNEXPECTED;
}

CControlHtmlDlg::CControlHtmlDlg(CWnd* parent, CCorvixMavrenDlg* owner)
    : CCefDialog(kTemplateId, parent), CUIEventHandler(this)
{
    m_owner = owner;
}

CControlHtmlDlg::~CControlHtmlDlg()
{
    // First: from here on nothing more is queued for the dialog, a call of the
    // browser's thread that waits for it or for the user stops waiting, and the
    // dialog goes once no such call is inside.
    m_destroyed = 1;
    CloseQueue();
    CloseShownFileDialogs();
    m_lifetime->Detach();
    if (m_deviceNotification && ::UnregisterDeviceNotification(m_deviceNotification)) m_deviceNotification = nullptr;
    if (m_owner) {
        {
            ScopedLock lock(m_scriptContextLock);
            if (m_scriptContext) m_owner->m_appEventHandlers.RemoveAllEventHandlers(m_scriptContext.Get());
        }
        ReleaseHostedViews();
    }
    DetachItems();
    std::map<CString, CControlHtmlDlg*> windows;
    {
        ScopedLock lock(m_windowParamsLock);
        windows.swap(m_childWindows);
    }
    for (auto& [name, window] : windows) DiscardWindow(window);
    DiscardWindow(m_childDialog.release());
    // The page's web-content downloads stop before its window and browser go.
    EndWebContentDownloads(m_downloaderLock, m_downloaders);
    m_icon.Reset();
    {
        ScopedLock lock(m_scriptContextLock);
        if (m_scriptContext) m_scriptContext->Attach(nullptr);
        m_scriptContext.Reset();
        m_scriptContextBrowser.Reset();
    }
    // The engine stops drawing into the window before it goes: the duplicate shown
    // there, then the scene and the browser's object that the scene places.
    m_renderDuplicate.Reset();
    m_mixObject.Reset();
    m_cefObject.Reset();
    if (m_hWnd) CControlHtmlDlg::DestroyWindow();
}

HRESULT CControlHtmlDlg::Navigate(DWORD waitMs)
{
    if (m_loaded) ::ResetEvent(m_loaded.Get());
    HRESULT hr = E_NOTIMPL;
    if (StringStartsWith(m_page, L"<")) {
        if (m_browser)
            hr = m_browser->LoadHtml(BStr(m_baseAddress.IsEmpty() ? CString(kLocalBaseAddress) : m_baseAddress),
                                     BStr(m_page));
    } else {
        hr = LoadUrl(m_page);
    }
    if (FAILED(hr) && m_loaded) ::SetEvent(m_loaded.Get());
    if (waitMs && m_loaded) WaitWithMessageLoopSingle(m_loaded.Get(), waitMs);
    return hr;
}

HRESULT CControlHtmlDlg::LoadUrl(const wchar_t* address)
{
    CString text;
    if (address && ULONG_PTR(address) <= 0xFFFF) {
        const wchar_t* resource = nullptr;
        const int length = ::LoadStringW(::GetModuleHandleW(nullptr), UINT(ULONG_PTR(address)),
                                         reinterpret_cast<wchar_t*>(&resource), 0);
        text = length > 0 ? CString(resource, length) : CString();
    } else if (address) {
        text = address;
    }
    if (IsDriveOrNetworkPath(text)) {
        text.Replace(L"\\", L"/");
        CString escaped;
        if (UrlEscapeString(text, escaped)) text = escaped;
    }
    if (!m_browser) return E_NOTIMPL;
    return m_browser->LoadUrl(address ? BStr(text) : BStr());
}

INT_PTR CControlHtmlDlg::DoModal()
{
    m_modal = 1;
    INT_PTR result = -1;
    {
        CModelessGuard modeless(m_owner);
        result = CCefDialog::DoModal();
    }
    m_modal = 0;
    return result;
}

BOOL CControlHtmlDlg::DestroyWindow()
{
    if (m_tracked && m_hWnd && m_owner) m_owner->m_trackedWindows.Capture(m_windowName, m_hWnd);
    {
        ScopedLock lock(m_scriptContextLock);
        if (m_scriptContext) m_scriptContext->Attach(nullptr);
        m_scriptContext.Reset();
        m_scriptContextBrowser.Reset();
    }
    return CCefDialog::DestroyWindow();
}

void CControlHtmlDlg::FireClose()
{
    if (m_childDialog) m_childDialog->FireClose();
    m_stopDraining = 1;
    DetachItems();
    if (m_modal) {
        EndDialog(1);
    } else {
        m_closePending = 1;
        ExecuteScript(L"OnClose();");
        if (m_opener) {
            bool listed = false;
            {
                ScopedLock lock(m_opener->m_windowParamsLock);
                for (const auto& [name, child] : m_opener->m_childWindows) listed = listed || child == this;
            }
            CString escaped;
            if (listed && m_opener->ShowsPageOf(m_openedBy) && SUCCEEDED(EscapeJsString(escaped, m_windowName)))
                m_opener->ExecuteScriptInFrame(FormatString(L"OnCloseWindow('%s');", escaped), m_openerFrame);
        }
        if (m_hWnd) ShowWindow(SW_HIDE);
        m_closePending = 0;
    }
    if (m_shell) ::PostQuitMessage(0);
}

void CControlHtmlDlg::DetachItems()
{
    for (CItemAttachSlot& slot : m_slots) slot.Attach(nullptr);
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
    // The sender may hold the studio (a plug-in call of the browser's thread that
    // reports into its page): the studio's end, which waits for it, answers it
    // as the page's own end does.
    const OwnerLink<CCorvixMavrenDlg>::Lifetime studio = m_owner.GetLifetime();
    return SendEvent(event, studio ? studio->EndedEvent() : nullptr);
}

BOOL CControlHtmlDlg::OnInitDialog()
{
    m_offscreen = (m_windowFlags & kWindowOffscreen) ? 1 : 0;
    m_layeredPainting = (m_windowFlags & kWindowLayered) ? 1 : 0;
    CCefDialog::OnInitDialog();
    RegisterWithRenderEngine();
    if (m_initialSize.cx > 0 && m_initialSize.cy > 0) {
        int32_t size[2] = {m_initialSize.cx, m_initialSize.cy};
        ScaleForMonitorDpi(m_hWnd, size, 2, MONITOR_DEFAULTTONEAREST);
        RECT rect{0, 0, size[0], size[1]};
        ::AdjustWindowRectEx(&rect, DWORD(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)), FALSE,
                             DWORD(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)));
        SetWindowPos(nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!m_title.IsEmpty()) SetWindowText(m_title);
    AttachScriptContextBrowser();
    m_captureThread.Bind();
    m_eyedropper.SetWindow(m_hWnd);
    if (!m_loaded) m_loaded.Reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (m_loaded) ::ResetEvent(m_loaded.Get());
    if (m_modal || m_waitForPage) Navigate(m_timeout ? m_timeout : 1000);
    else if (m_auto) SetTimer(kAutoCloseTimer, 100);
    return (::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_CHILD) ? FALSE : TRUE;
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

void CControlHtmlDlg::SetHostContext(ICorvixHostContext* context)
{
    ScopedLock lock(m_hostContextLock);
    m_hostContext = context;
}

ComPtr<CCorvixScriptDllCtx> CControlHtmlDlg::GetScriptContext()
{
    ScopedLock lock(m_scriptContextLock);
    return m_scriptContext;
}

ComPtr<ICorvixHostContext> CControlHtmlDlg::GetHostContext()
{
    ScopedLock lock(m_hostContextLock);
    return m_hostContext;
}

void CControlHtmlDlg::ScaleToDevice(POINT& point)
{
    float scale = 1.0f;
    if (m_browser) m_browser->GetScaleFactor(&scale);
    point.x = LONG(float(point.x) * scale);
    point.y = LONG(float(point.y) * scale);
}

HWND CControlHtmlDlg::GetBrowserWindow()
{
    HWND window = nullptr;
    if (m_browser && FAILED(m_browser->GetWindowHandle(&window))) window = nullptr;
    return window;
}

const MessageMap* CControlHtmlDlg::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {
        OnMessage(WM_CTLCOLORDLG, &CControlHtmlDlg::OnCtlColor),
        OnMessage(WM_CLOSE, &CControlHtmlDlg::OnClose),
        OnMessage(WM_DEVICECHANGE, &CControlHtmlDlg::FireDeviceChange),
        OnMessage(WM_GETMINMAXINFO, &CControlHtmlDlg::OnGetMinMaxInfo),
        OnMessage(WM_DESTROY, &CControlHtmlDlg::OnDestroy),
    };
    static const MessageMap map{CCefDialog::GetMessageMap(), entries};
    return &map;
}

LRESULT CControlHtmlDlg::OnCtlColor(WPARAM, LPARAM)
{
    if (!m_backgroundBrush) m_backgroundBrush.Reset(::CreateSolidBrush(m_backgroundColour));
    return reinterpret_cast<LRESULT>(m_backgroundBrush.Get());
}

LRESULT CControlHtmlDlg::OnClose(WPARAM, LPARAM)
{
    return Default();  // the close sequence already ran in the window procedure
}

// A view's window that the page hosts is a child of this window: it goes back
// to its own place before this window takes its children along (a modal page
// ends so), and can be hosted again.
LRESULT CControlHtmlDlg::OnDestroy(WPARAM, LPARAM)
{
    ReleaseHostedViews();
    return Default();
}

void CControlHtmlDlg::ReleaseHostedViews()
{
    if (!m_owner || !m_hWnd) return;
    const int count = int(m_owner->m_views.size());
    for (int index = 0; index < count; ++index) m_owner->DetachView(index, m_hWnd);
}

LRESULT CControlHtmlDlg::FireDeviceChange(WPARAM wParam, LPARAM lParam)
{
    if (!m_deviceNotification || (wParam != DBT_DEVICEARRIVAL && wParam != DBT_DEVICEREMOVECOMPLETE) || !lParam)
        return 0;
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return 0;
    const auto* device = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(lParam);
    CString guid, escapedGuid, escapedName;
    FormatGuid(guid, device->dbcc_classguid);
    if (FAILED(EscapeScriptString(escapedGuid, guid, ScriptQuoting::kDoubleFull)) ||
        FAILED(EscapeScriptString(escapedName, device->dbcc_name, ScriptQuoting::kDoubleFull)))
        return 0;
    // The device's path is the user's: a page below full access hears its class only.
    const UINT level = GetAccess().level;
    const bool named = page_data::MayReceive(level, page_data::kUserPaths);
    const CString script = StatementForPage(
        FormatString(L"OnDeviceChange(\"%s\", \"%s\");", escapedGuid, named ? escapedName.GetString() : L""), level,
        true);
    if (script.IsEmpty()) return 0;
    SubscriberWalk<CString> walk(m_subscriberLock, nullptr, [this] {
        return std::vector<CString>(m_deviceSubscribers.begin(), m_deviceSubscribers.end());
    });
    walk.ForEach([this](const CString& frame) { return std::ranges::find(m_deviceSubscribers, frame) != m_deviceSubscribers.end(); },
                 [&](const CString& frame) { ExecuteScriptInFrame(script, BStr(frame)); });
    return 0;
}

