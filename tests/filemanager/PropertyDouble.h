// The property system's calls replaced for a test's life: every file answers
// "<property number>:<file name>" (pictures have no duration), comments are
// kept per path, and one file's store can be held shut until released.
#pragma once

#include <windows.h>

#include <propsys.h>
#include <shlwapi.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "common/WaitUntil.h"
#include "platform/String.h"
#include "plugins/filemanager/MetadataCollector.h"
#include "plugins/filemanager/PathFunctions.h"
#include "plugins/filemanager/ShellCalls.h"

class PropertyDouble {
public:
    PropertyDouble()
    {
        s_current = this;
        ShellCalls& shell = CurrentShellCalls();
        shell.PSGetPropertyKeyFromName = &KeyFromName;
        shell.SHGetPropertyStoreFromParsingName = &StoreFromParsingName;
        shell.PSFormatForDisplayAlloc = &FormatForDisplay;
    }
    ~PropertyDouble()
    {
        CurrentShellCalls() = RealShellCalls();
        s_current = nullptr;
    }
    PropertyDouble(const PropertyDouble&) = delete;
    PropertyDouble& operator=(const PropertyDouble&) = delete;

    // Opening a store of this file name waits until Release.
    void HoldShut(const CString& fileName) { m_held = fileName; }
    bool Holding() const { return m_holding; }
    void Release() { m_released = true; }

    std::vector<CString> Opened()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_opened;
    }
    std::vector<APTTYPE> Apartments()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_apartments;
    }
    CString Comment(const CString& path)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_comments[path];
    }

    CString failingCommit;               // the file name whose writes fail
    std::function<void()> onCommentRead;  // runs at every read of a comment

private:
    class Store final : public IPropertyStore {
    public:
        explicit Store(const CString& path) : m_path(path) {}
        STDMETHODIMP QueryInterface(REFIID iid, void** object) override
        {
            if (iid != IID_IUnknown && iid != IID_IPropertyStore) {
                *object = nullptr;
                return E_NOINTERFACE;
            }
            *object = this;
            AddRef();
            return S_OK;
        }
        STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&m_references)); }
        STDMETHODIMP_(ULONG) Release() override
        {
            const LONG left = InterlockedDecrement(&m_references);
            if (!left) delete this;
            return ULONG(left);
        }
        STDMETHODIMP GetCount(DWORD*) override { return E_NOTIMPL; }
        STDMETHODIMP GetAt(DWORD, PROPERTYKEY*) override { return E_NOTIMPL; }
        STDMETHODIMP GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override
        {
            PropVariantInit(value);
            const CString name = FileNameOf(m_path);
            if (key.pid == 6) {
                if (s_current->onCommentRead) s_current->onCommentRead();
                return Text(s_current->Comment(m_path), value);
            }
            if (key.pid == 1 && ExtensionOf(name) == L"png") return S_OK;
            return Text(FormatString(L"%lu:%s", key.pid, name.GetString()), value);
        }
        static HRESULT Text(const CString& text, PROPVARIANT* value)
        {
            value->vt = VT_LPWSTR;
            return SHStrDupW(text, &value->pwszVal);
        }
        STDMETHODIMP SetValue(REFPROPERTYKEY key, REFPROPVARIANT value) override
        {
            if (key.pid != 6 || value.vt != VT_LPWSTR) return E_INVALIDARG;
            m_comment = value.pwszVal;
            return S_OK;
        }
        STDMETHODIMP Commit() override
        {
            if (FileNameOf(m_path) == s_current->failingCommit) return STG_E_ACCESSDENIED;
            std::lock_guard<std::mutex> lock(s_current->m_lock);
            s_current->m_comments[m_path] = m_comment;
            return S_OK;
        }

    private:
        LONG m_references = 1;
        CString m_path;
        CString m_comment;
    };

    static HRESULT WINAPI KeyFromName(PCWSTR name, PROPERTYKEY* key)
    {
        for (DWORD i = 0; i < ARRAYSIZE(MetadataCollector::kProperties); ++i) {
            if (wcscmp(name, MetadataCollector::kProperties[i]) != 0) continue;
            *key = PROPERTYKEY{{0x6d5c1a3e, 0x2f0b, 0x4c8e, {1, 2, 3, 4, 5, 6, 7, 8}}, i + 1};
            return S_OK;
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    static HRESULT WINAPI StoreFromParsingName(PCWSTR path, IBindCtx*, GETPROPERTYSTOREFLAGS, REFIID iid, void** store)
    {
        PropertyDouble& self = *s_current;
        APTTYPE apartment = APTTYPE_CURRENT;
        APTTYPEQUALIFIER qualifier{};
        CoGetApartmentType(&apartment, &qualifier);
        {
            std::lock_guard<std::mutex> lock(self.m_lock);
            self.m_opened.push_back(path);
            self.m_apartments.push_back(apartment);
        }
        if (!self.m_held.IsEmpty() && FileNameOf(path) == self.m_held) {
            self.m_holding = true;
            WaitUntil([&] { return self.m_released.load(); }, 30000);
        }
        Store* opened = new Store(path);
        const HRESULT result = opened->QueryInterface(iid, store);
        opened->Release();
        return result;
    }
    static HRESULT WINAPI FormatForDisplay(REFPROPERTYKEY, REFPROPVARIANT value, PROPDESC_FORMAT_FLAGS, PWSTR* text)
    {
        return SHStrDupW(value.vt == VT_LPWSTR ? value.pwszVal : L"", text);
    }

    static inline PropertyDouble* s_current = nullptr;
    std::mutex m_lock;
    std::vector<CString> m_opened;
    std::vector<APTTYPE> m_apartments;
    std::map<CString, CString> m_comments;
    CString m_held;
    std::atomic<bool> m_holding{false}, m_released{false};
};
