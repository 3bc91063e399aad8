// End to end: the built studio program, started twice as a user would in its
// classic form ("no-htmlindex"), shows a main window titled "Corvix Mavren #n"
// with a different n in each copy; File > Exit ends the second copy and a
// WM_CLOSE the first, each with exit code 0. In the first copy the
// scenes-and-sources panel's controls are visible, inside the main window's
// client area and covered by none of its other windows, after start-up and
// after the window was made larger and smaller (it keeps each size); Enter and Escape typed in it
// leave it running; made smaller than its panel needs, it keeps the panel
// whole. The copies are of a program whose settings file names a registry key
// of the test's own: nothing a user's studio kept decides what they show.
// Every wait is bounded.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "common/StartProcess.h"
#include "MainWindowSearch.h"
#include "ProgramCopy.h"
#include "WindowsPath.h"

namespace {

constexpr DWORD kStartWaitMs = 60000;
constexpr DWORD kExitWaitMs = 30000;

struct Running {
    PROCESS_INFORMATION process{};
    HWND window = nullptr;
    int instance = 0;
};

bool Start(const wchar_t* program, Running& running)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\" no-htmlindex";
    if (!StartProcess(program, commandLine.data(), FALSE, startup, running.process)) {
        wprintf(L"cannot start %ls (%lu)\n", program, ::GetLastError());
        return false;
    }
    running.window = WaitForMainWindow(running.process, kStartWaitMs);
    if (!running.window) {
        wprintf(L"no main window from process %lu\n", running.process.dwProcessId);
        return false;
    }
    wchar_t title[64] = {};
    ::GetWindowTextW(running.window, title, 64);
    running.instance = _wtoi(title + 15);
    wprintf(L"process %lu shows \"%ls\"\n", running.process.dwProcessId, title);
    return running.instance > 0;
}

// The panel: the main window's descendant that holds the source list (1000)
// and the first scene button (1037).
BOOL CALLBACK FindPanel(HWND window, LPARAM found)
{
    wchar_t name[32] = {};
    ::GetClassNameW(::GetDlgItem(window, 1000), name, 32);
    if (wcscmp(name, L"SysListView32") != 0 || !::GetDlgItem(window, 1037)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The controls a user needs from the panel: the "Scene" label, the scene name,
// the source list, the first two scene buttons (the first scene's, then the
// second scene's or "+", which makes one), and the list's Add, Remove,
// Settings, Move up and Move down.
constexpr struct {
    int id;
    const char* name;
} kPanelControls[] = {{1071, "Scene label"}, {1051, "scene name"},   {1000, "source list"},
                      {1037, "scene button 1"}, {1039, "scene button 2"}, {1038, "Add"},
                      {1036, "Remove"},      {1035, "Settings"},     {1033, "Move up"},
                      {1034, "Move down"}};

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom && inner.right > inner.left && inner.bottom > inner.top;
}

bool PanelShown(HWND main, const char* when)
{
    HWND panel = nullptr;
    ::EnumChildWindows(main, FindPanel, LPARAM(&panel));
    if (!panel) {
        wprintf(L"%hs: no scenes-and-sources panel in the main window\n", when);
        return false;
    }
    RECT client{};
    ::GetClientRect(main, &client);
    ::MapWindowPoints(main, nullptr, reinterpret_cast<POINT*>(&client), 2);
    bool ok = true;
    for (const auto& control : kPanelControls) {
        HWND window = ::GetDlgItem(panel, control.id);
        RECT rect{};
        ::GetWindowRect(window, &rect);
        // The main window's own child at the control's centre: the panel, not
        // the workspace or anything else laid over it.
        POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ::ScreenToClient(main, &centre);
        const HWND top = ::ChildWindowFromPointEx(main, centre, CWP_SKIPINVISIBLE);
        const bool shown = window && ::IsWindowVisible(window) && Inside(rect, client) && top == panel;
        if (!shown)
            wprintf(L"%hs: %hs not shown (visible %d, at %ld,%ld-%ld,%ld in a client area %ld,%ld-%ld,%ld%hs)\n",
                    when, control.name, window && ::IsWindowVisible(window), rect.left, rect.top, rect.right,
                    rect.bottom, client.left, client.top, client.right, client.bottom,
                    top == panel ? "" : ", covered");
        ok = ok && shown;
    }
    wprintf(L"%hs: the panel's controls are %hs\n", when, ok ? "shown" : "NOT shown");
    return ok;
}

// The user drags the main window's frame to another size, which it keeps: the
// workspace fits into the room the panel leaves.
bool PanelShownAfterResize(HWND main, int dx, int dy, const char* when)
{
    RECT frame{};
    ::GetWindowRect(main, &frame);
    const SIZE wanted{frame.right - frame.left + dx, frame.bottom - frame.top + dy};
    ::SetWindowPos(main, nullptr, 0, 0, wanted.cx, wanted.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::GetWindowRect(main, &frame);
    const bool kept = frame.right - frame.left == wanted.cx && frame.bottom - frame.top == wanted.cy;
    if (!kept)
        wprintf(L"%hs: the window is %ldx%ld, not the %ldx%ld it was given\n", when, frame.right - frame.left,
                frame.bottom - frame.top, wanted.cx, wanted.cy);
    return PanelShown(main, when) && kept;
}

// The user drags the frame to about 440x300, smaller than the panel needs:
// the window stops at the size that keeps the panel whole.
bool PanelShownWhenMadeTooSmall(HWND main)
{
    const SIZE asked{440, 300};
    ::SetWindowPos(main, nullptr, 0, 0, asked.cx, asked.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT frame{};
    ::GetWindowRect(main, &frame);
    wprintf(L"asked %ldx%ld: the window is %ldx%ld\n", asked.cx, asked.cy, frame.right - frame.left,
            frame.bottom - frame.top);
    return PanelShown(main, "made too small");
}

constexpr wchar_t kRegistryKey[] = L"Software\\CorvixMavrenE2E\\Startup";

// The menu's "Exit".
constexpr WPARAM kExitCommand = 32776;

// Enter and Escape typed on the main window and on each of its panels reach its
// message loop as keys: the studio runs on, its window shown.
bool KeysLeaveTheStudioRunning(Running& running)
{
    std::vector<HWND> windows{running.window};
    for (HWND child = ::GetWindow(running.window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        windows.push_back(child);
    for (const HWND window : windows)
        for (const WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN)}) {
            ::PostMessageW(window, WM_KEYDOWN, key, 1);
            ::PostMessageW(window, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
        }
    const bool alive = ::WaitForSingleObject(running.process.hProcess, 2000) == WAIT_TIMEOUT;
    const bool ok = alive && ::IsWindowVisible(running.window);
    wprintf(L"Enter and Escape on %zu windows: the studio %ls\n", windows.size(),
            ok ? L"runs on" : alive ? L"hid its window" : L"ended");
    return ok;
}

// Ends the copy with a message (WM_CLOSE, or a menu command) and checks it ends with 0.
bool EndAndCheck(Running& running, UINT message, WPARAM wParam)
{
    ::PostMessageW(running.window, message, wParam, 0);
    if (::WaitForSingleObject(running.process.hProcess, kExitWaitMs) != WAIT_OBJECT_0) {
        wprintf(L"process %lu did not end\n", running.process.dwProcessId);
        ::TerminateProcess(running.process.hProcess, 99);
        return false;
    }
    DWORD code = 1;
    ::GetExitCodeProcess(running.process.hProcess, &code);
    wprintf(L"process %lu ended with %lu\n", running.process.dwProcessId, code);
    return code == 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        wprintf(L"usage: e2e_startup <CorvixMavren.exe>\n");
        return 2;
    }
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"CorvixStartupE2E" + std::to_wstring(::GetCurrentProcessId());
    const std::wstring program = CopyProgramWithOwnKey(WindowsPath(argv[1]), folder, kRegistryKey);
    Running first, second;
    bool ok = !program.empty() && Start(program.c_str(), first);
    if (ok) {
        ok = PanelShown(first.window, "after start-up");
        ok = PanelShownAfterResize(first.window, 200, 200, "larger") && ok;
        // Lower than at start, as wide: the panel keeps its width.
        ok = PanelShownAfterResize(first.window, -200, -350, "smaller") && ok;
        ok = PanelShownWhenMadeTooSmall(first.window) && ok;
        ok = KeysLeaveTheStudioRunning(first) && ok;
        ok = Start(program.c_str(), second) && ok;
    }
    if (first.window && second.window && first.instance == second.instance) {
        wprintf(L"both copies show #%d\n", first.instance);
        ok = false;
    }
    for (Running* running : {&second, &first}) {
        if (!running->process.hProcess) continue;
        const bool exit = running == &second;
        if (running->window) ok = EndAndCheck(*running, exit ? WM_COMMAND : WM_CLOSE, exit ? kExitCommand : 0) && ok;
        else ::TerminateProcess(running->process.hProcess, 99), ok = false;
        ::CloseHandle(running->process.hThread);
        ::CloseHandle(running->process.hProcess);
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kRegistryKey);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    wprintf(ok ? L"PASS\n" : L"FAIL\n");
    return ok ? 0 : 1;
}
