#include "app/CorvixScriptDllPropertyBag.h"

#include <system_error>
#include <thread>

#include "platform/BStr.h"
#include "platform/HResult.h"

namespace {

HRESULT CopyOut(const CString& text, BSTR* out)
{
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = text.AllocSysString();
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Runs 'work' on a new thread in the multithreaded apartment and waits for it.
// E_FAIL when no thread can be started.
template <class Work> HRESULT OnApartmentWorker(Work&& work)
{
    HRESULT result = E_FAIL;
    try {
        std::thread worker([&] {
            const HRESULT entered = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            result = work();
            if (SUCCEEDED(entered)) CoUninitialize();
        });
        worker.join();
    } catch (const std::system_error&) {
        return E_FAIL;
    }
    return result;
}

template <class Bag> HRESULT Create(ComPtr<Bag>& bag, Bag* made)
{
    bag.Reset();
    if (!made) return E_OUTOFMEMORY;
    bag = ComPtr<Bag>(made);
    return S_OK;
}

} // namespace

STDMETHODIMP CCorvixScriptDllPropertyBagBase::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == __uuidof(ICorvixScriptDllPropertyBag))
        return GetInterface(static_cast<ICorvixScriptDllPropertyBag*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

void CCorvixScriptDllPropertyBagBase::SetIdentity(const CString& folder, const CString& path,
                                                  const CString& configuration)
{
    m_folder = folder;
    m_path = path;
    m_configuration = configuration;
}

STDMETHODIMP_(ULONG) CCorvixScriptDllPropertyBagBase::BeginUpdate()
{
    ScopedLock lock(m_lock);
    return ULONG(++m_updates);
}

STDMETHODIMP_(ULONG) CCorvixScriptDllPropertyBagBase::EndUpdate()
{
    ScopedLock lock(m_lock);
    return ULONG(--m_updates);
}

STDMETHODIMP CCorvixScriptDllPropertyBagBase::GetAppDirectory(BSTR* folder)
{
    return CopyOut(m_folder, folder);
}

STDMETHODIMP CCorvixScriptDllPropertyBagBase::GetAppPath(BSTR* path)
{
    return CopyOut(m_path, path);
}

STDMETHODIMP CCorvixScriptDllPropertyBagBase::GetAppConfig(BSTR* configuration)
{
    return CopyOut(m_configuration, configuration);
}

HRESULT CCorvixScriptDllPropertyBagReg::CreateInstance(ComPtr<CCorvixScriptDllPropertyBagReg>& bag)
{
    return Create(bag, new (std::nothrow) CCorvixScriptDllPropertyBagReg);
}

HRESULT CCorvixScriptDllPropertyBagReg::Open(const wchar_t* keyPath)
{
    ScopedLock lock(m_lock);
    RETURN_HR_IF(E_UNEXPECTED, m_store != nullptr);
    auto store = std::make_unique<CKRRegParser>();
    RETURN_IF_FAILED(store->CreateKey(HKEY_CURRENT_USER, keyPath, KEY_ALL_ACCESS));
    m_store = std::move(store);
    return S_OK;
}

STDMETHODIMP CCorvixScriptDllPropertyBagReg::GetValue(BSTR name, BSTR* value)
{
    RETURN_HR_IF_NULL(E_POINTER, value);
    ScopedLock lock(m_lock);
    RETURN_HR_IF(E_UNEXPECTED, !m_store);
    // No name is the key's default value, as SetValue writes it.
    return m_store->ReadBSTR(name ? name : L"", value, L"");
}

STDMETHODIMP CCorvixScriptDllPropertyBagReg::SetValue(BSTR name, BSTR value)
{
    ScopedLock lock(m_lock);
    RETURN_HR_IF(E_UNEXPECTED, !m_store);
    return m_store->WriteString(name ? name : L"", value ? value : L"");
}

CCorvixScriptDllPropertyBagXml::CCorvixScriptDllPropertyBagXml()
    : CCorvixScriptDllPropertyBagBase(L"CCorvixScriptDllPropertyBagXml")
{
    CoIncrementMTAUsage(&m_mtaUsage);
}

CCorvixScriptDllPropertyBagXml::~CCorvixScriptDllPropertyBagXml()
{
    // An update left open still reaches the file.
    if (m_updates > 0) OnApartmentWorker([this] {
        SaveToFile();
        return S_OK;
    });
    if (m_mtaUsage) CoDecrementMTAUsage(m_mtaUsage);
}

HRESULT CCorvixScriptDllPropertyBagXml::CreateInstance(ComPtr<CCorvixScriptDllPropertyBagXml>& bag)
{
    return Create(bag, new (std::nothrow) CCorvixScriptDllPropertyBagXml);
}

void CCorvixScriptDllPropertyBagXml::SaveToFile()
{
    if (!m_file.IsEmpty()) m_document.Save(m_file);
}

HRESULT CCorvixScriptDllPropertyBagXml::Load(const wchar_t* path)
{
    ScopedLock lock(m_lock);
    m_file = path;
    return OnApartmentWorker([this] {
        if (!m_file.IsEmpty()) {
            const HRESULT loaded = m_document.Load(m_file, TRUE);
            if (SUCCEEDED(loaded)) return loaded;
        }
        return m_document.CreateNew(L"configuration", L"UTF-8");
    });
}

STDMETHODIMP CCorvixScriptDllPropertyBagXml::GetValue(BSTR name, BSTR* value)
{
    RETURN_HR_IF_NULL(E_POINTER, value);
    ScopedLock lock(m_lock);
    return OnApartmentWorker([&] { return m_document.GetAttribute(name ? name : L"", value, L""); });
}

STDMETHODIMP CCorvixScriptDllPropertyBagXml::SetValue(BSTR name, BSTR value)
{
    ScopedLock lock(m_lock);
    return OnApartmentWorker([&] {
        // Outside an update every set saves, whatever it answered: the file keeps
        // up with the document (and a new bag's file is made) at each call.
        const HRESULT result = m_document.SetAttribute(name ? name : L"", value ? value : L"");
        if (m_updates < 1) SaveToFile();
        return result;
    });
}

STDMETHODIMP_(ULONG) CCorvixScriptDllPropertyBagXml::EndUpdate()
{
    ScopedLock lock(m_lock);
    if (--m_updates == 0) OnApartmentWorker([this] {
        SaveToFile();
        return S_OK;
    });
    return ULONG(m_updates);
}
