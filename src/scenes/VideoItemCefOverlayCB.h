// CVideoItemCefOverlayCB: the callback of an item's overlay page. It reaches the
// item only while the item keeps it: the item closes it (closed flag set, back
// pointer cleared) before letting it go, since the browser may still call.
#pragma once

#include <memory>

#include "core/CallbackOwner.h"
#include "interfaces/CefBrowser.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Unknown.h"
#include "sources/PageCallbackBase.h"

class CCorvixMavrenDlg;
class CVideoItem;

class CVideoItemCefOverlayCB : public CPageCallbackBase, public CUnknown {
public:
    // A new callback for 'item' in 'place' (released first); E_OUTOFMEMORY when
    // it cannot be allocated.
    static HRESULT Create(CVideoItem* item, ComPtr<CVideoItemCefOverlayCB>& place);

    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // Sets the closed flag and forgets the item.
    void Close();
    void Detach();

    HRESULT STDMETHODCALLTYPE GetExternalNames(BSTR* names) override;
    HRESULT STDMETHODCALLTYPE OnExternalCall(BSTR name, VARIANT* arguments, LONG count, BSTR frameName,
                                             ULONGLONG frameId, VARIANT* result) override;
    HRESULT STDMETHODCALLTYPE OnNewWindow(BSTR url, ICefBrowser* browser, BSTR targetName, LONG unused,
                                          BSTR frame) override;
    HRESULT STDMETHODCALLTYPE OnLoadStart(BSTR url) override;
    // A (re)loaded page has not seen the configuration yet: the item sends it again.
    HRESULT STDMETHODCALLTYPE OnLoadEnd(BSTR url, LONG httpStatus) override;
    HRESULT STDMETHODCALLTYPE OnLoadError(BSTR url, LONG code, BSTR failedUrl, BSTR errorText) override;
    HRESULT STDMETHODCALLTYPE OnTitleChange(BSTR title) override;
    HRESULT STDMETHODCALLTYPE GetResource(BSTR url, BSTR* mimeType, BSTR* content) override;
    HRESULT STDMETHODCALLTYPE OnBeforeNavigation(BSTR url) override;
    HRESULT STDMETHODCALLTYPE OnDownloadBegin(ICefDownloadItem* download, BSTR* targetPath, LONG* mode) override;
    HRESULT STDMETHODCALLTYPE OnDownloadUpdate(ICefDownloadItem* download, LONG reserved1, LONG reserved2) override;
    HRESULT STDMETHODCALLTYPE OnRefreshRequested() override;
    HRESULT STDMETHODCALLTYPE OnRefreshRequested2() override;
    HRESULT STDMETHODCALLTYPE OnCursorChange(LONG cursorType, HCURSOR cursor) override;

private:
    explicit CVideoItemCefOverlayCB(CVideoItem* item) : CUnknown(L"overlay page callback", nullptr), m_item(item) {}

    LONG m_closed = 0;
    CriticalSection m_lock;  // guards the closed flag and the back pointer
    CVideoItem* m_item;
    // The studio the item showed in when it made the callback: the browser's
    // thread holds it for a call.
    std::shared_ptr<CallbackOwner<CCorvixMavrenDlg>> m_studio;
};
