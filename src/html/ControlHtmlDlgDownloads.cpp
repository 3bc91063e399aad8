// Downloads the browser starts for an HTML dialog's page: tracked by id,
// redirected into the folder the page set, reported to the page and canceled
// on its request.
#include "html/ControlHtmlDlg.h"
#include "platform/HResult.h"
#include "sources/VideoItemCefBrowserCB.h"
#include "sources/PageDownloads.h"

void CControlHtmlDlg::RunDownloadScript(const wchar_t* name, ICefDownloadItem* download)
{
    CString script;
    if (SUCCEEDED(BuildDownloadInfoJson(script, name, download))) ExecuteScript(script);
}

HRESULT CControlHtmlDlg::OnDownloadBegin(ICefDownloadItem* download, CString& path, LONG* showDialog)
{
    RETURN_HR_IF_NULL(E_POINTER, download);
    ULONG id = 0;
    RETURN_IF_FAILED(download->GetId(&id));
    if (!m_downloads.Begin(id, path, showDialog)) return S_FALSE;
    RunDownloadScript(L"OnDownloadBegin", download);
    return S_OK;
}

HRESULT CControlHtmlDlg::OnDownloadUpdate(ICefDownloadItem* download, LONG, LONG)
{
    RETURN_HR_IF_NULL(E_POINTER, download);
    ULONG id = 0;
    RETURN_IF_FAILED(download->GetId(&id));
    RunDownloadScript(L"OnDownloadUpdate", download);
    if (!m_downloads.Update(id, IsDownloadFinished(download))) return S_OK;
    RunDownloadScript(L"OnDownloadCancel", download);
    return S_FALSE;
}

bool CControlHtmlDlg::CancelDownload(uint32_t id)
{
    return m_downloads.Cancel(id);
}
