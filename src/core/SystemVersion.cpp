#include "core/SystemVersion.h"

#include <windows.h>

namespace {

SystemVersionFlags ReadSystemVersion()
{
    // The version the system reports without compatibility shims.
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto getVersion =
        ntdll ? reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
              : nullptr;
    if (!getVersion || getVersion(&version) != 0) return {true, true};
    const bool windows8 = version.dwMajorVersion > 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion >= 2);
    return {windows8, version.dwMajorVersion >= 10};
}

} // namespace

SystemVersionFlags& ProcessVersionFlags()
{
    static SystemVersionFlags flags = ReadSystemVersion();
    return flags;
}
