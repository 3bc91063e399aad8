#include "core/SettingText.h"

#include <shlwapi.h>

#include <string>
#include <vector>

#include "core/StringHelpers.h"
#include "platform/Handles.h"
#include "platform/HResult.h"

namespace {

CString WideFromCodePage(UINT codePage, const char* bytes, size_t length)
{
    if (!length) return CString();
    const int needed = MultiByteToWideChar(codePage, 0, bytes, int(length), nullptr, 0);
    if (needed <= 0) return CString();
    std::wstring text(size_t(needed), L'\0');
    MultiByteToWideChar(codePage, 0, bytes, int(length), text.data(), needed);
    return CString(std::move(text));
}

// Code units of 2 or 4 bytes, each taken by its low 16 bits.
CString FromUnits(const BYTE* bytes, size_t length, size_t unitSize, bool bigEndian)
{
    std::wstring text;
    for (size_t at = 0; at + unitSize <= length; at += unitSize) {
        const BYTE* unit = bytes + at;
        text += bigEndian ? wchar_t(unit[unitSize - 2] << 8 | unit[unitSize - 1]) : wchar_t(unit[0] | unit[1] << 8);
    }
    return CString(std::move(text));
}

// Environment references expanded; a text that cannot be expanded stays as it is.
CString ExpandEnvironment(const CString& text)
{
    CString expanded;
    return ExpandEnvironmentText(text, expanded) ? expanded : text;
}

} // namespace

CString DecodeText(const BYTE* bytes, size_t length)
{
    if (!bytes || !length) return CString();
    CString text;
    if (length > 3 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0)
        text = FromUnits(bytes + 4, length - 4, 4, false);
    else if (length > 3 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF)
        text = FromUnits(bytes + 4, length - 4, 4, true);
    else if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        text = WideFromCodePage(CP_UTF8, reinterpret_cast<const char*>(bytes + 3), length - 3);
    else if (length > 1 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        text = FromUnits(bytes + 2, length - 2, 2, true);
    else if (length > 1 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        text = FromUnits(bytes + 2, length - 2, 2, false);
    else
        text = WideFromCodePage(CP_THREAD_ACP, reinterpret_cast<const char*>(bytes), length);
    const int end = text.Find(L'\0');
    return end >= 0 ? text.Left(end) : text;
}

HRESULT ReadTextFile(const CString& baseFolder, const CString& path, CString& text)
{
    const CString full = PathIsRelativeW(path) ? FormatString(L"%s\\%s", baseFolder, path) : path;
    UniqueHandle file(CreateFileW(full, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    RETURN_LAST_ERROR_IF(!file);
    LARGE_INTEGER size{};
    RETURN_LAST_ERROR_IF(!GetFileSizeEx(file.Get(), &size));
    RETURN_HR_IF(E_OUTOFMEMORY, size.QuadPart >= (1ll << 31));
    text.Empty();
    if (size.QuadPart == 0) return S_OK;
    return ComBoundary([&] {
        std::vector<BYTE> bytes(size_t(size.QuadPart));
        DWORD read = 0;
        RETURN_LAST_ERROR_IF(!ReadFile(file.Get(), bytes.data(), DWORD(bytes.size()), &read, nullptr));
        text = DecodeText(bytes.data(), read);
        return S_OK;
    });
}

HRESULT ResolveSettingText(const CString& baseFolder, const CString& file, CString& value)
{
    HRESULT result = S_OK;
    const CString path = ExpandEnvironment(file);
    if (!path.IsEmpty()) {
        CString text;
        result = ReadTextFile(baseFolder, path, text);
        // A file that cannot be read leaves the entry its own value.
        if (SUCCEEDED(result)) value = text;
    }
    value = ExpandEnvironment(value);
    return result;
}
