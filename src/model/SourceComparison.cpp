// Whether two source settings can share engine objects: only the settings that
// shape the objects count, per source type.
#include "model/VideoSourcePlace.h"

int CVideoSourcePlace::IsDifferentSource(const CVideoSourcePlace& other) const
{
    if (m_type != other.m_type || m_item != other.m_item || m_soundDev != other.m_soundDev) return 1;
    switch (m_type) {
    case 2:  // capture device
        return m_itemAudio != other.m_itemAudio || m_keySmartCamEnable != other.m_keySmartCamEnable ||
               (m_streamDelay == 0) != (other.m_streamDelay == 0) || m_liveClockSync != other.m_liveClockSync;
    case 5:  // screen
        return m_scrCapMethod != other.m_scrCapMethod;
    case 6:  // Flash movie
        return m_swfWrapper != other.m_swfWrapper;
    case 8:  // web page
        return m_browserType != other.m_browserType || m_browserJs != other.m_browserJs ||
               m_browserTransparent != other.m_browserTransparent ||
               m_browserCookiePath != other.m_browserCookiePath || m_browser60fps != other.m_browser60fps;
    default:
        return 0;
    }
}
