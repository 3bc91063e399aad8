// The registry entries of an in-process server's classes under
// HKEY_CLASSES_ROOT\CLSID\{...}: what the stand-ins' DllRegisterServer and
// DllUnregisterServer write and remove.
#pragma once

#include <windows.h>

struct ComClassRegistration {
    const CLSID* clsid;
    const wchar_t* description;
    // "Apartment", "Both", "Free" ...; null writes no ThreadingModel (local servers).
    const wchar_t* threadingModel;
};

// Writes CLSID\{...} (default value = description) and its server key
// ("InprocServer32" or "LocalServer32", default value = serverPath) for each class.
HRESULT RegisterComClasses(const ComClassRegistration* classes, size_t count, const wchar_t* serverKey,
                           const wchar_t* serverPath);
// Removes CLSID\{...} with everything below it; a class not registered is no failure.
HRESULT UnregisterComClasses(const ComClassRegistration* classes, size_t count);

// A filter listed in a DirectShow device category, where the system device
// enumerator finds it: CLSID\{category}\Instance\{clsid} with the filter's
// FriendlyName and CLSID and one number of its property bag (an audio
// compressor's "AcmId").
struct CategoryFilterRegistration {
    const CLSID* category;
    const CLSID* clsid;
    const wchar_t* friendlyName;
    const wchar_t* numberName;
    DWORD number;
};

HRESULT RegisterCategoryFilter(const CategoryFilterRegistration& entry);
// Removes the filter's key; one not registered is no failure.
HRESULT UnregisterCategoryFilter(const CategoryFilterRegistration& entry);
