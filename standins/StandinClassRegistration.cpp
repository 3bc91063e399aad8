#include "standins/StandinClassRegistration.h"

#include "platform/Handles.h"
#include "platform/HResult.h"
#include "platform/String.h"

namespace {

CString GuidText(const CLSID& clsid)
{
    wchar_t text[40] = {};
    StringFromGUID2(clsid, text, 40);
    return CString(text);
}

CString ClsidKeyPath(const CLSID& clsid)
{
    return L"CLSID\\" + GuidText(clsid);
}

CString CategoryFilterKeyPath(const CategoryFilterRegistration& entry)
{
    return ClsidKeyPath(*entry.category) + L"\\Instance\\" + GuidText(*entry.clsid);
}

HRESULT SetTextValue(HKEY key, const wchar_t* name, const wchar_t* value)
{
    const LSTATUS status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                          DWORD((wcslen(value) + 1) * sizeof(wchar_t)));
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

HRESULT DeleteKeyTree(const CString& path)
{
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, path);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(status);
}

HRESULT SetDefaultValue(HKEY parent, const wchar_t* subKey, const wchar_t* value, UniqueRegKey& key)
{
    LSTATUS status = RegCreateKeyExW(parent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                                     key.Put(), nullptr);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    return value ? SetTextValue(key.Get(), nullptr, value) : S_OK;
}

HRESULT RegisterOne(const ComClassRegistration& entry, const wchar_t* serverKey, const wchar_t* serverPath)
{
    UniqueRegKey classKey;
    RETURN_IF_FAILED(SetDefaultValue(HKEY_CLASSES_ROOT, ClsidKeyPath(*entry.clsid), entry.description, classKey));
    UniqueRegKey serverKeyHandle;
    RETURN_IF_FAILED(SetDefaultValue(classKey.Get(), serverKey, serverPath, serverKeyHandle));
    return entry.threadingModel ? SetTextValue(serverKeyHandle.Get(), L"ThreadingModel", entry.threadingModel) : S_OK;
}

} // namespace

HRESULT RegisterComClasses(const ComClassRegistration* classes, size_t count, const wchar_t* serverKey,
                           const wchar_t* serverPath)
{
    RETURN_HR_IF(E_INVALIDARG, !classes || !serverKey || !serverPath);
    return ComBoundary([&] {
        for (size_t i = 0; i < count; ++i) RETURN_IF_FAILED(RegisterOne(classes[i], serverKey, serverPath));
        return S_OK;
    });
}

HRESULT UnregisterComClasses(const ComClassRegistration* classes, size_t count)
{
    RETURN_HR_IF(E_INVALIDARG, !classes);
    return ComBoundary([&] {
        for (size_t i = 0; i < count; ++i) RETURN_IF_FAILED(DeleteKeyTree(ClsidKeyPath(*classes[i].clsid)));
        return S_OK;
    });
}

HRESULT RegisterCategoryFilter(const CategoryFilterRegistration& entry)
{
    return ComBoundary([&] {
        UniqueRegKey key;
        RETURN_IF_FAILED(SetDefaultValue(HKEY_CLASSES_ROOT, CategoryFilterKeyPath(entry), nullptr, key));
        RETURN_IF_FAILED(SetTextValue(key.Get(), L"FriendlyName", entry.friendlyName));
        RETURN_IF_FAILED(SetTextValue(key.Get(), L"CLSID", GuidText(*entry.clsid)));
        const LSTATUS status = RegSetValueExW(key.Get(), entry.numberName, 0, REG_DWORD,
                                              reinterpret_cast<const BYTE*>(&entry.number), sizeof(entry.number));
        return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
    });
}

HRESULT UnregisterCategoryFilter(const CategoryFilterRegistration& entry)
{
    return ComBoundary([&] { return DeleteKeyTree(CategoryFilterKeyPath(entry)); });
}
