#include "core/LocalPaths.h"

#include <string>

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
