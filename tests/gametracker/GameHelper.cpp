// Stands in for a game: a version resource and an icon, one application window
// with a class icon, and a child process (this program again with "child", which
// ends with its parent). Posting WM_APP to the window makes its thread hang.
#include <windows.h>

#include <cwchar>

#include "common/StartProcess.h"

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP) ::Sleep(INFINITE);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

int RunChild(const wchar_t* parentId)
{
    HANDLE parent = ::OpenProcess(SYNCHRONIZE, FALSE, wcstoul(parentId, nullptr, 10));
    if (parent) ::WaitForSingleObject(parent, INFINITE);
    return 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int)
{
    if (wcsncmp(commandLine, L"child ", 6) == 0) return RunChild(commandLine + 6);

    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t childLine[MAX_PATH + 64];
    swprintf(childLine, MAX_PATH + 64, L"\"%ls\" child %lu", self, ::GetCurrentProcessId());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child{};
    if (StartProcess(nullptr, childLine, FALSE, startup, child)) {
        ::CloseHandle(child.hThread);
        ::CloseHandle(child.hProcess);
    }

    WNDCLASSEXW windowClass{};

    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.lpszClassName = L"CorvixGameHelper";
    ::RegisterClassExW(&windowClass);
    ::CreateWindowExW(WS_EX_APPWINDOW, L"CorvixGameHelper", L"Game Helper", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240,
                      nullptr, nullptr, instance, nullptr);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
    return 0;
}
