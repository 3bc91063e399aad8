// The running capture devices and the presentation's camera records: what a load
// keeps running and what a save takes from the devices.
#include "mainwindow/CorvixMavrenDlg.h"
#include "sources/VideoSource.h"

namespace {

// Everything a device is built from; the routes and control values are applied
// to a running device instead.
bool SameDeviceSettings(const CVideoPlaceGlobalCam& a, const CVideoPlaceGlobalCam& b)
{
    return a.m_id == b.m_id && a.m_width == b.m_width && a.m_height == b.m_height && a.m_frameTime == b.m_frameTime &&
           a.m_videoSubtype == b.m_videoSubtype && a.m_videoInterlaceFlags == b.m_videoInterlaceFlags &&
           a.m_vPersist == b.m_vPersist && a.m_aPersist == b.m_aPersist;
}

} // namespace

void CCorvixMavrenDlg::SettlePreloadedSources(const std::map<CString, CVideoPlaceGlobalCam>& before)
{
    const auto& after = m_scenes.m_global.m_cameras;
    PreloadedSourceTable released;  // let go outside the lock
    {
        ScopedLock lock(m_preloadedSourceLock);
        for (auto entry = m_preloadedSources.begin(); entry != m_preloadedSources.end();) {
            const auto old = before.find(entry->first);
            const auto now = after.find(entry->first);
            const bool device = entry->second.m_kind == L"moniker";
            if (device && old == before.end() && now == after.end()) {
                ++entry;
                continue;
            }
            if (device && old != before.end() && now != after.end() && SameDeviceSettings(old->second, now->second)) {
                ApplyRememberedDeviceControls(CVideoSource::DeviceEntryGraph(entry->second).Get(), now->second);
                ++entry;
                continue;
            }
            CVideoSource::UpdateHwEncoderPin(entry->second);
            released.insert(m_preloadedSources.extract(entry++));
        }
    }
}

int CCorvixMavrenDlg::SyncDeviceSettings()
{
    ScopedLock lock(m_preloadedSourceLock);
    auto& cameras = m_scenes.m_global.m_cameras;
    for (const auto& [id, entry] : m_preloadedSources) {
        const auto record = cameras.find(id);
        if (record != cameras.end()) CVideoSource::CaptureDeviceSettings(entry, record->second);
    }
    return 0;
}
