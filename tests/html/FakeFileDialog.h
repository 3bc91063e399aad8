// A stand-in of the system's file dialogs, registered in the test process for
// the open and the save dialog: it journals what the program set and answers
// with the items a test scripts, or as cancelled.
#pragma once

#include <windows.h>
#include <shobjidl.h>

#include <functional>
#include <string>
#include <vector>

// Reference counting and the one interface of a small fake.
template <class Interface> class FakeComObject : public Interface {
public:
    explicit FakeComObject(const IID& iid) : m_iid(iid) {}
    virtual ~FakeComObject() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid != IID_IUnknown && iid != m_iid) return *out = nullptr, E_NOINTERFACE;
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG left = --m_references;
        if (!left) delete this;
        return left;
    }

private:
    const IID& m_iid;
    ULONG m_references = 1;
};

class FakeShellItem : public FakeComObject<IShellItem> {
public:
    explicit FakeShellItem(std::wstring path) : FakeComObject(IID_IShellItem), m_path(std::move(path)) {}
    STDMETHODIMP BindToHandler(IBindCtx*, REFGUID, REFIID, void**) override { return E_NOTIMPL; }
    STDMETHODIMP GetParent(IShellItem**) override { return E_NOTIMPL; }
    // An empty path stands for an item whose name cannot be read.
    STDMETHODIMP GetDisplayName(SIGDN kind, LPWSTR* name) override
    {
        // A file-system item parses as its path.
        if ((kind != SIGDN_FILESYSPATH && kind != SIGDN_DESKTOPABSOLUTEPARSING) || m_path.empty()) return E_FAIL;
        const size_t bytes = (m_path.size() + 1) * sizeof(wchar_t);
        *name = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
        memcpy(*name, m_path.c_str(), bytes);
        return S_OK;
    }
    STDMETHODIMP GetAttributes(SFGAOF, SFGAOF*) override { return E_NOTIMPL; }
    STDMETHODIMP Compare(IShellItem*, SICHINTF, int*) override { return E_NOTIMPL; }

private:
    std::wstring m_path;
};

class FakeShellItemArray : public FakeComObject<IShellItemArray> {
public:
    explicit FakeShellItemArray(std::vector<std::wstring> paths)
        : FakeComObject(IID_IShellItemArray), m_paths(std::move(paths))
    {
    }
    STDMETHODIMP BindToHandler(IBindCtx*, REFGUID, REFIID, void**) override { return E_NOTIMPL; }
    STDMETHODIMP GetPropertyStore(GETPROPERTYSTOREFLAGS, REFIID, void**) override { return E_NOTIMPL; }
    STDMETHODIMP GetPropertyDescriptionList(REFPROPERTYKEY, REFIID, void**) override { return E_NOTIMPL; }
    STDMETHODIMP GetAttributes(SIATTRIBFLAGS, SFGAOF, SFGAOF*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCount(DWORD* count) override
    {
        *count = DWORD(m_paths.size());
        return S_OK;
    }
    STDMETHODIMP GetItemAt(DWORD index, IShellItem** item) override
    {
        if (index >= m_paths.size()) return E_INVALIDARG;
        *item = new FakeShellItem(m_paths[index]);
        return S_OK;
    }
    STDMETHODIMP EnumItems(IEnumShellItems**) override { return E_NOTIMPL; }

private:
    std::vector<std::wstring> m_paths;
};

// What the program set on the last dialog and what the next one answers.
struct FakeFileDialogScript {
    std::vector<std::wstring> journal;       // "options 0x..", "folder ..", "name ..", "extension ..", "filter a=b"
    std::vector<std::wstring> chosen;        // empty: the user cancels
    std::function<void(HWND)> whileShown;    // runs inside Show with its parent
    std::function<void()> closed;            // runs when the program closes a shown dialog
};

class FakeFileDialog : public IFileOpenDialog, public IFileSaveDialog {
public:
    explicit FakeFileDialog(FakeFileDialogScript& script) : m_script(script) {}
    virtual ~FakeFileDialog() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IModalWindow || iid == IID_IFileDialog || iid == IID_IFileOpenDialog)
            *out = static_cast<IFileOpenDialog*>(this);
        else if (iid == IID_IFileSaveDialog)
            *out = static_cast<IFileSaveDialog*>(this);
        else
            return *out = nullptr, E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG left = --m_references;
        if (!left) delete this;
        return left;
    }
    STDMETHODIMP Show(HWND parent) override
    {
        if (m_script.whileShown) m_script.whileShown(parent);
        return m_script.chosen.empty() ? HRESULT_FROM_WIN32(ERROR_CANCELLED) : S_OK;
    }
    STDMETHODIMP SetFileTypes(UINT count, const COMDLG_FILTERSPEC* specs) override
    {
        for (UINT i = 0; i < count; ++i)
            Log(L"filter " + std::wstring(specs[i].pszName) + L"=" + specs[i].pszSpec);
        return S_OK;
    }
    STDMETHODIMP SetFileTypeIndex(UINT) override { return S_OK; }
    STDMETHODIMP GetFileTypeIndex(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IFileDialogEvents*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetOptions(FILEOPENDIALOGOPTIONS options) override
    {
        wchar_t text[32];
        swprintf(text, 32, L"options 0x%X", unsigned(options));
        Log(text);
        return S_OK;
    }
    STDMETHODIMP GetOptions(FILEOPENDIALOGOPTIONS* options) override
    {
        *options = 0;
        return S_OK;
    }
    STDMETHODIMP SetDefaultFolder(IShellItem*) override { return S_OK; }
    STDMETHODIMP SetFolder(IShellItem* folder) override
    {
        wchar_t* path = nullptr;
        if (SUCCEEDED(folder->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
            Log(std::wstring(L"folder ") + path);
            ::CoTaskMemFree(path);
        }
        return S_OK;
    }
    STDMETHODIMP GetFolder(IShellItem**) override { return E_NOTIMPL; }
    STDMETHODIMP GetCurrentSelection(IShellItem**) override { return E_NOTIMPL; }
    STDMETHODIMP SetFileName(LPCWSTR name) override
    {
        Log(std::wstring(L"name ") + name);
        return S_OK;
    }
    STDMETHODIMP GetFileName(LPWSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetTitle(LPCWSTR) override { return S_OK; }
    STDMETHODIMP SetOkButtonLabel(LPCWSTR) override { return S_OK; }
    STDMETHODIMP SetFileNameLabel(LPCWSTR) override { return S_OK; }
    STDMETHODIMP GetResult(IShellItem** item) override
    {
        if (m_script.chosen.empty()) return E_UNEXPECTED;
        *item = new FakeShellItem(m_script.chosen.front());
        return S_OK;
    }
    STDMETHODIMP AddPlace(IShellItem*, FDAP) override { return S_OK; }
    STDMETHODIMP SetDefaultExtension(LPCWSTR extension) override
    {
        Log(std::wstring(L"extension ") + extension);
        return S_OK;
    }
    STDMETHODIMP Close(HRESULT) override
    {
        if (m_script.closed) m_script.closed();
        return S_OK;
    }
    STDMETHODIMP SetClientGuid(REFGUID) override { return S_OK; }
    STDMETHODIMP ClearClientData() override { return S_OK; }
    STDMETHODIMP SetFilter(IShellItemFilter*) override { return S_OK; }
    STDMETHODIMP GetResults(IShellItemArray** items) override
    {
        *items = new FakeShellItemArray(m_script.chosen);
        return S_OK;
    }
    STDMETHODIMP GetSelectedItems(IShellItemArray**) override { return E_NOTIMPL; }
    STDMETHODIMP SetSaveAsItem(IShellItem*) override { return S_OK; }
    STDMETHODIMP SetProperties(IPropertyStore*) override { return S_OK; }
    STDMETHODIMP SetCollectedProperties(IPropertyDescriptionList*, WINBOOL) override { return S_OK; }
    STDMETHODIMP GetProperties(IPropertyStore**) override { return E_NOTIMPL; }
    STDMETHODIMP ApplyProperties(IShellItem*, IPropertyStore*, HWND, IFileOperationProgressSink*) override
    {
        return E_NOTIMPL;
    }

private:
    void Log(std::wstring line) { m_script.journal.push_back(std::move(line)); }

    ULONG m_references = 1;
    FakeFileDialogScript& m_script;
};

// Registers the fake for both dialog classes while it lives.
class FakeFileDialogs : public IClassFactory {
public:
    FakeFileDialogs()
    {
        ::CoRegisterClassObject(CLSID_FileOpenDialog, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookies[0]);
        ::CoRegisterClassObject(CLSID_FileSaveDialog, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookies[1]);
    }
    ~FakeFileDialogs()
    {
        for (DWORD cookie : m_cookies) ::CoRevokeClassObject(cookie);
    }
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid != IID_IUnknown && iid != IID_IClassFactory) return *out = nullptr, E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (outer) return CLASS_E_NOAGGREGATION;
        ++created;
        script.journal.clear();
        FakeFileDialog* dialog = new FakeFileDialog(script);
        const HRESULT hr = dialog->QueryInterface(iid, out);
        static_cast<IFileOpenDialog*>(dialog)->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

    FakeFileDialogScript script;
    int created = 0;

private:
    DWORD m_cookies[2] = {};
};
