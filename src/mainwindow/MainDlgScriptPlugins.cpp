// The main window's script plug-in lists: lookup and creation of the lists,
// the version probe of a plug-in DLL and calls through the default lists.
#include "app/ScriptPluginLoader.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/Handles.h"
#include "platform/HResult.h"

HRESULT CCorvixMavrenDlg::GetScriptDllContext(ComPtr<CGlobalScriptContext>& list, const wchar_t* name, bool create,
                                              bool internal)
{
    list.Reset();
    ComPtr<ICorvixScriptDllPropertyBag> bag;
    {
        ScopedLock host(m_plugins.hostLock);
        bag = m_plugins.propertyBag;
    }
    ScopedLock lock(m_plugins.contextsLock);
    if (!name || !*name) {
        list = internal ? m_plugins.internalContext : m_plugins.publicContext;
    } else {
        const auto found = m_plugins.namedContexts.find(CString(name));
        if (found != m_plugins.namedContexts.end()) {
            list = found->second;
        } else if (create) {
            RETURN_IF_FAILED(CGlobalScriptContext::CreateInstance(list, this));
            list->m_propertyBag = bag;
            list->m_page.m_identity = name;
            m_plugins.namedContexts.emplace(CString(name), list);
        }
    }
    RETURN_HR_IF_NULL(E_INVALIDARG, list);
    list->SetLoadSettings(m_plugins.dllAllowUnsigned, m_plugins.dllBaseFolder);
    return S_OK;
}

HRESULT CCorvixMavrenDlg::CreateCustomDllContext(ComPtr<CGlobalScriptContext>& list)
{
    RETURN_IF_FAILED(CGlobalScriptContext::CreateInstance(list, this));
    ScopedLock host(m_plugins.hostLock);
    list->m_propertyBag = m_plugins.propertyBag;
    list->m_page.m_identity = L"CustomDll";
    return S_OK;
}

bool CCorvixMavrenDlg::GetScriptDllVersion(CString& text, const wchar_t* path)
{
    CString baseFolder;
    {
        ScopedLock lock(m_plugins.contextsLock);
        baseFolder = m_plugins.dllBaseFolder;
    }
    // A name is the plug-in folder's, as when plug-ins load, never the library search's.
    if (baseFolder.IsEmpty()) baseFolder = GetProgramFolder();
    const CString file = CanonicalizeDllPath(path, baseFolder);
    const UniqueModule module(LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!module) {
        text.Format(L"load error %u", unsigned(GetLastError()));
        return false;
    }
    text = GetFileVersionString(module.Get(), L"FileVersion");
    return !text.IsEmpty();
}

int CCorvixMavrenDlg::CallScriptPlugin(ICorvixScriptDllContext* context, const wchar_t* name, BSTR* arguments,
                                       UINT count, BSTR* reply, bool tryInternal)
{
    ComPtr<CGlobalScriptContext> list;
    int answered = 0;
    if (SUCCEEDED(GetScriptDllContext(list, nullptr, false))) answered = list->CallPlugins(context, name, arguments, count, reply);
    if (!answered && tryInternal && SUCCEEDED(GetScriptDllContext(list, nullptr, false, true)))
        answered = list->CallPlugins(context, name, arguments, count, reply);
    return answered;
}

HRESULT LoadHtmlScriptPage(CControlHtmlDlg& window, const CString& page, const wchar_t* baseAddress, DWORD waitMs)
{
    window.SetPage(page, baseAddress);
    return window.Navigate(waitMs);
}
