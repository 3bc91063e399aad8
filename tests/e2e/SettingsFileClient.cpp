// End to end: a copy of the built program beside a settings file that cannot be
// read (cut off, a document type declaration), each started in its classic form
// with a log file named on its command line, one after the other. The studio
// starts on its defaults and says why the file was not read: in the log (the
// file, the parser's reason) and once in a box over its window, which the test
// answers. File > Exit ends it. Every wait is bounded.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/StartProcess.h"
#include "MainWindowSearch.h"
#include "StartupBox.h"
#include "ProgramCopy.h"
#include "WindowsPath.h"

namespace {

constexpr DWORD kStartWaitMs = 60000;
constexpr DWORD kExitWaitMs = 30000;
constexpr WPARAM kExitCommand = 32776;
constexpr wchar_t kRegistryKey[] = L"Software\\CorvixMavrenE2E\\SettingsFile";

std::wstring ReadLog(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string text = bytes.str();
    return std::wstring(text.begin(), text.end());  // the lines checked are ASCII
}

bool Check(bool condition, const char* what, const std::wstring& text)
{
    if (!condition) wprintf(L"FAILED: %hs\n%ls\n", what, text.c_str());
    return condition;
}

// Starts the copy over a settings file holding 'settings' and checks what it says of it.
bool RunWithSettings(const std::wstring& program, const std::wstring& folder, const char* settings,
                     const wchar_t* reason)
{
    std::ofstream((program + L".config").c_str(), std::ios::binary) << settings;
    const std::wstring log = folder + L"\\corvix.log";
    ::DeleteFileW(log.c_str());
    std::wstring commandLine = L"\"" + program + L"\" no-htmlindex p:global:logoutput=" + log;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!StartProcess(program.c_str(), commandLine.data(), FALSE, startup, process)) {
        wprintf(L"cannot start %ls (%lu)\n", program.c_str(), ::GetLastError());
        return false;
    }
    const HWND window = WaitForMainWindow(process, kStartWaitMs);
    const std::wstring told = window ? WaitForBoxText(process, kStartWaitMs) : std::wstring();
    bool ok = Check(window != nullptr, "the main window shows", L"");
    const std::wstring file = program + L".config";
    ok = Check(told.find(L"The settings file " + file + L" could not be read: ") == 0, "the box names the file", told) && ok;
    ok = Check(told.find(reason) != std::wstring::npos, "the box gives the reason", told) && ok;
    ok = Check(told.find(L"Every setting has its default") != std::wstring::npos, "the box says defaults are used",
               told) && ok;
    if (window) ::PostMessageW(window, WM_COMMAND, kExitCommand, 0);
    if (::WaitForSingleObject(process.hProcess, kExitWaitMs) != WAIT_OBJECT_0) {
        wprintf(L"process %lu did not end\n%ls\n", process.dwProcessId, ReadLog(log).c_str());
        ::TerminateProcess(process.hProcess, 99);
        ok = false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    const std::wstring logged = ReadLog(log);
    ok = Check(logged.find(L"The settings file " + file + L" could not be read: ") != std::wstring::npos,
               "the log says it", logged) && ok;
    ok = Check(told.empty() || logged.find(told.substr(0, told.find(L'\n'))) != std::wstring::npos,
               "the log holds what the box told", logged) && ok;
    return ok;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        wprintf(L"usage: e2e_settings_file <CorvixMavren.exe>\n");
        return 2;
    }
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"CorvixSettingsE2E" + std::to_wstring(::GetCurrentProcessId());
    const std::wstring program = CopyProgramWithOwnKey(WindowsPath(argv[1]), folder, kRegistryKey);
    bool ok = !program.empty();
    const struct {
        const char* settings;
        const wchar_t* reason;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<configuration>\n  <appSettings>\n    <param key=\"registry\" value=\"Soft", L"(line "},
        {"<!DOCTYPE configuration [<!ENTITY e SYSTEM \"file:///C:/windows/win.ini\">]>\n<configuration/>",
         L"(DTD) is not accepted"},
    };
    for (const auto& c : cases)
        if (ok) ok = RunWithSettings(program, folder, c.settings, c.reason);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kRegistryKey);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    wprintf(ok ? L"PASS\n" : L"FAIL\n");
    return ok ? 0 : 1;
}
