#include "plugins/filemanager/FileManagerPlugin.h"

#include <memory>
#include <mutex>

#include "core/KRXMLParser.h"
#include "core/SettingText.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "plugins/filemanager/RegistryCommands.h"

namespace {

constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

std::mutex g_creationMutex;
std::unique_ptr<FileManagerPlugin> g_instance;

} // namespace

FileManagerPlugin::FileManagerPlugin() { m_cache[kSettingRootKey] = kDefaultRootSetting; }

FileManagerPlugin& FileManagerPlugin::Instance()
{
    std::lock_guard<std::mutex> creation(g_creationMutex);
    if (!g_instance) g_instance.reset(new FileManagerPlugin());
    return *g_instance;
}

void FileManagerPlugin::DeleteInstance()
{
    std::lock_guard<std::mutex> creation(g_creationMutex);
    if (!g_instance) return;
    {
        ScopedLock bagLock(g_instance->m_bagLock);
        g_instance->m_bag.Reset();
    }
    g_instance.reset();
}

void FileManagerPlugin::StoreBag(ICorvixScriptDllPropertyBag* bag)
{
    ScopedLock bagLock(m_bagLock);
    if (bag != m_bag.Get()) m_bag = ComPtr<ICorvixScriptDllPropertyBag>(bag);
}

HRESULT FileManagerPlugin::GetSetting(const wchar_t* name, CString& value, bool reload)
{
    RETURN_HR_IF(E_POINTER, !name);
    ScopedLock settingsLock(m_settingsLock);
    HRESULT refresh = S_OK;
    if (reload || m_cache.find(name) == m_cache.end()) {
        CString read;
        // Without a bag the host read fails as not found.
        refresh = ReadHostAppSetting(name, read);
        if (FAILED(refresh)) {
            BStr text;
            refresh = RegistryGetValue(BStr(name), text.Put());
            if (SUCCEEDED(refresh)) read = text.ToString();
        }
        if (SUCCEEDED(refresh)) m_cache[name] = read;
    }
    const auto cached = m_cache.find(name);
    if (cached == m_cache.end()) return refresh;
    value = cached->second;
    return S_OK;
}

HRESULT FileManagerPlugin::SetSetting(const wchar_t* name, const wchar_t* value)
{
    RETURN_HR_IF(E_POINTER, !name || !value);
    ScopedLock settingsLock(m_settingsLock);
    m_cache[name] = value;
    HRESULT result = UpdateHostAppSetting(name, value);
    if (result == kNotFound) {
        BStr existing;
        const BStr registryName(name);
        if (SUCCEEDED(RegistryGetValue(registryName, existing.Put())))
            result = RegistrySetValue(registryName, BStr(value));
    }
    return result;
}

HRESULT FileManagerPlugin::LoadHostConfiguration(CKRXMLParser2& configuration, CString& programFolder)
{
    BStr text, folder;
    {
        ScopedLock bagLock(m_bagLock);
        RETURN_HR_IF(kNotFound, !m_bag);
        m_bag->BeginUpdate();
        HRESULT fetched = m_bag->GetAppConfig(text.Put());
        if (SUCCEEDED(fetched)) fetched = m_bag->GetAppDirectory(folder.Put());
        m_bag->EndUpdate();
        RETURN_IF_FAILED(fetched);
    }
    programFolder = folder.ToString();
    return configuration.LoadXml(text.Get() ? text.Get() : L"");
}

// The host writes each setting as a "param" element with the attributes "key"
// and "value", as its own settings file holds them.
HRESULT FileManagerPlugin::FindParam(CKRXMLParser2& configuration, const wchar_t* name, int start, int& index)
{
    for (int n = start;; ++n) {
        BStr key;
        const CString path = FormatString(L"appSettings\\param %d\\key", n);
        const HRESULT read = configuration.Parser().GetAttribute(path, key.Put(), nullptr);
        if (read != S_OK) return kNotFound;
        if (key.ToString() == name) {
            index = n;
            return S_OK;
        }
    }
}

HRESULT FileManagerPlugin::ReadHostAppSetting(const wchar_t* name, CString& value)
{
    RETURN_HR_IF(E_POINTER, !name);
    CKRXMLParser2 configuration;
    CString programFolder;
    RETURN_IF_FAILED(LoadHostConfiguration(configuration, programFolder));
    for (int index = 0;; ++index) {
        RETURN_IF_FAILED(FindParam(configuration, name, index, index));
        BStr text;
        const CString path = FormatString(L"appSettings\\param %d\\value", index);
        const HRESULT read = configuration.Parser().GetAttribute(path, text.Put(), nullptr);
        if (FAILED(read)) continue;
        // The host reads the param as the program does: the text of the file it
        // names in place of its value, environment references expanded.
        CString resolved = read == S_OK ? text.ToString() : CString();
        const CString file = configuration.GetAttributeValue(FormatString(L"appSettings\\param %d\\file", index));
        const HRESULT fromFile = ResolveSettingText(programFolder, file, resolved);
        value = resolved;
        return !file.IsEmpty() && SUCCEEDED(fromFile) ? S_OK : read;
    }
}

HRESULT FileManagerPlugin::UpdateHostAppSetting(const wchar_t* name, const wchar_t*)
{
    RETURN_HR_IF(E_POINTER, !name);
    CKRXMLParser2 configuration;
    CString programFolder;
    RETURN_IF_FAILED(LoadHostConfiguration(configuration, programFolder));
    int index = 0;
    return FindParam(configuration, name, 0, index);
}
