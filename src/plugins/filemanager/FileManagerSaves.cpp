// Saves of what a page made (a presentation, a screenshot) to a path it chose.
// A save never leaves a half-written file in place of an old one: the bytes go
// to a temporary file beside the target, which then replaces it whole.
#include <shlobj.h>

#include <string>
#include <vector>

#include "core/Base64Codec.h"
#include "core/ReadOnlyFile.h"
#include "core/StringHelpers.h"
#include "platform/BStr.h"
#include "platform/Handles.h"
#include "platform/HResult.h"
#include "plugins/filemanager/FileManager.h"
#include "plugins/filemanager/PathFunctions.h"

namespace {

HRESULT LastErrorResult() { return HRESULT_FROM_WIN32(GetLastError()); }

HRESULT WriteWhole(const CString& path, const void* data, UINT bytes)
{
    UniqueHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return LastErrorResult();
    DWORD written = 0;
    if (!WriteFile(file.Get(), data, bytes, &written, nullptr) || !FlushFileBuffers(file.Get())) return LastErrorResult();
    return written == bytes ? S_OK : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
}

// Writes a temporary file in the target's folder and moves it over the target;
// a read-only target is refused (access denied, no text) and kept.
HRESULT ReplaceFileContent(const CString& folder, const CString& path, const void* data, UINT bytes)
{
    RETURN_IF_FAILED(RefuseReadOnlyFile(path));
    wchar_t temporary[MAX_PATH] = {};
    if (!GetTempFileNameW(folder, L"sav", 0, temporary)) return LastErrorResult();
    HRESULT result = WriteWhole(temporary, data, bytes);
    if (SUCCEEDED(result) && !MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        result = LastErrorResult();
    if (FAILED(result)) ::DeleteFileW(temporary);
    return result;
}

} // namespace

HRESULT FileManager::WriteFileData(const CString& target, const void* data, UINT bytes, const wchar_t* extension,
                                   BSTR* error)
{
    const CString folder = DirectoryOf(target);
    CString path = target;
    if (extension && *extension && ExtensionOf(FileNameOf(target)) != extension) path += CString(L".") + extension;
    PathError code = kPathNoException;
    if (!ValidatePath(folder, &code)) {
        if (code != kPathNotExists) {
            *error = BStr(PathErrorName(code)).Detach();
            return E_INVALIDARG;
        }
        if (SHCreateDirectoryExW(nullptr, folder, nullptr) != ERROR_SUCCESS) {
            *error = BStr(PathErrorName(kPathNotExists)).Detach();
            return E_FAIL;
        }
    }
    code = kPathNoException;
    if (!ValidatePath(path, &code) && code != kPathNotExists) {
        *error = BStr(PathErrorName(code)).Detach();
        return E_INVALIDARG;
    }
    return ReplaceFileContent(folder, path, data, bytes);
}

HRESULT FileManager::SavePresentation(BSTR path, const void* data, UINT bytes, const wchar_t* extension, BSTR* error)
{
    if (!path || !error) return E_INVALIDARG;
    return WriteFileData(CString(path), data, bytes, extension, error);
}

HRESULT FileManager::SaveScreenshotToFile(BSTR path, BSTR base64, const wchar_t* extensions, BSTR* error)
{
    if (!path || !base64 || !error) return E_INVALIDARG;
    const CString extension = ExtensionOf(FileNameOf(CString(path)));
    std::vector<CString> allowed;
    SplitToVector(allowed, extensions, L',');
    bool found = false;
    for (const CString& entry : allowed) found = found || entry == extension;
    if (!found) return E_ACCESSDENIED;
    std::string text;
    RETURN_IF_FAILED(WideToUtf8(base64, text));
    std::string picture;
    if (FAILED(CBase64Codec().Decode(text.data(), text.size(), picture)) || picture.empty()) return S_FALSE;
    return WriteFileData(CString(path), picture.data(), UINT(picture.size()), nullptr, error);
}
