#include "scenes/VideoItemCefOverlayCB.h"

#include <new>

#include "platform/HResult.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"

HRESULT CVideoItemCefOverlayCB::Create(CVideoItem* item, ComPtr<CVideoItemCefOverlayCB>& place)
{
    place.Reset();
    CVideoItemCefOverlayCB* created = new (std::nothrow) CVideoItemCefOverlayCB(item);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, created);
    if (const CCorvixMavrenDlg* owner = item ? item->GetOwnerWindow() : nullptr) created->m_studio = owner->Lifetime();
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
    m_closed = 1;
    m_item = nullptr;
}

HRESULT CVideoItemCefOverlayCB::OnLoadEnd(BSTR, LONG)
{
    ComPtr<CVideoItem> item;
    {
        ScopedLock hold(m_lock);
        if (!m_closed) item = m_item;
    }
    if (item) item->ClearOverlayState();
    return S_OK;
}

// Resources come from the main window's page texts by exact key; no file is read.
HRESULT CVideoItemCefOverlayCB::GetResource(BSTR url, BSTR* mimeType, BSTR* content)
{
    RETURN_HR_IF(E_POINTER, !url || !mimeType || !content);
    ComPtr<CVideoItem> item;
    {
        ScopedLock hold(m_lock);
        if (!m_closed) item = m_item;
    }
    const CallbackOwner<CCorvixMavrenDlg>::Hold studio(item ? m_studio : nullptr);
    if (!studio) return E_FAIL;
    return studio.Get()->GetSourceHtmlResource(url, mimeType, content);
}

// The overlay page is a display: it calls nothing of the program and opens nothing.
HRESULT CVideoItemCefOverlayCB::GetExternalNames(BSTR*) { return S_FALSE; }
HRESULT CVideoItemCefOverlayCB::OnExternalCall(BSTR, VARIANT*, LONG, BSTR, ULONGLONG, VARIANT*) { return S_FALSE; }
HRESULT CVideoItemCefOverlayCB::OnNewWindow(BSTR, ICefBrowser*, BSTR, LONG, BSTR) { return S_FALSE; }
HRESULT CVideoItemCefOverlayCB::OnLoadStart(BSTR) { return S_OK; }
HRESULT CVideoItemCefOverlayCB::OnLoadError(BSTR, LONG, BSTR, BSTR) { return S_OK; }
HRESULT CVideoItemCefOverlayCB::OnTitleChange(BSTR) { return S_OK; }
HRESULT CVideoItemCefOverlayCB::OnBeforeNavigation(BSTR) { return S_OK; }
HRESULT CVideoItemCefOverlayCB::OnDownloadBegin(ICefDownloadItem*, BSTR*, LONG*) { return S_FALSE; }
HRESULT CVideoItemCefOverlayCB::OnDownloadUpdate(ICefDownloadItem*, LONG, LONG) { return S_FALSE; }
HRESULT CVideoItemCefOverlayCB::OnRefreshRequested() { return S_OK; }
HRESULT CVideoItemCefOverlayCB::OnRefreshRequested2() { return S_OK; }
HRESULT CVideoItemCefOverlayCB::OnCursorChange(LONG, HCURSOR) { return S_FALSE; }
