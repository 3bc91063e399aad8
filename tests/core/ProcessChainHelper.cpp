// Copied as store.exe, launcher.exe and game.exe: each starts the next named on
// its command line ("launcher.exe game.exe <stop event>"), the last one signals
// "<stop event>-ready"; all wait for the stop event.
#include <windows.h>

#include <string>

#include "common/StartProcess.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) return 1;
    const std::wstring stopName = argv[argc - 1];
    HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, stopName.c_str());
    if (!stop) return 2;
    PROCESS_INFORMATION child{};
    if (argc > 2) {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring folder = self;
        folder.erase(folder.find_last_of(L'\\') + 1);
        std::wstring command = L"\"" + folder + argv[1] + L"\"";
        for (int i = 2; i < argc; ++i) command += std::wstring(L" ") + argv[i];
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        if (!StartProcess(nullptr, command.data(), FALSE, startup, child))
            return 3;
    } else {
        HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, (stopName + L"-ready").c_str());
        if (ready) SetEvent(ready), CloseHandle(ready);
    }
    WaitForSingleObject(stop, 60000);
    if (child.hProcess) {
        WaitForSingleObject(child.hProcess, 60000);
        CloseHandle(child.hProcess);
        CloseHandle(child.hThread);
    }
    CloseHandle(stop);
    return 0;
}
