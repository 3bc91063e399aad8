#include "mainwindow/KeptShowCommand.h"

#include <windows.h>

#include <iterator>
#include <string>

#include "core/StringHelpers.h"

CString LinuxNameOf(const CString& path)
{
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    const auto toUnix = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return CString();
    char* unixName = toUnix(path);
    if (!unixName) return CString();
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, unixName, -1, nullptr, 0);
    std::wstring wide(length > 0 ? size_t(length) : 0, L'\0');
    if (length > 0) ::MultiByteToWideChar(CP_UTF8, 0, unixName, -1, wide.data(), length);
    ::HeapFree(::GetProcessHeap(), 0, unixName);
    return CString(wide.c_str());
}

CString FullFileName(const CString& file)
{
    wchar_t full[MAX_PATH * 4] = {};
    const DWORD length = ::GetFullPathNameW(file, DWORD(std::size(full)), full, nullptr);
    const CString name = length > 0 && length < std::size(full) ? CString(full) : file;
    const CString onLinux = LinuxNameOf(name);
    return onLinux.IsEmpty() ? name : name + L" (" + onLinux + L")";
}

namespace {

constexpr wchar_t kKeptFileName[] = L"kept.MPres";

CString ParentOf(const CString& linuxPath)
{
    const int slash = linuxPath.ReverseFind(L'/');
    return slash > 0 ? linuxPath.Left(slash) : CString();
}

CString EnvironmentValue(const wchar_t* name)
{
    wchar_t value[MAX_PATH * 2] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, value, DWORD(std::size(value)));
    return length > 0 && length < std::size(value) ? CString(value) : CString();
}

// What to set before the project's script so that it runs in the prefix this
// studio runs in (scripts/env.sh names the prefixes); false for another prefix.
// A Linux path as one word of a shell command: as it is when nothing in it is
// special to the shell, else in single quotes (a quote inside closes, escapes
// and reopens them), so a clone in a folder with spaces still runs.
CString ShellWord(const CString& path)
{
    const std::wstring text(static_cast<const wchar_t*>(path));
    const bool plain = !text.empty() && text.find_first_not_of(L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                               L"0123456789/._-+:,@%=") == std::wstring::npos;
    if (plain) return path;
    std::wstring quoted = L"'";
    for (const wchar_t c : text) quoted += c == L'\'' ? std::wstring(L"'\\''") : std::wstring(1, c);
    return CString((quoted + L"'").c_str());
}

bool ScriptSettingsForPrefix(const CString& build, CString& settings)
{
    const CString prefix = EnvironmentValue(L"WINEPREFIX");
    if (prefix == build + L"/wineprefix") settings.Empty();
    else if (prefix == build + L"/wineprefix-run") settings = L"CORVIX_RUN_PREFIX=1 ";
    else if (prefix == build + L"/wineprefix-x11") settings = L"CORVIX_WINE_DRIVER=x11 ";
    else return false;
    return true;
}

} // namespace

KeptShowCommand MakeKeptShowCommand(const CString& value, const CString& programFolder)
{
    KeptShowCommand made;
    made.file = programFolder + L"\\" + kKeptFileName;
    const CString program = programFolder + L"\\CorvixMavren.exe";
    const CString arguments = L" keptshow \"" + value + L"\" \"" + made.file + L"\"";
    const CString programOnLinux = LinuxNameOf(program);
    if (programOnLinux.IsEmpty()) {
        made.command = L"\"" + program + L"\"" + arguments;
        return made;
    }
    // The program's folder is <build>/src/app, the script <build>/../scripts/wine-exec.
    const CString build = ParentOf(ParentOf(ParentOf(programOnLinux)));
    const CString root = ParentOf(build);
    const CString script = root + L"/scripts/wine-exec";
    CString settings;
    const bool projectScript = !build.IsEmpty() &&
                               ::GetFileAttributesW(programFolder + L"\\..\\..\\..\\scripts\\wine-exec") !=
                                   INVALID_FILE_ATTRIBUTES &&
                               ScriptSettingsForPrefix(build, settings);
    if (projectScript) {
        if (build != root + L"/build") settings = L"CORVIX_BUILD=" + ShellWord(build) + L" " + settings;
        made.command = settings + ShellWord(script) + L" " + ShellWord(programOnLinux) + arguments;
    } else {
        const CString prefix = EnvironmentValue(L"WINEPREFIX");
        made.command = (prefix.IsEmpty() ? CString() : L"WINEPREFIX=" + ShellWord(prefix) + L" ") + L"wine " +
                       ShellWord(programOnLinux) + arguments;
    }
    return made;
}
