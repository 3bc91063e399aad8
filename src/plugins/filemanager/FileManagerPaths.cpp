// The path rules of the file manager.
#include <shlwapi.h>

#include <cwctype>

#include "core/LocalPaths.h"
#include "platform/BStr.h"
#include "plugins/filemanager/FileManager.h"
#include "plugins/filemanager/PathFunctions.h"

namespace {

constexpr const wchar_t* kErrorNames[] = {
    L"PathNoException",        L"PathInvalidException",           L"PathNotRootedException",
    L"PathInvalidCharException", L"PathWithReservedNameException", L"PathUnsupportedException",
    L"PathAccessUnauthorizedException", L"PathNotExistsException", L"FileWithReservedNameException",
};

constexpr wchar_t kInvalidChars[] = L"<>\"/|?*";

constexpr const wchar_t* kReservedNames[] = {
    L"\\CLOCK$\\", L"\\CON\\",  L"\\PRN\\",  L"\\AUX\\",  L"\\NUL\\",  L"\\COM0\\", L"\\COM1\\",
    L"\\COM2\\",   L"\\COM3\\", L"\\COM4\\", L"\\COM5\\", L"\\COM6\\", L"\\COM7\\", L"\\COM8\\",
    L"\\COM9\\",   L"\\LPT0\\", L"\\LPT1\\", L"\\LPT2\\", L"\\LPT3\\", L"\\LPT4\\", L"\\LPT5\\",
    L"\\LPT6\\",   L"\\LPT7\\", L"\\LPT8\\", L"\\LPT9\\",
};

CString WithoutWhiteSpace(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i)
        if (!iswspace(text[i])) out += text[i];
    return out;
}

bool HasReservedFileName(const CString& fileName)
{
    for (const wchar_t* reserved : kReservedNames) {
        const CString device = CString(reserved).Mid(1, int(wcslen(reserved)) - 2);
        if (fileName.Find(device) != 0) continue;
        const CString compact = WithoutWhiteSpace(fileName);
        if (compact == device ||
            (compact.GetLength() > device.GetLength() && compact[device.GetLength()] == L'.'))
            return true;
    }
    return false;
}

} // namespace

const wchar_t* PathErrorName(PathError code)
{
    return code >= 0 && size_t(code) < ARRAYSIZE(kErrorNames) ? kErrorNames[code] : L"PathImpossible";
}

bool FileManager::ValidatePath(const CString& path, PathError* code)
{
    const auto refuse = [&](PathError error) {
        if (code) *code = error;
        return false;
    };
    if (PathIsRelativeW(path)) return refuse(kPathNotRooted);
    if (path.FindOneOf(kInvalidChars) >= 0) return refuse(kPathInvalidChar);
    // No drive, or a network or device form (which may hold a ":" further on),
    // decided before anything is opened: a network path would open a session
    // with the user's credentials.
    if (path.Find(L':') < 0 || IsNetworkOrDevicePath(path)) return refuse(kPathUnsupported);
    const CString compact = WithoutWhiteSpace(path);
    for (const wchar_t* reserved : kReservedNames)
        if (compact.Find(reserved) >= 0) return refuse(kPathWithReservedName);
    if (HasReservedFileName(FileNameOf(path))) return refuse(kFileWithReservedName);
    const HANDLE file = CreateFileW(path, 1, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OVERLAPPED | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return refuse(kPathNotExists);
        if (error == ERROR_ACCESS_DENIED) return refuse(kPathAccessUnauthorized);
        return refuse(kPathInvalid);
    }
    CloseHandle(file);
    return true;
}

HRESULT FileManager::GetSupportedPath(BSTR path, BSTR* name)
{
    if (!path || !name) return E_INVALIDARG;
    PathError code = kPathNoException;
    ValidatePath(CString(path), &code);
    *name = BStr(PathErrorName(code)).Detach();
    return S_OK;
}
