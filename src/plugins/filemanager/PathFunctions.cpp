#include "plugins/filemanager/PathFunctions.h"

#include <vector>

#include "core/LocalPaths.h"
#include "platform/Handles.h"

CString JoinPath(const CString& folder, const CString& name)
{
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == L'\\') return folder + name;
    return folder + L"\\" + name;
}

CString FileNameOf(const CString& path)
{
    const int slash = path.ReverseFind(L'\\');
    return slash < 0 ? CString() : path.Mid(slash + 1);
}

CString DirectoryOf(const CString& path)
{
    const int slash = path.ReverseFind(L'\\');
    return slash < 0 ? CString() : path.Left(slash);
}

CString ExtensionOf(const CString& name)
{
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

HRESULT ParentDirectory(const CString& path, CString& parent)
{
    const int slash = path.ReverseFind(L'\\');
    if (slash < 0) return E_FAIL;
    parent = path.Left(slash);
    if (!parent.IsEmpty() && parent[parent.GetLength() - 1] == L':') parent += L'\\';
    return S_OK;
}

HRESULT EnumerateDirectory(const CString& folder, const std::function<bool(const wchar_t* name)>& callback)
{
    CString pattern = folder;
    if (pattern.IsEmpty() || pattern[pattern.GetLength() - 1] != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return E_FAIL;
    do {
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
        if (!callback(found.cFileName)) break;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return S_OK;
}

namespace {

// The components after "X:\"; false for anything but a plain drive path.
bool SplitDrivePath(const CString& path, std::vector<CString>& components)
{
    if (!IsDriveLetterPath(path)) return false;
    const std::wstring_view rest = path.View().substr(3);
    if (rest.find_first_of(L":/") != std::wstring_view::npos) return false;
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find(L'\\', start);
        if (end == std::wstring_view::npos) end = rest.size();
        const std::wstring_view component = rest.substr(start, end - start);
        // Empty, ".", ".." and what the system trims to them (dots and blanks only).
        if (component.find_first_not_of(L". ") == std::wstring_view::npos) {
            if (end == rest.size() && component.empty()) break;  // one trailing "\"
            return false;
        }
        components.emplace_back(component);
        start = end + 1;
    }
    return true;
}

// The final path of what the path opens; empty when it cannot be opened.
CString FinalPathOf(const CString& path)
{
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    UniqueHandle handle(
        CreateFileW(path, 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return handle ? FinalPathOfHandle(handle.Get()) : CString();
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    return CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE) == CSTR_EQUAL;
}

bool StartsWithComponents(const CString& path, const CString& root)
{
    if (path.GetLength() < root.GetLength() || !EqualNoCase(path.View().substr(0, size_t(root.GetLength())), root.View()))
        return false;
    if (path.GetLength() == root.GetLength()) return true;
    return root[root.GetLength() - 1] == L'\\' || path[root.GetLength()] == L'\\';
}

} // namespace

bool IsInsideRoot(const CString& root, const CString& path)
{
    std::vector<CString> components;
    if (!SplitDrivePath(path, components)) return false;
    const CString finalRoot = FinalPathOf(root);
    if (finalRoot.IsEmpty()) return false;
    // The longest existing part decides; what follows it does not exist and holds no "..".
    for (size_t kept = components.size() + 1; kept-- > 0;) {
        CString part = path.Left(3);
        for (size_t i = 0; i < kept; ++i) {
            if (i) part += L'\\';
            part += components[i];
        }
        const CString finalPart = FinalPathOf(part);
        if (!finalPart.IsEmpty()) return StartsWithComponents(finalPart, finalRoot);
    }
    return false;
}
