// CCorvixMavrenOverlayCB: the browser callback of an overlay layer's page. It
// gives the page 25 functions, all answered at once on the calling thread: the
// in-game overlay component's connection and readings, and the order,
// visibility, transparency, position and zoom of its own layer (plain forms) or
// of a named layer opened under it ("Layer" forms, the name first).
#pragma once

#include <memory>

#include "core/CallbackOwner.h"
#include "html/SilentBrowserCallback.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Unknown.h"

class CCorvixMavrenDlg;
class CCorvixMavrenOverlayLayer;

class CCorvixMavrenOverlayCB : public CSilentBrowserCallback, public CUnknown {
public:
    // A new callback with no layer in 'place' (released first); E_OUTOFMEMORY.
    static HRESULT Create(ComPtr<CCorvixMavrenOverlayCB>& place);

    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // The layer served (not held: the layer holds the callback) and its owner's
    // studio; null clears them.
    void SetLayer(CCorvixMavrenOverlayLayer* layer);
    // The layer with a reference, or null (also once the layer is on its way out).
    void GetLayer(ComPtr<CCorvixMavrenOverlayLayer>* layer);

    HRESULT STDMETHODCALLTYPE GetExternalNames(BSTR* names) override;
    HRESULT STDMETHODCALLTYPE OnExternalCall(BSTR name, VARIANT* arguments, LONG count, BSTR frameName,
                                             ULONGLONG frameId, VARIANT* result) override;
    HRESULT STDMETHODCALLTYPE OnNewWindow(BSTR url, ICefBrowser* browser, BSTR targetName, LONG unused,
                                          BSTR frame) override;
    HRESULT STDMETHODCALLTYPE OnLoadStart(BSTR url) override;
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
    CCorvixMavrenOverlayCB() : CUnknown(L"overlay layer callback", nullptr) {}

    // The layer's studio, which a call of the browser's thread holds for its length.
    std::shared_ptr<CallbackOwner<CCorvixMavrenDlg>> Studio();

    CriticalSection m_lock;  // guards the layer pointer and the studio's lifetime
    CCorvixMavrenOverlayLayer* m_layer = nullptr;
    std::shared_ptr<CallbackOwner<CCorvixMavrenDlg>> m_studio;
};
