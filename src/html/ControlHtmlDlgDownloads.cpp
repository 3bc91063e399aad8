// Downloads the browser starts for an HTML dialog's page: tracked by id,
// redirected into the folder the page set, reported to the page and canceled
// on its request.
#include "html/ControlHtmlDlg.h"
#include "platform/HResult.h"
#include "sources/VideoItemCefBrowserCB.h"
#include "sources/PageDownloads.h"

void CControlHtmlDlg::RunDownloadScript(const wchar_t* name, ICefDownloadItem* download)
{
    // A download outlives the page that began it: a page shown later hears
    // nothing of its address and file.
    ULONG id = 0;
    if (SUCCEEDED(download->GetId(&id))) {
        ScopedLock lock(m_downloadPagesLock);
        const auto found = m_downloadPages.find(id);
        if (found != m_downloadPages.end() && !ShowsPageOf(found->second)) return;
    }
    CString script;
    if (SUCCEEDED(BuildDownloadInfoJson(script, name, download))) ExecuteScript(script);
}

HRESULT CControlHtmlDlg::OnDownloadBegin(ICefDownloadItem* download, CString& path, LONG* showDialog)
{
    RETURN_HR_IF_NULL(E_POINTER, download);
    ULONG id = 0;
    RETURN_IF_FAILED(download->GetId(&id));
    if (!m_downloads.Begin(id, path, showDialog)) return S_FALSE;
    {
        CHtmlStarter began;
        began.page = m_pageCount.load();
        began.stamped = true;
        ScopedLock lock(m_downloadPagesLock);
        m_downloadPages[id] = began;
    }
    RunDownloadScript(L"OnDownloadBegin", download);
    return S_OK;
}

HRESULT CControlHtmlDlg::OnDownloadUpdate(ICefDownloadItem* download, LONG, LONG)
{
    RETURN_HR_IF_NULL(E_POINTER, download);
    ULONG id = 0;
    RETURN_IF_FAILED(download->GetId(&id));
    RunDownloadScript(L"OnDownloadUpdate", download);
    const bool finished = IsDownloadFinished(download);
    const bool canceled = m_downloads.Update(id, finished);
    if (canceled) RunDownloadScript(L"OnDownloadCancel", download);
    if (finished || canceled) {
        ScopedLock lock(m_downloadPagesLock);
        m_downloadPages.erase(id);
    }
    return canceled ? S_FALSE : S_OK;
}

bool CControlHtmlDlg::CancelDownload(uint32_t id)
{
    return m_downloads.Cancel(id);
}
