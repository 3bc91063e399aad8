#include "sources/PageDownloads.h"

#include "sources/VideoItemCefBrowserCB.h"

bool IsDownloadFinished(ICefDownloadItem* download)
{
    LONG complete = 0, canceled = 0;
    return (SUCCEEDED(download->IsComplete(&complete)) && complete) ||
           (SUCCEEDED(download->IsCanceled(&canceled)) && canceled);
}

bool CPageDownloads::Begin(uint32_t id, CString& path, LONG* showDialog)
{
    ScopedLock lock(m_lock);
    m_downloads[id] = 0;
    if (showDialog) *showDialog = LONG(m_dialogValue);
    if (!m_enable) return false;
    CString name;
    if (!m_folder.IsEmpty() && DownloadTargetFileName(path, name)) path = FormatString(L"%s\\%s", m_folder, name);
    return true;
}

bool CPageDownloads::Update(uint32_t id, bool finished)
{
    ScopedLock lock(m_lock);
    if (finished) {
        m_downloads.erase(id);
        return false;
    }
    auto found = m_downloads.find(id);
    if (found == m_downloads.end()) {
        if (m_unknownReports == UnknownReports::StayOut) return false;
        found = m_downloads.emplace(id, 0).first;
    }
    if (!found->second) return false;
    m_downloads.erase(found);
    return true;
}

bool CPageDownloads::Cancel(uint32_t id)
{
    ScopedLock lock(m_lock);
    const auto found = m_downloads.find(id);
    if (found == m_downloads.end()) return false;
    found->second = 1;
    return true;
}

void CPageDownloads::SetDetails(const CString& folder, uint32_t dialogValue, uint32_t enable)
{
    ScopedLock lock(m_lock);
    m_folder = folder;
    while (!m_folder.IsEmpty() && m_folder[m_folder.GetLength() - 1] == L'\\')
        m_folder = m_folder.Left(m_folder.GetLength() - 1);
    m_dialogValue = dialogValue;
    m_enable = enable;
}
