#include "sources/OutsidePixels.h"

#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "scenes/VideoPlacementXML.h"
#include "sources/VideoSource.h"

bool CapturesOutsidePixels(const CVideoSource& source)
{
    // A window capture is a screen source with a window to follow; a hooked
    // window capture turns into a game source as it connects.
    return source.m_type == kSourceScreen || source.m_type == kSourceGame;
}

bool ShowsOutsidePixels(CVideoPlaceConfig& scene)
{
    CVideoPlaceConfigList scenes = CVideoPlacementXML::WalkSceneTree({ComPtr<CVideoPlaceConfig>(&scene)});
    scenes.emplace_front(&scene);
    for (const ComPtr<CVideoPlaceConfig>& each : scenes)
        for (const ComPtr<CVideoItem>& item : each->m_items)
            if (const CVideoSource* source = item->GetSource(); source && CapturesOutsidePixels(*source)) return true;
    return false;
}
