// End to end: the game-tracker plug-in inside the studio program. A registered
// copy of the program loads the signed plug-in as its public script DLL; this
// client, an automation client with its own context object, asks it for the
// fingerprint of a helper game it started and for that game's start time, and
// writes what it got, with the start time the system reports, to a UTF-8 file
// for the checks that follow (gametracker_e2e.py). Every wait is bounded.
// Usage: e2e_gametracker <CorvixMavren.exe> <signed plug-in> <test root .pem> <helper game> <output file>
#include <windows.h>

#include <wincrypt.h>
#include <tlhelp32.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CorvixMavrenLib.h"
#include "common/StartProcess.h"
#include "common/TestRootTrust.h"
#include "ClientScriptContext.h"
#include "EndedServers.h"
#include "WindowsPath.h"

namespace {

const std::wstring kFolder = L"C:\\corvix gametracker e2e";
const std::wstring kCopy = kFolder + L"\\CorvixMavren.exe";
const std::wstring kPlugin = kFolder + L"\\CorvixGameTracker.dll";
constexpr DWORD kWaitMs = 60000;

std::string Utf8(const std::wstring& text)
{
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), out.data(), bytes, nullptr, nullptr);
    return out;
}

bool RunAndWait(std::wstring commandLine)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!StartProcess(nullptr, commandLine.data(), FALSE, startup, process)) return false;
    const bool ended = ::WaitForSingleObject(process.hProcess, kWaitMs) == WAIT_OBJECT_0;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return ended;
}

HRESULT PutProperty(ICorvixMavren* studio, const wchar_t* name, const wchar_t* value)
{
    BSTR a = ::SysAllocString(name), b = ::SysAllocString(value);
    const HRESULT result = studio->put_Property(a, b);
    ::SysFreeString(a);
    ::SysFreeString(b);
    return result;
}

void Pump(DWORD milliseconds, const bool& done)
{
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    for (ULONGLONG now = ::GetTickCount64(); now < deadline && !done; now = ::GetTickCount64()) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(std::min<ULONGLONG>(deadline - now, 100)), QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    }
}

// Runs 'visit' with a handle (query and terminate rights) of every process
// whose program lies under the folder.
template <class Visit> void ForProcessesIn(const std::wstring& folderPrefix, Visit visit)
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                                       entry.th32ProcessID);
        wchar_t path[MAX_PATH] = {};
        DWORD length = MAX_PATH;
        if (process && ::QueryFullProcessImageNameW(process, 0, path, &length) &&
            _wcsnicmp(path, folderPrefix.c_str(), folderPrefix.size()) == 0)
            visit(process);
        if (process) ::CloseHandle(process);
    }
    ::CloseHandle(snapshot);
}

bool AnyProcessIn(const std::wstring& folderPrefix)
{
    bool found = false;
    ForProcessesIn(folderPrefix, [&](HANDLE) { found = true; });
    return found;
}

void EndProcessesIn(const std::wstring& folderPrefix)
{
    bool ended = false;
    ForProcessesIn(folderPrefix, [&](HANDLE process) { ended = ::TerminateProcess(process, 99) || ended; });
    if (ended) ForgetEndedServers();
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 6) {
        fwprintf(stderr, L"usage: e2e_gametracker <program> <plug-in> <root.pem> <helper> <output>\n");
        return 2;
    }
    const std::wstring program = WindowsPath(argv[1]), plugin = WindowsPath(argv[2]), root = WindowsPath(argv[3]);
    const std::wstring helper = WindowsPath(argv[4]), output = WindowsPath(argv[5]);
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    std::ofstream out(std::filesystem::path(output), std::ios::binary);
    const auto line = [&](const char* key, const std::string& value) { out << key << '\t' << value << '\n'; };

    line("trusted", TrustTestRoot(root) ? "1" : "0");
    ::CreateDirectoryW(kFolder.c_str(), nullptr);
    const bool copied = ::CopyFileW(program.c_str(), kCopy.c_str(), FALSE) && ::CopyFileW(plugin.c_str(), kPlugin.c_str(), FALSE);
    line("copied", copied ? "1" : "0");
    line("registered", RunAndWait(L"\"" + kCopy + L"\" /RegServer") ? "1" : "0");

    STARTUPINFOW startup{};

    startup.cb = sizeof(startup);
    PROCESS_INFORMATION game{};
    std::wstring gameLine = L"\"" + helper + L"\" \"a b\" c";
    const bool started = StartProcess(nullptr, gameLine.data(), FALSE, startup, game) != FALSE;
    line("game", started ? std::to_string(game.dwProcessId) : "0");
    // Its window (made after its child) waits for input.
    if (started) line("game-ready", ::WaitForInputIdle(game.hProcess, kWaitMs) == 0 ? "1" : "0");

    // Right after another test's server has gone, Wine can still route the first
    // activation to it and answer RPC_S_SERVER_UNAVAILABLE: a later try meets the new one.
    ICorvixMavren* studio = nullptr;
    HRESULT hr = E_FAIL;
    for (int attempt = 0; attempt < 3; ++attempt) {
        hr = ::CoCreateInstance(CLSID_CorvixMavren, nullptr, CLSCTX_LOCAL_SERVER, IID_ICorvixMavren,
                                reinterpret_cast<void**>(&studio));
        if (hr != HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)) break;
        line("retry", std::to_string(unsigned(hr)));
        ForgetEndedServers();  // a copy ended by force earlier may still be registered
        ::Sleep(2000);
    }
    line("created", std::to_string(unsigned(hr)));
    if (SUCCEEDED(hr)) {
        const std::wstring registryKey = L"Software\\CorvixMavrenTests\\e2e-gametracker";
        PutProperty(studio, L"registrykey", registryKey.c_str());
        line("visible", std::to_string(unsigned(PutProperty(studio, L"visible", L"0"))));
        line("loaded", std::to_string(unsigned(PutProperty(studio, L"globalscriptdll", L"CorvixGameTracker.dll"))));
        ClientScriptContext context;
        std::wstring reply;
        hr = CallScriptDll(studio, L"", &context, L"corvix.GameTracker.Fingerprint",
                        L"<r><src pid=\"" + std::to_wstring(game.dwProcessId) + L"\" wndname=\"Helper\"/></r>", reply);
        line("fingerprint-call", std::to_string(unsigned(hr)) + " " + Utf8(reply));
        bool done = false;
        for (ULONGLONG deadline = ::GetTickCount64() + kWaitMs; !done && ::GetTickCount64() < deadline;) {
            Pump(200, done);
            done = !context.callbacks.empty();
        }
        for (const ClientCallback& callback : context.callbacks) {
            line("callback", Utf8(callback.function));
            for (const std::wstring& argument : callback.arguments) line("argument", Utf8(argument));
        }
        hr = CallScriptDll(studio, L"", &context, L"corvix.GameTracker.ProcessStartupTime", std::to_wstring(game.dwProcessId),
                        reply);
        line("startup", Utf8(reply));
        FILETIME created{}, exited{}, kernel{}, user{};
        ::GetProcessTimes(game.hProcess, &created, &exited, &kernel, &user);
        line("times", std::to_string(int32_t(created.dwHighDateTime)) + "," + std::to_string(int32_t(created.dwLowDateTime)));
        studio->Release();
        // The server may still hold the context: its stub lets go of it here.
        ::CoDisconnectObject(static_cast<ICorvixMavrenScriptDllContext*>(&context), 0);
    }
    if (started) {
        ::TerminateProcess(game.hProcess, 0);
        ::CloseHandle(game.hThread);
        ::CloseHandle(game.hProcess);
    }
    // The server ends once its client let go; a copy still running after the wait is ended.
    bool gone = !AnyProcessIn(kFolder);
    for (const ULONGLONG deadline = ::GetTickCount64() + kWaitMs; !gone && ::GetTickCount64() < deadline;) {
        Pump(100, gone);
        gone = !AnyProcessIn(kFolder);
    }
    EndProcessesIn(kFolder);
    RunAndWait(L"\"" + kCopy + L"\" /UnregServer");
    ::DeleteFileW(kPlugin.c_str());
    ::DeleteFileW(kCopy.c_str());
    ::RemoveDirectoryW(kFolder.c_str());
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\CorvixMavrenTests\\e2e-gametracker");
    out.close();
    ::CoUninitialize();
    return 0;
}
