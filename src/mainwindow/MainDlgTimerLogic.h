// What the timers share apart from the dialog: the marker rule of the
// media-position timer, the walk that handles each source once and the
// notifications of a source that changed.
#pragma once

#include <cstdint>

#include "scenes/VideoItem.h"
#include "scenes/VideoPlacementXML.h"
#include "sources/SourceTimerState.h"
#include "sources/VideoSource.h"

class CAppEventQueue;

struct MarkerDecision {
    bool decided = false;   // a marker (or the end of the markers) gives a new position
    int64_t position = 0;
    bool pause = false;     // a pause marker decided it
};

// The media range of a source: "InPoint" to "OutPoint", when the first lies before the second.
inline bool HasMediaRange(const CVideoSourcePlace& media) { return media.m_inPoint < media.m_outPoint; }

// Playback moved from 'last' to 'now': the first pause or skip cue point passed
// decides, skip cue points leading on to the one after them; running past the
// last one goes to the range end, else to 'latest'.
MarkerDecision DecideMarkerPosition(const CVideoSourcePlace& media, int64_t last, int64_t now, int64_t latest);

// True the first time a walk numbered 'walk' reaches the source.
inline bool FirstVisit(CVideoSource& source, uint64_t walk)
{
    if (source.m_timerState.walkMark == walk) return false;
    source.m_timerState.walkMark = walk;
    return true;
}

// Every item of the scenes in the walk order (user, keyed, then the scenes of
// groups) whose source passes 'wanted', each source once; 'visit' gets the source.
template <class Wanted, class Visit>
void ForEachSourceOnce(CVideoPlacementXML& scenes, uint64_t& walks, Wanted wanted, Visit visit)
{
    const uint64_t walk = ++walks;
    scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        for (const ComPtr<CVideoItem>& item : CVideoItemList(scene.m_items)) {
            CVideoSource* source = item ? item->GetSource() : nullptr;
            if (source && wanted(*source) && FirstVisit(*source, walk)) visit(*source);
        }
        return true;
    });
}

// Rebuilds the source's items' render objects (with 'rebuildItems') and tells
// each scene that shows one of them, once.
void NotifyScenesOfSource(CVideoSource& source, bool rebuildItems);
// Pages hear "gsupdate" with "videoitem:" and the source's item list.
void NotifyGameSourceUpdate(CAppEventQueue& events, CVideoSource& source);
