#include "core/LocalPaths.h"

#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

bool IsDriveLetterPath(const wchar_t* path)
{
    return path && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) && path[1] == L':' &&
           path[2] == L'\\';
}

bool IsNetworkOrDevicePath(const wchar_t* path)
{
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (!path || !separator(path[0])) return false;
    return separator(path[1]) || (path[1] == L'?' && path[2] == L'?' && separator(path[3]));
}

bool NamesReservedDevice(const wchar_t* path)
{
    if (!path) return false;
    const wchar_t* name = path;
    for (const wchar_t* at = path; *at; ++at)
        if (*at == L'\\' || *at == L'/' || *at == L':') name = at + 1;
    // The system reads the device's name up to the first '.' or ':', spaces before it dropped.
    std::wstring base(name, wcscspn(name, L".:"));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    for (wchar_t& c : base) c = towupper(c);
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"})
        if (base == device) return true;
    if (base.size() != 4 || (base.compare(0, 3, L"COM") != 0 && base.compare(0, 3, L"LPT") != 0)) return false;
    const wchar_t digit = base[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

CString FullPathOf(const CString& path)
{
    const DWORD size = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (size == 0) return CString();
    std::vector<wchar_t> full(size + 1);
    const DWORD length = GetFullPathNameW(path, DWORD(full.size()), full.data(), nullptr);
    return length == 0 || length >= full.size() ? CString() : CString(full.data());
}

CString FinalPathOfHandle(HANDLE handle)
{
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handle, text.data(), DWORD(text.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return CString();
        if (length < text.size()) {
            text.resize(length);
            break;
        }
        text.resize(length);
    }
    if (text.starts_with(L"\\\\?\\UNC\\")) return CString(L"\\\\" + text.substr(8));
    if (text.starts_with(L"\\\\?\\")) text.erase(0, 4);
    while (text.size() > 3 && text.back() == L'\\') text.pop_back();
    return CString(std::move(text));
}
