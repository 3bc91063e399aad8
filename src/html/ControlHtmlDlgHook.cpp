#include "html/ControlHtmlDlgHook.h"

namespace {

// What a hooked mouse message does: what is posted (-1 nothing) and whether
// the message is swallowed. Messages not listed post nothing and are swallowed;
// a left release depends on the time since the start.
struct HookMouseRow {
    UINT message;
    int post;
    int swallow;
};
constexpr HookMouseRow kHookMouseRows[] = {
    {WM_MOUSEMOVE, CControlHtmlDlgHook::kMove, 0},       {WM_LBUTTONDOWN, CControlHtmlDlgHook::kPick, 1},
    {WM_LBUTTONDBLCLK, CControlHtmlDlgHook::kPick, 1},   {WM_RBUTTONDOWN, CControlHtmlDlgHook::kCancel, 1},
    {WM_RBUTTONDBLCLK, CControlHtmlDlgHook::kCancel, 1}, {WM_MBUTTONDOWN, CControlHtmlDlgHook::kCancel, 1},
    {WM_MBUTTONDBLCLK, CControlHtmlDlgHook::kCancel, 1},
};

} // namespace

void CControlHtmlDlgHook::SetWindow(HWND window)
{
    ScopedLock lock(m_lock);
    m_window = window;
}

HRESULT CControlHtmlDlgHook::Restart()
{
    Stop();
    {
        ScopedLock lock(m_lock);
        m_startTick = m_clock.Now();
    }
    return Start();
}

void CControlHtmlDlgHook::Post(WPARAM what, LPARAM point)
{
    // The hook packs the point into 32 bits; the message carries them sign-extended,
    // so a point above or left of the primary monitor stays negative for the pages.
    const LPARAM packed = what == kCancel ? 0 : LPARAM(int32_t(uint32_t(point)));
    ScopedLock lock(m_lock);
    if (m_window) ::PostMessageW(m_window, kMessage, what, packed);
}

int CControlHtmlDlgHook::OnMouse(UINT message, DWORD, LPARAM point, const MSLLHOOKSTRUCT*)
{
    if (message == WM_LBUTTONUP) {
        uint64_t start = 0;
        {
            ScopedLock lock(m_lock);
            start = m_startTick;
        }
        if (m_clock.Now() - start <= kStartClickMs) return 1;
        Post(kPick, point);
        return 0;
    }
    for (const HookMouseRow& row : kHookMouseRows) {
        if (row.message != message) continue;
        Post(WPARAM(row.post), point);
        return row.swallow;
    }
    return 1;
}

int CControlHtmlDlgHook::OnKey(UINT message, UINT, LPARAM, const KBDLLHOOKSTRUCT*, UINT, const wchar_t*, int)
{
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) Post(kCancel, 0);
    return 0;
}
