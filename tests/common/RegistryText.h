// A registry text value for assertions: "<missing>" when it cannot be read.
#pragma once

#include <windows.h>

#include "platform/String.h"

inline CString ReadRegistryText(HKEY root, const wchar_t* keyPath, const wchar_t* valueName)
{
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof(value);
    if (RegGetValueW(root, keyPath, valueName, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return L"<missing>";
    return value;
}

// A value under HKEY_CLASSES_ROOT; the key's default value without a name.
inline CString ReadClassesRoot(const wchar_t* keyPath, const wchar_t* valueName = nullptr)
{
    return ReadRegistryText(HKEY_CLASSES_ROOT, keyPath, valueName);
}
