// The HTML dialog's window procedure: raw messages for the frames that subscribed
// to them, activation, close requests and the end of the session for the page,
// mouse clicks on the dialog itself, the eyedropper, the window's geometry and
// shape, maximizing to a monitor, the first show, and the auto dialog that hides
// once the mouse has left it.
#include <atomic>

#include "core/StringHelpers.h"
#include "core/SubscriberWalk.h"
#include "html/ControlHtmlDlg.h"
#include "html/HtmlDialogHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/StudioWindowPlace.h"
#include "platform/BStr.h"
#include "platform/BstrArray.h"

namespace {

// Set by WM_ENDSESSION in any HTML dialog: close requests no longer wait for pages.
std::atomic<int32_t> g_sessionEnding{0};

// How long an auto dialog stays after the mouse left it.
constexpr uint64_t kAutoLeaveMs = 300;

// The eyedropper's cursor among the program's resources.
constexpr UINT kEyedropperCursor = 185;

POINT UnpackPoint(LPARAM point)
{
    return {int16_t(LOWORD(point)), int16_t(HIWORD(point))};
}

struct MouseScript {
    UINT message;
    const wchar_t* script;
};
constexpr MouseScript kMouseScripts[] = {
    {WM_MOUSEMOVE, L"OnMouseMove();"},         {WM_LBUTTONDOWN, L"OnLButtonDown();"},
    {WM_LBUTTONUP, L"OnLButtonUp();"},         {WM_LBUTTONDBLCLK, L"OnLButtonDblClk();"},
    {WM_RBUTTONDOWN, L"OnRButtonDown();"},     {WM_RBUTTONUP, L"OnRButtonUp();"},
    {WM_RBUTTONDBLCLK, L"OnRButtonDblClk();"}, {WM_MBUTTONDOWN, L"OnMButtonDown();"},
    {WM_MBUTTONUP, L"OnMButtonUp();"},         {WM_MBUTTONDBLCLK, L"OnMButtonDblClk();"},
};

} // namespace

void CControlHtmlDlg::SetSessionEnding(bool ending)
{
    g_sessionEnding = ending ? 1 : 0;
}

LRESULT CControlHtmlDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    NotifyMessageSubscribers(message, wParam, lParam);
    if (m_offscreen && m_browser) m_browser->SendInputMessage(::GetMessageTime(), message, wParam, lParam, 0);
    switch (message) {
    case CUIEventHandler::kMessage:
        // Events left behind by a close sequence run on a later message; none runs
        // once an event has destroyed the window.
        while (!m_stopDraining && m_hWnd && RunNextEvent()) {
        }
        m_stopDraining = 0;
        return 0;
    case WM_MOVE: {
        if (m_offscreen && m_browser) m_browser->SendInputMessage(0, WM_MOVE, 0, 0, 0);
        const LRESULT result = CCefDialog::WindowProc(message, wParam, lParam);
        {
            ScopedLock lock(m_clipLock);
            ::OffsetRect(&m_windowRect, int16_t(LOWORD(lParam)) - m_windowRect.left,
                         int16_t(HIWORD(lParam)) - m_windowRect.top);
        }
        UpdateClipRegion();
        return result;
    }
    case WM_SIZE: {
        if (m_border.m_hWnd)
            m_border.SetWindowPos(nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOACTIVATE);
        const LRESULT result = CCefDialog::WindowProc(message, wParam, lParam);
        {
            ScopedLock lock(m_clipLock);
            m_windowRect.right = m_windowRect.left + LOWORD(lParam);
            m_windowRect.bottom = m_windowRect.top + HIWORD(lParam);
        }
        UpdateClipRegion();
        UpdateRenderObject();
        return result;
    }
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam));
        break;
    case WM_WINDOWPOSCHANGING:
        FitMaximizedPosition(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case CControlHtmlDlgHook::kMessage:
        OnEyedropper(wParam, lParam);
        break;
    case WM_CLOSE:
        // A page that asked for close requests decides itself, unless the session ends.
        if (RunInCloseFrames(L"OnCloseRequest();") && !g_sessionEnding) return 0;
        FireClose();
        break;
    case WM_QUERYENDSESSION:
        RunInCloseFrames(FormatString(L"OnQueryEndSession(%I64d);", int64_t(lParam)));
        return 1;
    case WM_ENDSESSION:
        SetSessionEnding(true);
        RunInCloseFrames(FormatString(L"OnEndSession(%I64u, %I64d);", uint64_t(wParam), int64_t(lParam)));
        break;
    case WM_SHOWWINDOW: {
        const LRESULT result = CCefDialog::WindowProc(message, wParam, lParam);
        if (wParam && m_firstShow) OnFirstShow();
        return result;
    }
    case WM_TIMER:
        if (wParam == kAutoCloseTimer) OnAutoCloseTimer();
        break;
    default:
        for (const MouseScript& row : kMouseScripts)
            if (row.message == message) ExecuteScript(row.script);
        break;
    }
    return CCefDialog::WindowProc(message, wParam, lParam);
}

void CControlHtmlDlg::OnActivate(int state)
{
    if (state == WA_INACTIVE) {
        m_active = 0;
        CloseIfInactive();
    } else {
        m_active = 1;
    }
    ExecuteScript(FormatString(L"OnActivate(%d);", state));
    if (!m_browser) return;
    BStr stateText(FormatString(L"%d", state));
    BSTR items[] = {stateText.Get()};
    SafeArrayOwner arguments;
    if (!stateText.Get() || FAILED(CreateBstrArray(items, 1, arguments.Put()))) return;
    m_browser->SendProcessMessage(BStr(L"ipc_send"), BStr(L"activate"), arguments.Get());
}

void CControlHtmlDlg::StopEyedropper()
{
    {
        ScopedLock lock(m_hookLock);
        m_eyedropper.Stop();
        m_eyedropperOn = false;
        m_eyedropperFrame.Empty();
    }
    // The capture is the window thread's: a load start the browser's thread
    // reports has it let go there.
    if (!m_hWnd) return;
    if (m_captureThread.OnOwnerThread())
        OnEyedropper(CControlHtmlDlgHook::kRelease, 0);
    else
        ::PostMessageW(m_hWnd, CControlHtmlDlgHook::kMessage, CControlHtmlDlgHook::kRelease, 0);
}

void CControlHtmlDlg::OnEyedropper(WPARAM what, LPARAM point)
{
    if (!m_captureThread.Check("CControlHtmlDlg::OnEyedropper")) return;
    ScopedLock lock(m_hookLock);
    if (what == CControlHtmlDlgHook::kRelease) {
        // An eyedropper started since keeps its capture.
        if (!m_eyedropperOn && ::GetCapture() == m_hWnd) ::ReleaseCapture();
        return;
    }
    // A report the hook posted before a load start stopped it reaches no page.
    if (!m_eyedropperOn) return;
    const BStr frame(m_eyedropperFrame);
    const POINT at = UnpackPoint(point);
    switch (what) {
    case CControlHtmlDlgHook::kMove:
        if (::GetCapture() != m_hWnd) ::SetCapture(m_hWnd);
        if (const HCURSOR cursor = ::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kEyedropperCursor)))
            ::SetCursor(cursor);
        ExecuteScriptInFrame(FormatString(L"OnMouseMove(%d,%d);", int(at.x), int(at.y)), frame);
        break;
    case CControlHtmlDlgHook::kPick:
        ::ReleaseCapture();
        ExecuteScriptInFrame(FormatString(L"OnEyedropApply(%d,%d);", int(at.x), int(at.y)), frame);
        m_eyedropper.Stop();
        break;
    case CControlHtmlDlgHook::kCancel:
        ::ReleaseCapture();
        ExecuteScriptInFrame(L"OnEyedropCancel();", frame);
        m_eyedropper.Stop();
        break;
    default:
        break;
    }
}

void CControlHtmlDlg::UpdateClipRegion()
{
    // The shape is taken under the lock and set outside it: setting it sends the
    // window messages, which a page call on another thread must not wait behind.
    RECT shape{};
    bool clipped = false;
    {
        ScopedLock lock(m_clipLock);
        clipped = !::IsRectEmpty(&m_clipRect);
        ::IntersectRect(&shape, &m_windowRect, &m_clipRect);
        ::OffsetRect(&shape, -m_windowRect.left, -m_windowRect.top);
    }
    if (!clipped) {
        ::SetWindowRgn(m_hWnd, nullptr, FALSE);
        return;
    }
    // An empty intersection gives an empty region: nothing of the window shows.
    const HRGN region = ::IsRectEmpty(&shape) ? ::CreateRectRgn(0, 0, 0, 0)
                                              : ::CreateRectRgn(shape.left, shape.top, shape.right, shape.bottom);
    if (region && !::SetWindowRgn(m_hWnd, region, FALSE)) ::DeleteObject(region);
}

void CControlHtmlDlg::CallUpdateControls()
{
    ExecuteScript(L"UpdateControls();");
    m_leaveTime = 0;
}

BOOL CControlHtmlDlg::PreTranslateMessage(MSG* message)
{
    if (m_offscreen && m_browser && message->message >= WM_KEYFIRST && message->message <= 0x10F)
        m_browser->SendInputMessage(message->time, message->message, message->wParam, message->lParam, 0);
    return CCefDialog::PreTranslateMessage(message);
}

bool CControlHtmlDlg::GetMaximizedRect(HMONITOR monitor, RECT& rect) const
{
    if (!(m_windowFlags & (kWindowMaximizeToWorkArea | kWindowMaximizeToMonitor))) return false;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!monitor || !::GetMonitorInfoW(monitor, &info)) return false;
    rect = (m_windowFlags & kWindowMaximizeToWorkArea) ? info.rcWork : info.rcMonitor;
    ::AdjustWindowRectEx(&rect, DWORD(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)) & ~DWORD(WS_DLGFRAME), FALSE,
                         DWORD(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)));
    return true;
}

void CControlHtmlDlg::FitMaximizedPosition(WINDOWPOS* position)
{
    if (!position || !::IsZoomed(m_hWnd)) return;
    RECT rect{};
    GetWindowRect(&rect);
    if (!(position->flags & SWP_NOMOVE)) ::OffsetRect(&rect, position->x - rect.left, position->y - rect.top);
    if (!(position->flags & SWP_NOSIZE)) {
        rect.right = rect.left + position->cx;
        rect.bottom = rect.top + position->cy;
    }
    RECT fitted{};
    if (!GetMaximizedRect(::MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), fitted)) return;
    position->x = fitted.left;
    position->y = fitted.top;
    position->cx = fitted.right - fitted.left;
    position->cy = fitted.bottom - fitted.top;
    position->flags &= ~UINT(SWP_NOMOVE | SWP_NOSIZE);
}

LRESULT CControlHtmlDlg::OnGetMinMaxInfo(WPARAM, LPARAM lParam)
{
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    const SIZE minimum = m_minimumSize.Get();
    if (info && minimum.cx > 0 && minimum.cy > 0) {
        int32_t size[2] = {minimum.cx, minimum.cy};
        ScaleForMonitorDpi(m_hWnd, size, 2, MONITOR_DEFAULTTONEAREST);
        info->ptMinTrackSize = {size[0], size[1]};
    }
    const HMONITOR monitor = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
    MONITORINFO monitorInfo{};
    monitorInfo.cbSize = sizeof(monitorInfo);
    RECT rect{};
    if (info && GetMaximizedRect(monitor, rect) && ::GetMonitorInfoW(monitor, &monitorInfo)) {
        info->ptMaxPosition = {rect.left - monitorInfo.rcMonitor.left, rect.top - monitorInfo.rcMonitor.top};
        info->ptMaxSize = {rect.right - rect.left, rect.bottom - rect.top};
    }
    return Default();
}

void CControlHtmlDlg::NotifyMessageSubscribers(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto frames = [this, message] {
        const auto found = m_messageSubscriptions.find(message);
        return found == m_messageSubscriptions.end() ? std::set<CString>() : found->second;
    };
    SubscriberWalk<CString> walk(m_subscriptionLock, nullptr, [&] {
        const std::set<CString> subscribed = frames();
        return std::vector<CString>(subscribed.begin(), subscribed.end());
    });
    const CString script = FormatString(L"OnWindowMessage(%u, '%llu', '%lld');", message,
                                        static_cast<unsigned long long>(wParam), static_cast<long long>(lParam));
    walk.ForEach([&](const CString& frame) { return frames().count(frame) != 0; },
                 [&](const CString& frame) { ExecuteScriptInFrame(script, BStr(frame)); });
}

bool CControlHtmlDlg::RunInCloseFrames(const CString& script)
{
    SubscriberWalk<CString> walk(m_closeCallbackLock, nullptr, [this] {
        return std::vector<CString>(m_closeCallbacks.begin(), m_closeCallbacks.end());
    });
    bool ran = false;
    walk.ForEach([this](const CString& frame) { return m_closeCallbacks.count(frame) != 0; },
                 [&](const CString& frame) {
                     ExecuteScriptInFrame(script, BStr(frame));
                     ran = true;
                 });
    return ran;
}

void CControlHtmlDlg::OnFirstShow()
{
    m_firstShow = 0;
    if (m_tracked && m_owner) {
        m_owner->m_trackedWindows.Restore(m_windowName, m_hWnd);
        // A later studio's shell opens off the earlier studios' from where its
        // placement puts it, as an untracked one does from where it opens.
        if (m_shell) PlaceOffEarlierStudios(m_hWnd, m_owner->m_instance);
    }
    if (m_windowFlags & kWindowStartMaximized) SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    if (m_windowFlags & kWindowStartMinimized) SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

bool CControlHtmlDlg::IsThisWindowOrChild(HWND window) const
{
    return window && (window == m_hWnd || ::GetAncestor(window, GA_ROOT) == m_hWnd);
}

void CControlHtmlDlg::OnAutoCloseTimer()
{
    if (!IsWindowVisible() || !::IsWindowEnabled(m_hWnd) || m_modal || m_fileDialogCount >= 1 || m_pinned) return;
    POINT cursor{};
    const bool inside = kKeepOpen || IsThisWindowOrChild(::GetCapture()) ||
                        (::GetCursorPos(&cursor) && IsThisWindowOrChild(::WindowFromPoint(cursor)));
    if (inside) {
        m_leaveTime = 0;
        return;
    }
    const DWORD now = DWORD(m_clock.Now());
    if (!m_leaveTime) m_leaveTime = now;
    if (now - m_leaveTime > kAutoLeaveMs) HideAutoDialog();
}

void CControlHtmlDlg::CloseIfInactive()
{
    if (!m_active && IsWindowVisible() && ::IsWindowEnabled(m_hWnd) && !m_modal && m_fileDialogCount < 1 && m_auto)
        HideAutoDialog();
}

void CControlHtmlDlg::HideAutoDialog()
{
    m_closePending = 1;
    ExecuteScript(L"OnClose();");
    if (m_keepItemsLocked) {
        m_pendingDetach = 1;
    } else {
        DetachItems();
        if (m_owner) m_owner->OnPresentationModified();
    }
    ShowWindow(SW_HIDE);
    m_closePending = 0;
}
