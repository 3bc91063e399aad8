// What must survive a disconnection lives in the settings: the playback position
// and run state, and the content's own configuration after the '*' of "item".
// Inline content ("<...") and "htmlurl:base*<html>" hold the page itself after
// their '*' (SplitSourcePath does not split them): their path stays as it is.
#include "core/StringHelpers.h"
#include "sources/ConnectionSeams.h"
#include "sources/VideoSource.h"

namespace seams = connection_seams;

void CVideoSource::SaveContentState()
{
    SaveSyncPosition();
    // The running content's configuration, unless another path was stored
    // since it connected: what a caller stored wins over what is running.
    bool storedSinceConnect = false;
    {
        ScopedLock lock(m_sourceLock);
        storedSinceConnect = m_item != m_connectedPath;
    }
    if (!storedSinceConnect && !StringStartsWith(m_item, L"<") && !StringStartsWith(m_item, L"htmlurl:")) {
        CString configuration;
        if (SUCCEEDED(seams::GetContentConfiguration(*this, configuration))) {
            const CString before = m_item;
            const int star = m_item.Find(L'*');
            if (star > 0) m_item = m_item.Left(star);
            m_item += L'*';
            m_item += configuration;
            if (m_item != before) seams::NoteKeptSettingChanged(*this);
        }
    }
    if (m_type == kSourceScreen) seams::RefreshScreenCaptureTarget(*this);
    if (m_type == kSourceSceneById && m_owner) seams::RefreshSceneTableName(*this);
}

void CVideoSource::SaveSyncPosition()
{
    if (!m_positionTracking || !seams::HasSyncGroup(*this)) return;
    const int64_t oldPosition = m_lastPosition;
    const int32_t oldRunState = m_lastRunState;
    m_lastPosition = seams::SyncGraphTime(*this);
    if (IsShownInPrimaryView()) m_lastRunState = seams::SyncAnyRunning(*this) ? 1 : 0;
    // The show keeps both: a content state saved for a frame count or a read of
    // the show changes them as much as a pause does.
    if (m_lastPosition != oldPosition || m_lastRunState != oldRunState) seams::NoteKeptSettingChanged(*this);
}

void CVideoSource::RestoreSyncPosition()
{
    if (!m_positionTracking || !seams::HasSyncGroup(*this)) return;
    const bool running = seams::SyncAnyRunning(*this);
    if (m_lastRunState == 0 && running) seams::SyncPauseAll(*this);
    seams::SyncSeek(*this, m_lastPosition < 0 ? 0 : m_lastPosition);
    if (m_lastRunState == 1 && !running) seams::SyncRunAll(*this);
}
