// CPageDownloads: the downloads a page's browser starts, by id, with the
// settings the page gave ("DownloadSetDetails"): the folder downloads go to,
// the value the browser's show-dialog answer takes, and whether the page hears
// of downloads at all. Its own lock guards everything.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>

#include "interfaces/CefBrowser.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"

// Whether the download completed or was canceled (a failing reading says no).
bool IsDownloadFinished(ICefDownloadItem* download);

class CPageDownloads {
public:
    // What a progress report of an id the table does not hold does to it.
    enum class UnknownReports {
        StayOut,  // the id stays untracked: only downloads begun here can be canceled
        Enter,    // the id is tracked from then on, so that the page can cancel it
    };
    explicit CPageDownloads(UnknownReports unknownReports) : m_unknownReports(unknownReports) {}

    // A download begins: the id is tracked and 'showDialog' gets the dialog value.
    // False while downloads are not enabled; otherwise the target path is moved
    // into the folder, when there is one and the server's name is a safe one.
    bool Begin(uint32_t id, CString& path, LONG* showDialog);
    // After the page heard of an update: a finished download is forgotten; one
    // whose canceling was asked is forgotten and true is returned. An id not
    // tracked is entered or left out as the table was made to.
    bool Update(uint32_t id, bool finished);
    // Marks a tracked download for canceling at its next update; false for an unknown id.
    bool Cancel(uint32_t id);
    // The folder loses its trailing backslashes.
    void SetDetails(const CString& folder, uint32_t dialogValue, uint32_t enable);

private:
    const UnknownReports m_unknownReports;
    CriticalSection m_lock;
    std::map<uint32_t, int32_t> m_downloads;  // id -> cancel requested
    CString m_folder;
    uint32_t m_dialogValue = 0;
    uint32_t m_enable = 0;
};
