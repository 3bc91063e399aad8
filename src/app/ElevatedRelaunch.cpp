#include "app/ElevatedRelaunch.h"

#include <shellapi.h>

#include "platform/HResult.h"

namespace {

class CSystemElevation : public IElevationSystem {
public:
    bool IsAdministrator() override
    {
        SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
        PSID administrators = nullptr;
        if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0,
                                      0, 0, 0, &administrators))
            return false;
        BOOL member = FALSE;
        if (!CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
        FreeSid(administrators);
        return member != FALSE;
    }
    DWORD ProcessId() override { return GetCurrentProcessId(); }
    CString CommandLine() override { return GetCommandLineW(); }
    CString ProgramPath() override
    {
        wchar_t path[MAX_PATH * 2] = {};
        const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
        return length < std::size(path) ? CString(path) : CString();
    }
    HRESULT RunAs(const CString& program, const CString& parameters) override
    {
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = L"runas";
        info.lpFile = program;
        info.lpParameters = parameters;
        info.nShow = SW_SHOWNORMAL;
        RETURN_LAST_ERROR_IF(!ShellExecuteExW(&info));
        return S_OK;
    }
};

} // namespace

IElevationSystem& SystemElevation()
{
    static CSystemElevation system;
    return system;
}

CString QuoteCommandLineWord(const CString& word)
{
    CString quoted(L'"');
    int backslashes = 0;
    for (int i = 0; i < word.GetLength(); ++i) {
        const wchar_t ch = word[i];
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote itself escaped.
        quoted += CString(L'\\', ch == L'"' ? backslashes * 2 + 1 : backslashes);
        quoted += ch;
        backslashes = 0;
    }
    // Backslashes before the closing quote are doubled.
    quoted += CString(L'\\', backslashes * 2);
    quoted += L'"';
    return quoted;
}

HRESULT RelaunchElevated(IElevationSystem& system)
{
    if (system.IsAdministrator()) return 1;
    return ComBoundary([&] {
        // Each of this copy's words is passed on quoted on its own: the raw command
        // line glued to the first word would join a quoted program path and the
        // word that follows it.
        CString parameters;
        parameters.Format(L"waitpid:%u", unsigned(system.ProcessId()));
        int count = 0;
        LPWSTR* words = CommandLineToArgvW(system.CommandLine(), &count);
        RETURN_LAST_ERROR_IF(!words);
        for (int i = 1; i < count; ++i) parameters += L" " + QuoteCommandLineWord(words[i]);
        LocalFree(words);
        return system.RunAs(system.ProgramPath(), parameters);
    });
}
