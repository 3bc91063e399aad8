// The HTML dialog's window procedure: raw messages for the frames that subscribed
// to them, activation, close requests and the end of the session for the page,
// mouse clicks on the dialog itself, the first show, and the auto dialog that
// hides once the mouse has left it.
#include <atomic>

#include "core/StringHelpers.h"
#include "html/ControlHtmlDlg.h"
#include "mainwindow/CorvixMavrenDlg.h"

namespace {

// Set by WM_ENDSESSION in any HTML dialog: close requests no longer wait for pages.
std::atomic<int32_t> g_sessionEnding{0};

// How long an auto dialog stays after the mouse left it.
constexpr uint64_t kAutoLeaveMs = 300;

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
        // Events left behind by a close sequence run on a later message.
        while (!m_stopDraining && RunNextEvent()) {
        }
        m_stopDraining = 0;
        return 0;
    case WM_MOVE:
        if (m_offscreen && m_browser) m_browser->SendInputMessage(0, WM_MOVE, 0, 0, 0);
        break;
    case WM_SIZE: {
        const LRESULT result = CCefDialog::WindowProc(message, wParam, lParam);
        UpdateRenderObject();
        return result;
    }
    case WM_ACTIVATE: {
        const int state = LOWORD(wParam);
        if (state == WA_INACTIVE) {
            m_active = 0;
            CloseIfInactive();
        } else {
            m_active = 1;
        }
        ExecuteScript(FormatString(L"OnActivate(%d);", state));
        break;
    }
    case WM_CLOSE:
        // A page that asked for close requests decides itself, unless the session ends.
        if (RunInCloseFrames(L"OnCloseRequest();") && !g_sessionEnding) return 0;
        FireClose();
        break;
    case WM_QUERYENDSESSION:
        RunInCloseFrames(FormatString(L"OnQueryEndSession(%I64d);", int64_t(lParam)));
        return 1;
    case WM_ENDSESSION:
        g_sessionEnding = 1;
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

void CControlHtmlDlg::NotifyMessageSubscribers(UINT message, WPARAM wParam, LPARAM lParam)
{
    ScopedLock lock(m_subscriptionLock);
    const auto found = m_messageSubscriptions.find(message);
    if (found == m_messageSubscriptions.end()) return;
    const CString script = FormatString(L"OnWindowMessage(%u, '%llu', '%lld');", message,
                                        static_cast<unsigned long long>(wParam), static_cast<long long>(lParam));
    for (const CString& frame : found->second) ExecuteScriptInFrame(script, BStr(frame));
}

bool CControlHtmlDlg::RunInCloseFrames(const CString& script)
{
    ScopedLock lock(m_closeCallbackLock);
    for (const CString& frame : m_closeCallbacks) ExecuteScriptInFrame(script, BStr(frame));
    return !m_closeCallbacks.empty();
}

void CControlHtmlDlg::OnFirstShow()
{
    m_firstShow = 0;
    if (m_tracked && m_owner) m_owner->m_trackedWindows.Restore(m_windowName, m_hWnd);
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
    const bool inside = m_keepOpen || IsThisWindowOrChild(::GetCapture()) ||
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
    ExecuteScript(L"OnClose();");
    if (m_keepItemsLocked) {
        m_pendingDetach = 1;
    } else {
        DetachItems();
        if (m_owner) m_owner->OnPresentationModified();
    }
    ShowWindow(SW_HIDE);
}
