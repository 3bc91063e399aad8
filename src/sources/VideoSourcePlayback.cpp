#include "core/StringHelpers.h"
#include "platform/BStr.h"
#include "sources/VideoSource.h"

bool CVideoSource::GetMediaTimes(int64_t& position, int64_t& duration) const
{
    if (m_type != kSourceMediaFile || !m_sourceGraph) return false;
    LONGLONG length = 0;
    if (FAILED(m_sourceGraph->GetDuration(&length)) || length <= 0) return false;
    // The graph time is the playback position: seeking sets it.
    BStr time;
    if (FAILED(m_sourceGraph->GetParameter(BStr(L"stats\\graphtime"), time.Put()))) return false;
    position = ParseInt64(time.ToString());
    duration = length;
    return true;
}
