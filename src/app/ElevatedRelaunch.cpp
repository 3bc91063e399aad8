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

HRESULT RelaunchElevated(IElevationSystem& system)
{
    if (system.IsAdministrator()) return 1;
    return ComBoundary([&] {
        // This copy's whole command line follows the process id: split at ":", the
        // wait word takes the program path as a third part, and this copy's own
        // words follow it as they were.
        CString parameters;
        parameters.Format(L"waitpid:%u:%s", unsigned(system.ProcessId()), system.CommandLine().GetString());
        return system.RunAs(system.ProgramPath(), parameters);
    });
}
