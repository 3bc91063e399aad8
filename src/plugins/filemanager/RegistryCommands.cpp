#include "plugins/filemanager/RegistryCommands.h"

#include <vector>
#include <algorithm>

#include "platform/BStr.h"
#include "platform/Handles.h"

namespace {

struct RootName {
    const wchar_t* name;
    HKEY key;
};

const RootName kRootNames[] = {
    {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {L"HKEY_CURRENT_USER_LOCAL_SETTINGS", HKEY_CURRENT_USER_LOCAL_SETTINGS},
    {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {L"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {L"HKEY_PERFORMANCE_NLSTEXT", HKEY_PERFORMANCE_NLSTEXT},
    {L"HKEY_PERFORMANCE_TEXT", HKEY_PERFORMANCE_TEXT},
    {L"HKEY_USERS", HKEY_USERS},
};

// The plug-in's key without its closing backslash.
CString PluginKey()
{
    const CString& prefix = RegistryPrefix();
    return prefix.Left(prefix.GetLength() - 1);
}

CString WithoutTrailingBackslashes(CString text)
{
    return text.TrimRight(L"\\");
}

// The plug-in's key itself or a key below it, ignoring case.
bool IsInsidePluginKey(const RegistryValueLocation& location)
{
    if (location.root != HKEY_CURRENT_USER) return false;
    const CString key = PluginKey();
    const CString subKey = location.subKey;
    if (subKey.GetLength() < key.GetLength() || subKey.Left(key.GetLength()).CompareNoCase(key) != 0) return false;
    return subKey.GetLength() == key.GetLength() || subKey[key.GetLength()] == L'\\';
}

} // namespace

const CString& RegistryPrefix()
{
    static const CString prefix(L"SOFTWARE\\Tessaly\\Dorvel\\");
    return prefix;
}

bool ParseRegistryRoot(const CString& path, HKEY& root)
{
    const int backslash = path.Find(L'\\');
    if (backslash < 0) return false;
    const CString name = path.Left(backslash);
    for (const RootName& row : kRootNames) {
        if (name == row.name) {
            root = row.key;
            return true;
        }
    }
    return false;
}

void SplitRegistryPath(const CString& path, CString& subKey, CString& valueName)
{
    const int first = path.Find(L'\\');
    const int last = path.ReverseFind(L'\\');
    subKey = first < last ? path.Mid(first + 1, last - first - 1) : CString();
    valueName = path.Mid(last + 1);
}

bool ResolveRegistryValuePath(const CString& path, RegistryScope scope, RegistryValueLocation& location)
{
    if (!ParseRegistryRoot(path, location.root)) {
        location.root = HKEY_CURRENT_USER;
        location.subKey = RegistryPrefix();
        location.valueName = path;
        return true;
    }
    SplitRegistryPath(path, location.subKey, location.valueName);
    return scope == RegistryScope::kSettings || IsInsidePluginKey(location);
}

bool IsPluginKeyValue(const RegistryValueLocation& location, std::initializer_list<const wchar_t*> names)
{
    if (location.root != HKEY_CURRENT_USER ||
        WithoutTrailingBackslashes(location.subKey).CompareNoCase(PluginKey()) != 0)
        return false;
    for (const wchar_t* name : names)
        if (location.valueName.CompareNoCase(name) == 0) return true;
    return false;
}

bool ReadRegistryString(HKEY root, const wchar_t* subKey, const wchar_t* valueName, CString& text)
{
    UniqueRegKey key;
    if (RegOpenKeyExW(root, subKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.Put()) != ERROR_SUCCESS) return false;
    // The buffer grows to the size each query reports until the value fits.
    std::vector<BYTE> data(512);
    for (;;) {
        DWORD size = DWORD(data.size());
        const LSTATUS status = RegQueryValueExW(key.Get(), valueName, nullptr, nullptr, data.data(), &size);
        if (status == ERROR_MORE_DATA) {
            data.resize(std::max<size_t>(size, data.size() + 512));
            continue;
        }
        if (status != ERROR_SUCCESS) return false;
        const wchar_t* units = reinterpret_cast<const wchar_t*>(data.data());
        size_t count = size / sizeof(wchar_t);
        for (size_t i = 0; i < count; ++i) {
            if (units[i] == L'\0') {
                count = i;
                break;
            }
        }
        text = CString(units, int(count));
        return true;
    }
}

HRESULT RegistryCreateKey(BSTR keyPath)
{
    if (!keyPath) return E_INVALIDARG;
    const CString subKey = RegistryPrefix() + CString(keyPath);
    UniqueRegKey key;
    const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, key.Put(), nullptr);
    return status == ERROR_SUCCESS ? S_OK : E_FAIL;
}

HRESULT RegistryGetValue(BSTR valuePath, BSTR* text, RegistryScope scope)
{
    if (!valuePath || !text) return E_INVALIDARG;
    RegistryValueLocation location;
    if (!ResolveRegistryValuePath(CString(valuePath), scope, location)) return E_ACCESSDENIED;
    CString value;
    if (!ReadRegistryString(location.root, location.subKey, location.valueName, value)) return E_FAIL;
    *text = BStr(value).Detach();
    return S_OK;
}

HRESULT RegistrySetValue(BSTR valuePath, BSTR text, RegistryScope scope)
{
    if (!valuePath || !text) return E_INVALIDARG;
    RegistryValueLocation location;
    if (!ResolveRegistryValuePath(CString(valuePath), scope, location)) return E_ACCESSDENIED;
    UniqueRegKey key;
    if (RegCreateKeyExW(location.root, location.subKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE | KEY_WOW64_64KEY, nullptr, key.Put(), nullptr) != ERROR_SUCCESS)
        return E_FAIL;
    const DWORD bytes = DWORD((SysStringLen(text) + 1) * sizeof(wchar_t));
    const LSTATUS status =
        RegSetValueExW(key.Get(), location.valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
    return status == ERROR_SUCCESS ? S_OK : E_FAIL;
}
