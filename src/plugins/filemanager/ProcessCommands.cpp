#include "plugins/filemanager/ProcessCommands.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <list>

#include "core/StringHelpers.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "plugins/filemanager/FileManagerPlugin.h"
#include "plugins/filemanager/PathFunctions.h"

namespace {

CString ResultText(HRESULT result) { return FormatString(L"result:%u", unsigned(result)); }

const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

// Creation flags a page may ask for: priorities below real-time and how the console is placed.
constexpr DWORD kAllowedCreationFlags = IDLE_PRIORITY_CLASS | BELOW_NORMAL_PRIORITY_CLASS | NORMAL_PRIORITY_CLASS |
                                        ABOVE_NORMAL_PRIORITY_CLASS | HIGH_PRIORITY_CLASS | CREATE_NO_WINDOW |
                                        CREATE_NEW_CONSOLE | DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP;

struct ProcessEntry {
    UniqueHandle process;
    ComPtr<ICorvixScriptDllContext> context;
};

class ProcessTable {
public:
    ~ProcessTable() { EndAll(false); }

    void Prune()
    {
        ScopedLock lock(m_lock);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            // A call made without a page stays until its end is reported or it is stopped.
            if (it->second.context && FAILED(it->second.context->IsValid(nullptr))) it = Remove(it);
            else ++it;
        }
    }
    void Add(const CString& token, HANDLE process, ICorvixScriptDllContext* context)
    {
        ScopedLock lock(m_lock);
        const auto found = m_entries.find(token);
        if (found != m_entries.end()) Remove(found);
        ProcessEntry& entry = m_entries[token];
        entry.process.Reset(process);
        entry.context = context;
    }
    CString Check(const CString& token)
    {
        ScopedLock lock(m_lock);
        const auto found = m_entries.find(token);
        if (found == m_entries.end()) return ResultText(kNotFound);
        if (WaitForSingleObject(found->second.process.Get(), 0) != WAIT_OBJECT_0) return L"active";
        DWORD code = 0;
        const CString reply = GetExitCodeProcess(found->second.process.Get(), &code)
                                  ? FormatString(L"exitcode:%u", unsigned(code))
                                  : FormatString(L"exiterr:%u", unsigned(HRESULT_FROM_WIN32(GetLastError())));
        Remove(found);
        return reply;
    }
    CString Stop(const CString& token)
    {
        ScopedLock lock(m_lock);
        const auto found = m_entries.find(token);
        if (found == m_entries.end()) return ResultText(kNotFound);
        Remove(found);
        return ResultText(S_OK);
    }
    void EndAll(bool processExiting)
    {
        ScopedLock lock(m_lock);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (processExiting) static_cast<void>(it->second.context.Detach());
            it = Remove(it);
        }
    }

private:
    using Entries = std::map<CString, ProcessEntry>;

    Entries::iterator Remove(Entries::iterator it)
    {
        TerminateProcess(it->second.process.Get(), 0);
        it->second.context.Reset();
        it->second.process.Reset();
        return m_entries.erase(it);
    }

    CriticalSection m_lock;
    Entries m_entries;
};

ProcessTable g_processes;

bool IsBatchFile(const CString& path)
{
    CString name = FileNameOf(path);
    name.TrimRight(L". ");
    const CString extension = ExtensionOf(name);
    return _wcsicmp(extension, L"bat") == 0 || _wcsicmp(extension, L"cmd") == 0;
}

CString QuoteArgument(const CString& argument)
{
    CString quoted = L"\"";
    int backslashes = 0;
    for (int i = 0; i < argument.GetLength(); ++i) {
        const wchar_t ch = argument[i];
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted += CString(L'\\', ch == L'"' ? backslashes * 2 + 1 : backslashes);
        backslashes = 0;
        quoted += ch;
    }
    quoted += CString(L'\\', backslashes * 2);
    return quoted + L"\"";
}

} // namespace

bool AllowListMatches(const wchar_t* allowList, const CString& path)
{
    if (path.IsEmpty() || PathIsRelativeW(path) || IsBatchFile(path)) return false;
    std::vector<CString> entries;
    SplitToVector(entries, allowList, L',');
    for (const CString& entry : entries)
        if (!entry.IsEmpty() && entry == path) return true;
    return false;
}

CString ProgramPartOf(const CString& commandLine, CString& rest)
{
    if (!commandLine.IsEmpty() && commandLine[0] == L'"') {
        const int closing = commandLine.Find(L'"', 1);
        if (closing < 0) {
            rest.Empty();
            return commandLine.Mid(1);
        }
        rest = commandLine.Mid(closing + 1);
        return commandLine.Mid(1, closing - 1);
    }
    const int blank = commandLine.FindOneOf(L" \t");
    if (blank < 0) {
        rest.Empty();
        return commandLine;
    }
    rest = commandLine.Mid(blank + 1);
    return commandLine.Left(blank);
}

CString QuotedArguments(const CString& arguments)
{
    CString trimmed = arguments;
    trimmed.Trim(L" \t");
    if (trimmed.IsEmpty()) return CString();
    // A stand-in program name first: the splitter reads the first word by other rules.
    int count = 0;
    LPWSTR* pieces = CommandLineToArgvW(CString(L"x ") + trimmed, &count);
    if (!pieces) return CString();
    CString joined;
    for (int i = 1; i < count; ++i) {
        if (i > 1) joined += L' ';
        joined += QuoteArgument(pieces[i]);
    }
    LocalFree(pieces);
    return joined;
}

CString BuildCommandLine(const CString& program, const CString& arguments)
{
    const CString quoted = QuotedArguments(arguments);
    return quoted.IsEmpty() ? QuoteArgument(program) : QuoteArgument(program) + L" " + quoted;
}

std::map<CString, CString> ParseProcessOptions(const wchar_t* options)
{
    std::list<CString> pieces;
    SplitToList(pieces, options, L'&');
    std::map<CString, CString> parsed;
    SplitPairsToMap(parsed, pieces, L':');
    return parsed;
}

CString ShellExecuteCommand(const wchar_t* file, const wchar_t* parameters)
{
    CString allowList;
    if (FAILED(FileManagerPlugin::Instance().GetSetting(kSettingApplications, allowList, false)))
        return ResultText(kNotFound);
    if (!AllowListMatches(allowList, file)) return ResultText(E_ACCESSDENIED);
    const INT_PTR started = INT_PTR(ShellExecuteW(nullptr, nullptr, file, QuotedArguments(parameters ? parameters : L""),
                                                  nullptr, SW_SHOWNORMAL));
    return started > 32 ? ResultText(S_OK) : FormatString(L"result:%u", unsigned(started));
}

CString RunProcessCommand(ICorvixScriptDllContext* context, BSTR* arguments, UINT count)
{
    g_processes.Prune();
    if (count != 2 || !arguments || !arguments[0] || !arguments[1]) return ResultText(E_INVALIDARG);
    UUID uuid{};
    UuidCreate(&uuid);
    CString token;
    FormatGuid(token, uuid);
    const std::map<CString, CString> options = ParseProcessOptions(arguments[1]);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    DWORD flags = CREATE_NO_WINDOW;
    if (const auto found = options.find(L"flags"); found != options.end()) {
        flags = DWORD(ParseULong(found->second));
        if (flags & ~kAllowedCreationFlags) return ResultText(E_INVALIDARG);
    }
    if (const auto found = options.find(L"show"); found != options.end()) {
        startup.wShowWindow = WORD(ParseULong(found->second));
        startup.dwFlags |= STARTF_USESHOWWINDOW;
    }
    CString allowList;
    const HRESULT read = FileManagerPlugin::Instance().GetSetting(kSettingApplications, allowList, false);
    if (FAILED(read)) return ResultText(read);
    CString rest;
    const CString program = ProgramPartOf(arguments[0], rest);
    if (!AllowListMatches(allowList, program)) return ResultText(kNotFound);
    CString commandLine = BuildCommandLine(program, rest);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program, commandLine.GetBuffer(commandLine.GetLength()), nullptr, nullptr, FALSE, flags,
                        nullptr, nullptr, &startup, &process))
        return ResultText(HRESULT_FROM_WIN32(GetLastError()));
    CloseHandle(process.hThread);
    g_processes.Add(token, process.hProcess, context);
    return L"token:" + token;
}

CString CheckProcessCommand(BSTR* arguments, UINT count)
{
    g_processes.Prune();
    if (count != 1 || !arguments || !arguments[0]) return ResultText(E_INVALIDARG);
    return g_processes.Check(arguments[0]);
}

CString StopProcessCommand(BSTR* arguments, UINT count)
{
    g_processes.Prune();
    if (count != 1 || !arguments || !arguments[0]) return ResultText(E_INVALIDARG);
    return g_processes.Stop(arguments[0]);
}

void EndListedProcesses(bool processExiting) { g_processes.EndAll(processExiting); }
