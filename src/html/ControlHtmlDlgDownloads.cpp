// Downloads the browser starts for an HTML dialog's page: tracked by id,
// redirected into the folder the page set, reported to the page and canceled
// on its request.
#include "html/ControlHtmlDlg.h"
#include "platform/HResult.h"
#include "sources/VideoItemCefBrowserCB.h"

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
    {
        ScopedLock lock(m_downloadLock);
        m_downloads[id] = 0;
        if (showDialog) *showDialog = m_downloadDialogValue;
        if (!m_downloadEnable) return S_FALSE;
        CString name;
        // The name comes from the server: one that would leave the folder keeps the browser's target.
        if (!m_downloadFolder.IsEmpty() && DownloadTargetFileName(path, name))
            path = FormatString(L"%s\\%s", m_downloadFolder, name);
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
    LONG complete = 0, canceled = 0;
    if ((SUCCEEDED(download->IsComplete(&complete)) && complete) ||
        (SUCCEEDED(download->IsCanceled(&canceled)) && canceled)) {
        ScopedLock lock(m_downloadLock);
        m_downloads.erase(id);
        return S_OK;
    }
    {
        ScopedLock lock(m_downloadLock);
        const auto found = m_downloads.emplace(id, 0).first;
        if (!found->second) return S_OK;
        m_downloads.erase(found);
    }
    RunDownloadScript(L"OnDownloadCancel", download);
    return S_FALSE;
}

bool CControlHtmlDlg::CancelDownload(uint32_t id)
{
    ScopedLock lock(m_downloadLock);
    const auto found = m_downloads.find(id);
    if (found == m_downloads.end()) return false;
    found->second = 1;
    return true;
}
