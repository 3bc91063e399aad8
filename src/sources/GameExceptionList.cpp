#include "sources/GameExceptionList.h"

#include <windows.h>
#include <shlobj.h>

namespace {

void ApplyOptions(CKeyValueNode& node, GameCaptureOptions& options)
{
    int value = 0;
    if (node.GetInt(L"renderfix", value)) options.renderFix = value;
    if (node.FindChild(L"clwndfilter")) node.GetValue(L"clwndfilter", options.windowFilter, L"");
    if (node.GetInt(L"notrackactive", value)) options.noTrack = value;
}

// The folder of a "folder" entry: "%windir%" replaced by the Windows folder;
// false when that folder cannot be read.
bool ResolveFolder(CString pattern, CString& folder)
{
    pattern.TrimRight(L"\\");
    constexpr wchar_t kWindir[] = L"%windir%";
    if (pattern.Left(8) != kWindir) {
        pattern.TrimLeft(L"\\");
        folder = pattern;
        return true;
    }
    wchar_t windows[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_WINDOWS, nullptr, SHGFP_TYPE_CURRENT, windows))) return false;
    CString base(windows), rest = pattern.Mid(8);
    base.TrimRight(L"\\");
    rest.TrimLeft(L"\\");
    folder.Format(L"%s\\%s", base, rest);
    folder.MakeLower();
    return true;
}

bool Matches(const CString& kind, const CString& pattern, const CString& path)
{
    if (kind == L"folder") {
        CString folder;
        if (!ResolveFolder(pattern, folder) || folder.IsEmpty()) return false;
        const CString inside = folder + L"\\";
        return path.Left(inside.GetLength()) == inside || path.Find(L"\\" + inside) >= 0;
    }
    if (kind == L"img") {
        const int start = path.GetLength() - pattern.GetLength();
        if (pattern.IsEmpty() || start < 0 || path.Mid(start) != pattern) return false;
        return start == 0 || path[start - 1] == L'\\';
    }
    if (kind == L"dllloaded") {
        CString module = pattern;
        module.Trim();
        return GetModuleHandleW(module) != nullptr;
    }
    return false;
}

} // namespace

void GetGameExceptionList(const wchar_t* executable, GameCaptureOptions& options, CKeyValueNode& document)
{
    if (CKeyValueNode* defaults = document.FindChild(L"Options")) ApplyOptions(*defaults, options);
    CKeyValueNode* list = document.FindChild(L"ExceptionList");
    CString path = executable ? CString(executable) : CString();
    if (!list || path.IsEmpty()) return;
    path.MakeLower();
    for (CKeyValueNode& entry : list->m_children) {
        CString kind = entry.m_name, pattern = entry.m_value;
        kind.MakeLower();
        pattern.MakeLower();
        if (Matches(kind, pattern, path)) ApplyOptions(entry, options);
    }
}
