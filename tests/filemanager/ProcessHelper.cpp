// A program the process commands' tests start: "exit N" ends with N; "wait"
// runs until it is ended; "linger MS N" ends with N after MS milliseconds; "show" ends with 1000 + wShowWindow when
// STARTF_USESHOWWINDOW is set, else 0; "args FILE ..." writes the arguments
// after FILE to FILE in UTF-8, one a line. A window program, so that starting it never
// makes a console host: one could outlive the test and hold the runner's output open.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    const int count = __argc;
    wchar_t** const arguments = __wargv;
    if (count < 2) return 100;
    if (wcscmp(arguments[1], L"exit") == 0 && count > 2) return _wtoi(arguments[2]);
    if (wcscmp(arguments[1], L"linger") == 0 && count > 3) {
        Sleep(DWORD(_wtoi(arguments[2])));
        return _wtoi(arguments[3]);
    }
    if (wcscmp(arguments[1], L"wait") == 0) {
        Sleep(120000);
        return 0;
    }
    if (wcscmp(arguments[1], L"show") == 0) {
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        GetStartupInfoW(&startup);
        return (startup.dwFlags & STARTF_USESHOWWINDOW) ? 1000 + startup.wShowWindow : 0;
    }
    if (wcscmp(arguments[1], L"args") == 0 && count > 2) {
        FILE* file = _wfopen(arguments[2], L"wb");
        if (!file) return 101;
        for (int i = 3; i < count; ++i) {
            char text[1024];
            const int bytes = WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, text, sizeof(text), nullptr, nullptr);
            if (bytes > 0) fwrite(text, 1, size_t(bytes - 1), file);
            fputc('\n', file);
        }
        fclose(file);
        return 0;
    }
    return 102;
}
