#include "plugins/filemanager/RecycleOperation.h"

#include <shlobj.h>
#include <shobjidl.h>

#include "platform/ComPtr.h"
#include "platform/HResult.h"

namespace {

// Told of each step of the operation: a delete that the bin cannot take is
// stopped, since "no confirmation" would otherwise make it final.
class RecycleOnlySink final : public IFileOperationProgressSink {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = iid == IID_IUnknown || iid == IID_IFileOperationProgressSink
                      ? static_cast<IFileOperationProgressSink*>(this)
                      : nullptr;
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&m_refs)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) delete this;
        return ULONG(left);
    }

    STDMETHODIMP PreDeleteItem(DWORD flags, IShellItem*) override
    {
        return (flags & TSF_DELETE_RECYCLE_IF_POSSIBLE) ? S_OK : E_ABORT;
    }
    STDMETHODIMP StartOperations() override { return S_OK; }
    STDMETHODIMP FinishOperations(HRESULT) override { return S_OK; }
    STDMETHODIMP PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    STDMETHODIMP PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override { return S_OK; }
    STDMETHODIMP PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    STDMETHODIMP PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override { return S_OK; }
    STDMETHODIMP PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    STDMETHODIMP PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override { return S_OK; }
    STDMETHODIMP PostDeleteItem(DWORD, IShellItem*, HRESULT, IShellItem*) override { return S_OK; }
    STDMETHODIMP PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    STDMETHODIMP PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT, IShellItem*) override
    {
        return S_OK;
    }
    STDMETHODIMP UpdateProgress(UINT, UINT) override { return S_OK; }
    STDMETHODIMP ResetTimer() override { return S_OK; }
    STDMETHODIMP PauseTimer() override { return S_OK; }
    STDMETHODIMP ResumeTimer() override { return S_OK; }

private:
    ~RecycleOnlySink() = default;
    volatile LONG m_refs = 1;
};

} // namespace

HRESULT MoveToRecycleBin(const CString& path)
{
    ComPtr<IFileOperation> operation;
    RETURN_IF_FAILED(operation.CreateInstance(CLSID_FileOperation, nullptr, CLSCTX_INPROC_SERVER));
    RETURN_IF_FAILED(operation->SetOperationFlags(FOF_ALLOWUNDO | FOF_NOCONFIRMATION));
    ComPtr<IShellItem> item;
    RETURN_IF_FAILED(SHCreateItemFromParsingName(path, nullptr, IID_IShellItem, reinterpret_cast<void**>(item.Put())));
    ComPtr<IFileOperationProgressSink> sink;
    sink.Attach(new RecycleOnlySink);
    RETURN_IF_FAILED(operation->DeleteItem(item.Get(), sink.Get()));
    RETURN_IF_FAILED(operation->PerformOperations());
    BOOL aborted = FALSE;
    RETURN_IF_FAILED(operation->GetAnyOperationsAborted(&aborted));
    return aborted ? E_ABORT : S_OK;
}
