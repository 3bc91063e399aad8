// A window of another process for the screen-source tests:
// "WindowHelper.exe <stop event> <class> <title> [parent window]" makes one
// visible window (a child of the parent when given, else one that does not
// take the foreground), sets "<stop event>-ready"
// and serves its messages until the stop event.
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) return 1;
    HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, argv[1]);
    if (!stop) return 2;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = argv[2];
    RegisterClassW(&windowClass);
    const HWND parent = argc > 4 ? reinterpret_cast<HWND>(static_cast<INT_PTR>(_wcstoi64(argv[4], nullptr, 10))) : nullptr;
    // Shown without taking the foreground from the other tests' windows.
    const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
    const HWND window = CreateWindowExW(parent ? 0 : WS_EX_NOACTIVATE, argv[2], argv[3], style, 0, 0, 200, 100, parent,
                                        nullptr, windowClass.hInstance, nullptr);
    if (!window) return 3;
    if (!parent) ShowWindow(window, SW_SHOWNOACTIVATE);
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, (std::wstring(argv[1]) + L"-ready").c_str());
    if (ready) SetEvent(ready), CloseHandle(ready);
    for (;;) {
        if (MsgWaitForMultipleObjects(1, &stop, FALSE, 60000, QS_ALLINPUT) != WAIT_OBJECT_0 + 1) break;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    CloseHandle(stop);
    return 0;
}
