// The plug-in property bag: named text values kept in the registry
// (CCorvixScriptDllPropertyBagReg) or in an XML file or in memory
// (CCorvixScriptDllPropertyBagXml), and the program's identity (folder, path,
// configuration text) for plug-ins.
#pragma once

#include <windows.h>

#include <memory>

#include "core/KRRegParser.h"
#include "core/KRXMLParser.h"
#include "interfaces/ScriptPlugin.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"
#include "platform/Unknown.h"

// What both bags share: reference counting, the update count and the identity.
class CCorvixScriptDllPropertyBagBase : public ICorvixScriptDllPropertyBag, public CUnknown {
public:
    CORVIX_DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override;

    void SetIdentity(const CString& folder, const CString& path, const CString& configuration);

    STDMETHODIMP_(ULONG) BeginUpdate() override;
    STDMETHODIMP_(ULONG) EndUpdate() override;
    STDMETHODIMP GetAppDirectory(BSTR* folder) override;
    STDMETHODIMP GetAppPath(BSTR* path) override;
    STDMETHODIMP GetAppConfig(BSTR* configuration) override;

protected:
    explicit CCorvixScriptDllPropertyBagBase(const wchar_t* name) : CUnknown(name, nullptr) {}

    LONG m_updates = 0;
    CriticalSection m_lock;
    CString m_folder, m_path, m_configuration;
};

class CCorvixScriptDllPropertyBagReg final : public CCorvixScriptDllPropertyBagBase {
public:
    static HRESULT CreateInstance(ComPtr<CCorvixScriptDllPropertyBagReg>& bag);
    // Creates or opens the key under HKEY_CURRENT_USER; E_UNEXPECTED when one is open.
    HRESULT Open(const wchar_t* keyPath);

    // A missing value reads as an empty text with S_OK.
    STDMETHODIMP GetValue(BSTR name, BSTR* value) override;
    STDMETHODIMP SetValue(BSTR name, BSTR value) override;

private:
    CCorvixScriptDllPropertyBagReg() : CCorvixScriptDllPropertyBagBase(L"CCorvixScriptDllPropertyBagReg") {}
    std::unique_ptr<CKRRegParser> m_store;
};

// The document lives in the multithreaded apartment: every access runs on a
// short worker thread in it, under the bag's lock, so callers in any COM state
// (single-threaded apartment, multithreaded, none) can use the bag.
class CCorvixScriptDllPropertyBagXml final : public CCorvixScriptDllPropertyBagBase {
public:
    static HRESULT CreateInstance(ComPtr<CCorvixScriptDllPropertyBagXml>& bag);
    // Loads the file; without one, or when it does not load, starts an empty
    // "configuration" document.
    HRESULT Load(const wchar_t* path);

    // "a\b\name": attribute 'name' of element a/b under the root. A missing
    // value reads as an empty text with S_FALSE.
    STDMETHODIMP GetValue(BSTR name, BSTR* value) override;
    // Saves at once outside an update; inside one, the outermost end saves.
    STDMETHODIMP SetValue(BSTR name, BSTR value) override;
    STDMETHODIMP_(ULONG) EndUpdate() override;

private:
    CCorvixScriptDllPropertyBagXml();
    ~CCorvixScriptDllPropertyBagXml() override;
    void SaveToFile();  // under the lock, on the worker; failures are not reported

    CO_MTA_USAGE_COOKIE m_mtaUsage = nullptr;  // keeps the document's apartment alive
    CKRXMLParser m_document;
    CString m_file;
};
