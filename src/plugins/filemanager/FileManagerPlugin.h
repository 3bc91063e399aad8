// The file-manager plug-in's settings: one module-wide object that caches named
// texts read from the host's application configuration (through the property
// bag the host hands over) or, failing that, from the registry.
#pragma once

#include <map>

#include "interfaces/ScriptPlugin.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"

class CKRXMLParser2;

// The names of the settings in use.
inline constexpr wchar_t kSettingRootKey[] = L"filemanagerkey";
inline constexpr wchar_t kSettingExtensions[] = L"filemanagerext";
inline constexpr wchar_t kSettingApplications[] = L"filemanagerapps";
inline constexpr wchar_t kDefaultRootSetting[] = L"MyMediaLocation";

class FileManagerPlugin {
public:
    // The object, created on first use.
    static FileManagerPlugin& Instance();
    // Deletes the object, which releases the held bag; the next use makes a fresh one.
    static void DeleteInstance();

    // Holds 'bag' in place of the one held (nothing for the same bag).
    void StoreBag(ICorvixScriptDllPropertyBag* bag);

    // The cached value; a name not cached yet, or 'reload', reads the host
    // configuration and then the registry. A failed reload keeps the cached value.
    HRESULT GetSetting(const wchar_t* name, CString& value, bool reload);
    // Caches the value and stores it where it lives: found in the host
    // configuration, nothing more; else an existing registry value is
    // overwritten; else 0x80070490.
    HRESULT SetSetting(const wchar_t* name, const wchar_t* value);
    // One read from the host configuration, the param resolved as the host
    // resolves it (a file's text, environment references): S_OK, S_FALSE (no
    // value attribute nor file, empty value) or 0x80070490 when no param before
    // the first keyless one names it.
    HRESULT ReadHostAppSetting(const wchar_t* name, CString& value);
    // The host step of SetSetting: the configuration is only read.
    HRESULT UpdateHostAppSetting(const wchar_t* name, const wchar_t* value);

private:
    FileManagerPlugin();

    // Fetches and parses the host configuration under the bag lock, with the
    // program folder its relative file names are taken from.
    HRESULT LoadHostConfiguration(CKRXMLParser2& configuration, CString& programFolder);
    // The index of the first param whose key equals 'name', scanning up to the first keyless one.
    static HRESULT FindParam(CKRXMLParser2& configuration, const wchar_t* name, int start, int& index);

    CriticalSection m_bagLock;
    ComPtr<ICorvixScriptDllPropertyBag> m_bag;
    CriticalSection m_settingsLock;
    std::map<CString, CString> m_cache;
};
