// What start-up could not do as the user left it, said in the log at once and,
// once a window of the studio shows, in one box: a saved show that does not
// load (kept beside itself first), a settings file that was not read, a
// registry key that cannot be made.
#include <algorithm>
#include <ctime>
#include <utility>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/KeptShowCommand.h"

namespace {

constexpr wchar_t kKeptPrefix[] = L"Placements (unreadable ";

thread_local HWND t_noticeOwner = nullptr;
thread_local HWND t_centreBoxOver = nullptr;

// The box comes up over the window it tells of, whole on that window's
// monitor: the system would put it in the middle of the screen, half outside a
// window that is not there.
LRESULT CALLBACK CentreBoxOverItsWindow(int code, WPARAM wParam, LPARAM lParam)
{
    const HWND box = HWND(wParam);
    if (code == HCBT_ACTIVATE && t_centreBoxOver && ::GetWindow(box, GW_OWNER) == t_centreBoxOver) {
        RECT over{}, rect{};
        ::GetWindowRect(t_centreBoxOver, &over);
        ::GetWindowRect(box, &rect);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        ::GetMonitorInfoW(::MonitorFromWindow(t_centreBoxOver, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& work = monitor.rcWork;
        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        const int x = (over.left + over.right - width) / 2, y = (over.top + over.bottom - height) / 2;
        ::SetWindowPos(box, nullptr, std::max(int(work.left), std::min(x, int(work.right) - width)),
                       std::max(int(work.top), std::min(y, int(work.bottom) - height)), 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        t_centreBoxOver = nullptr;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Holds the hook that places the next box over 'over' while a box is made.
class BoxCentring {
public:
    explicit BoxCentring(HWND over)
        : m_previous(std::exchange(t_centreBoxOver, over)),
          m_hook(::SetWindowsHookExW(WH_CBT, &CentreBoxOverItsWindow, nullptr, ::GetCurrentThreadId()))
    {
    }
    ~BoxCentring()
    {
        if (m_hook) ::UnhookWindowsHookEx(m_hook);
        t_centreBoxOver = m_previous;
    }
    BoxCentring(const BoxCentring&) = delete;
    BoxCentring& operator=(const BoxCentring&) = delete;

private:
    HWND m_previous;
    HHOOK m_hook;
};

// The box of notices that 'owner' owns, closed as its OK button would.
BOOL CALLBACK CloseNoticeBox(HWND window, LPARAM owner)
{
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (wcscmp(name, L"#32770") != 0 || ::GetWindow(window, GW_OWNER) != HWND(owner)) return TRUE;
    ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    return FALSE;
}

void CALLBACK OnNoticeBoxTimeout(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    ::EnumThreadWindows(::GetCurrentThreadId(), &CloseNoticeBox, LPARAM(t_noticeOwner));
}

// The top-level window that owns the studio's boxes: that of the window it
// shows in (the HTML shell's, once it said so), else its own; a client's studio
// sits in the client's window as a child.
HWND NoticeBoxOwner(HWND noticeWindow, HWND studio)
{
    return ::GetAncestor(::IsWindow(noticeWindow) ? noticeWindow : studio, GA_ROOT);
}

// The stored type in words, for a value that should have been text.
CString TypeWords(DWORD type)
{
    switch (type) {
    case REG_DWORD:
    case REG_QWORD:
        return L"a number";
    case REG_BINARY:
        return L"binary data";
    case REG_MULTI_SZ:
        return L"a list of texts";
    default:
        return FormatString(L"a value of type %u", unsigned(type));
    }
}

} // namespace

void CCorvixMavrenDlg::AddStartupNotice(const StudioNotice& notice, bool tellLater)
{
    WriteLogLine(notice.text);
    // Clients hear of it on the window's thread, once the window is there to
    // carry its event: the show's writer keeps shows aside on a thread of its own.
    bool onWindowsThread = false;
    {
        ScopedLock lock(m_startup.noticesLock);
        onWindowsThread = !tellLater && m_startup.noticesWindow && m_windowThread.OnOwnerThread();
        m_startup.notices.push_back(notice.text);
        if (!onWindowsThread) m_startup.untoldNotices.push_back(notice);
    }
    if (onWindowsThread) TellClientsOfNotice(notice);
}

void CCorvixMavrenDlg::TellClientsOfNotice(const StudioNotice& notice)
{
    const CAppEventQueue::TextForLevel words = [&](UINT level) {
        return level >= kFullAccess ? notice.text : notice.forPages;
    };
    const CAppEventQueue::TextForLevel kept = [&](UINT level) {
        return level >= kFullAccess ? notice.keptValue : CString();
    };
    m_appEvents.FireAppOnEvent(kNoticeEvent, notice.text, notice.keptValue, kept, &words);
}

void CCorvixMavrenDlg::TellClientsOfStartupNotices()
{
    std::vector<StudioNotice> untold;
    {
        ScopedLock lock(m_startup.noticesLock);
        untold.swap(m_startup.untoldNotices);
    }
    for (const StudioNotice& notice : untold) TellClientsOfNotice(notice);
}

void CCorvixMavrenDlg::ShowNoticesWhenSeen()
{
    if (const HWND window = WindowForNotices()) ::PostMessageW(window, kStartupNoticesMessage, 0, 0);
}

void CCorvixMavrenDlg::SetWindowForNotices(HWND window)
{
    ScopedLock lock(m_startup.noticesLock);
    m_startup.noticesWindow = window;
}

HWND CCorvixMavrenDlg::WindowForNotices()
{
    ScopedLock lock(m_startup.noticesLock);
    return m_startup.noticesWindow;
}

CString CCorvixMavrenDlg::StoredShowProblem()
{
    DWORD type = REG_NONE;
    if (m_registry.ReadType(kShowValue, type) != S_OK) return CString();
    if (type != REG_SZ && type != REG_EXPAND_SZ) return L"it is stored as " + TypeWords(type) + L", not as text";
    const CString& text = m_settings.m_placements;
    if (text.IsEmpty()) return CString();
    return ShowTextProblem(text);
}

CString CCorvixMavrenDlg::ShowTextProblem(const CString& text)
{
    // Anything else would be taken for a file's name.
    if (text.Left(1) != L"<") return L"it is not XML: it does not begin with \"<\"";
    return PresentationTextProblem(text);
}

void CCorvixMavrenDlg::KeepUnreadableStoredShow()
{
    const CString problem = StoredShowProblem();
    if (problem.IsEmpty()) return;
    // A start that never got to save the default show over it (it failed, or was
    // ended) leaves the value as it was: the copy made then is the one named.
    CString kept;
    HRESULT copied = m_registry.FindCopy(kShowValue, kKeptPrefix, kept);
    if (copied != S_OK) {
        kept = NewKeptValueName(kKeptPrefix);
        copied = m_registry.CopyValue(kShowValue, kept);
    }
    // The default scenes are shown; the next save writes them over the value, which the copy keeps.
    m_settings.m_placements.Empty();
    ++m_keyShare.textVersion;
    StudioNotice notice;
    if (SUCCEEDED(copied)) {
        notice.text.Format(L"The saved show could not be read (%s), so the default scenes are shown. The saved show "
                           L"was kept as \"%s\". %s",
                           problem.GetString(), KeptValuePath(kept).GetString(),
                           KeptShowAdvice(kept, true).GetString());
        notice.keptValue = KeptValuePath(kept);
        notice.forPages = L"The saved show could not be read, so the default scenes are shown. The saved show was kept "
                          L"beside itself in the settings.";
    } else {
        notice.text.Format(L"The saved show could not be read (%s), nor kept beside itself (0x%08X); the default "
                           L"scenes are shown, and the next save replaces it.",
                           problem.GetString(), unsigned(copied));
        notice.forPages = L"The saved show could not be read, nor kept beside itself; the default scenes are shown, "
                          L"and the next save replaces it.";
    }
    AddStartupNotice(notice);
}

CString CCorvixMavrenDlg::NewKeptValueName(const wchar_t* prefix)
{
    const time_t now = time(nullptr);
    tm local{};
    localtime_s(&local, &now);
    const CString stamp = FormatString(L"%s%04d-%02d-%02d %02d.%02d.%02d", prefix, local.tm_year + 1900,
                                       local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // Two copies within a second each keep a name of their own.
    CString name = stamp + L")";
    DWORD type = REG_NONE;
    for (int number = 2; m_registry.ReadType(name, type) == S_OK; ++number)
        name = FormatString(L"%s #%d)", stamp.GetString(), number);
    return name;
}

CString CCorvixMavrenDlg::KeptValuePath(const CString& valueName) const
{
    return L"HKEY_CURRENT_USER\\" + EscapeControlChars(m_registryRoot) + L"\\" + valueName;
}

CString CCorvixMavrenDlg::KeptShowAdvice(const CString& valueName, bool mayNeedMending) const
{
    const KeptShowCommand kept = MakeKeptShowCommand(KeptValuePath(valueName), GetProgramFolder());
    const CString file = FullFileName(kept.file);
    return FormatString(L"To get it back, run this command, which writes it to the file %s:\n\n%s\n\n%sThen open that "
                        L"file with File > Load presentation..., or load it with a client's CallFunc \"loadpresets\".",
                        file.GetString(), kept.command.GetString(),
                        mayNeedMending ? L"If the command says the show does not load, mend the file's text where it "
                                         L"says first. "
                                       : L"");
}

UINT CCorvixMavrenDlg::s_noticeBoxMilliseconds = 60 * 1000;

LRESULT CCorvixMavrenDlg::OnStartupNotices(WPARAM over, LPARAM)
{
    TellClientsOfStartupNotices();
    // The window that shows the studio (the HTML shell's, once it said so) owns every box.
    if (::IsWindow(HWND(over))) m_startup.noticeWindow = HWND(over);
    const HWND owner = ::IsWindow(m_startup.noticeWindow) ? m_startup.noticeWindow : m_hWnd;
    const HWND root = NoticeBoxOwner(m_startup.noticeWindow, m_hWnd);
    // Nobody would see a box of a hidden studio: its notices wait until it shows
    // (its client heard of them). One box at a time: what comes meanwhile follows it.
    if (m_startup.noticeBoxShown || !::IsWindowVisible(root)) return 0;
    m_startup.noticeBoxShown = true;
    for (;;) {
        std::vector<CString> notices;
        {
            ScopedLock lock(m_startup.noticesLock);  // the show's writer adds notices from its thread
            notices.swap(m_startup.notices);
        }
        if (notices.empty()) break;
        CString text;
        for (const CString& notice : notices) text += (text.IsEmpty() ? L"" : L"\n\n") + notice;
        text += L"\n\n(Ctrl+C copies the text of this box.)";
        const CString caption = GetWindowText();
        const HWND previousOwner = std::exchange(t_noticeOwner, root);
        const UINT_PTR timer = ::SetTimer(nullptr, 0, s_noticeBoxMilliseconds, &OnNoticeBoxTimeout);
        {
            const BoxCentring centring(root);
            ::MessageBoxW(owner, text, caption, MB_OK | MB_ICONWARNING);
        }
        if (timer) ::KillTimer(nullptr, timer);
        t_noticeOwner = previousOwner;
        if (!::IsWindow(m_hWnd)) return 0;
    }
    m_startup.noticeBoxShown = false;
    return 0;
}

LRESULT CCorvixMavrenDlg::OnDestroy(WPARAM, LPARAM)
{
    SetWindowForNotices(nullptr);
    // A box of this studio goes with it: a client's studio lives in a window
    // that outlasts it, and the box would stay over nothing.
    if (m_startup.noticeBoxShown)
        ::EnumThreadWindows(::GetCurrentThreadId(), &CloseNoticeBox,
                            LPARAM(NoticeBoxOwner(m_startup.noticeWindow, m_hWnd)));
    return Default();
}
