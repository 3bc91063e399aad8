#include "standins/StandinClassRegistration.h"

#include "platform/Handles.h"
#include "platform/HResult.h"
#include "platform/String.h"

namespace {

CString ClsidKeyPath(const CLSID& clsid)
{
    wchar_t text[40] = {};
    StringFromGUID2(clsid, text, 40);
    CString path;
    path.Format(L"CLSID\\%s", text);
    return path;
}

HRESULT SetDefaultValue(HKEY parent, const wchar_t* subKey, const wchar_t* value, UniqueRegKey& key)
{
    LSTATUS status = RegCreateKeyExW(parent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                                     key.Put(), nullptr);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    if (!value) return S_OK;
    status = RegSetValueExW(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                            DWORD((wcslen(value) + 1) * sizeof(wchar_t)));
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

HRESULT RegisterOne(const ComClassRegistration& entry, const wchar_t* serverKey, const wchar_t* serverPath)
{
    UniqueRegKey classKey;
    RETURN_IF_FAILED(SetDefaultValue(HKEY_CLASSES_ROOT, ClsidKeyPath(*entry.clsid), entry.description, classKey));
    UniqueRegKey serverKeyHandle;
    RETURN_IF_FAILED(SetDefaultValue(classKey.Get(), serverKey, serverPath, serverKeyHandle));
    if (!entry.threadingModel) return S_OK;
    const LSTATUS status =
        RegSetValueExW(serverKeyHandle.Get(), L"ThreadingModel", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(entry.threadingModel),
                       DWORD((wcslen(entry.threadingModel) + 1) * sizeof(wchar_t)));
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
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
        for (size_t i = 0; i < count; ++i) {
            const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, ClsidKeyPath(*classes[i].clsid));
            if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return HRESULT_FROM_WIN32(status);
        }
        return S_OK;
    });
}
