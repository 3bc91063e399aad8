#include "scenes/VideoItemCefOverlayCB.h"

#include <new>

#include "platform/HResult.h"
#include "scenes/VideoItem.h"

HRESULT CVideoItemCefOverlayCB::Create(CVideoItem* item, ComPtr<CVideoItemCefOverlayCB>& place)
{
    place.Reset();
    CVideoItemCefOverlayCB* created = new (std::nothrow) CVideoItemCefOverlayCB(item);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, created);
    place = created;
    return S_OK;
}

HRESULT CVideoItemCefOverlayCB::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == __uuidof(ICefBrowserCB)) return GetInterface(static_cast<ICefBrowserCB*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

void CVideoItemCefOverlayCB::Close()
{
    ScopedLock hold(m_lock);
    m_closed = 1;
    m_item = nullptr;
}

void CVideoItemCefOverlayCB::Detach()
{
    ScopedLock hold(m_lock);
    m_item = nullptr;
}

HRESULT CVideoItemCefOverlayCB::OnLoadEnd(BSTR, LONG)
{
    ScopedLock hold(m_lock);
    if (m_item && !m_closed) m_item->ClearOverlayState();
    return S_OK;
}

// The overlay page is a display: it calls nothing of the program and opens nothing.
HRESULT CVideoItemCefOverlayCB::GetExternalNames(BSTR*) { return E_NOTIMPL; }
HRESULT CVideoItemCefOverlayCB::OnExternalCall(BSTR, VARIANT*, LONG, BSTR, LONG, VARIANT*) { return E_NOTIMPL; }
HRESULT CVideoItemCefOverlayCB::OnNewWindow(BSTR, ICefBrowser*, BSTR, LONG, BSTR) { return E_NOTIMPL; }
HRESULT CVideoItemCefOverlayCB::OnLoadStart(BSTR) { return S_OK; }
HRESULT CVideoItemCefOverlayCB::OnLoadError(BSTR, LONG, BSTR, BSTR) { return S_OK; }
HRESULT CVideoItemCefOverlayCB::OnTitleChange(BSTR) { return S_OK; }
HRESULT CVideoItemCefOverlayCB::GetResource(BSTR, BSTR*, BSTR*) { return E_NOTIMPL; }
HRESULT CVideoItemCefOverlayCB::OnBeforeNavigation(BSTR) { return S_OK; }
HRESULT CVideoItemCefOverlayCB::OnDownloadBegin(ICefDownloadItem*, BSTR*, LONG*) { return E_NOTIMPL; }
HRESULT CVideoItemCefOverlayCB::OnDownloadUpdate(ICefDownloadItem*, LONG, LONG) { return E_NOTIMPL; }
HRESULT CVideoItemCefOverlayCB::OnRefreshRequested() { return S_OK; }
HRESULT CVideoItemCefOverlayCB::OnRefreshRequested2() { return S_OK; }
HRESULT CVideoItemCefOverlayCB::OnCursorChange(LONG, HCURSOR) { return S_OK; }
