// CViewTransition: the transition of a view between the scene it showed and the
// one it shows now. This holds what loading a scene asks of it: the effect's name
// and time, whether it runs, and the old scene it starts from; drawing the
// transition belongs to the composition thread.
#pragma once

#include <cstdint>

#include "model/KREffectTransitionList.h"
#include "platform/ComPtr.h"
#include "platform/String.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"

class CViewTransition {
public:
    // Ends a running transition at once (a cut).
    void Finish();
    // Remembers the scene the next transition starts from.
    void Prepare(CVideoPlaceConfig* oldScene);
    // True when the catalogue has the effect named by id or by name.
    bool FindEffect(const CKREffectTransitionList& effects) const;
    // Starts the prepared transition; a cut when none was found.
    void Start(int64_t argument, bool effectFound);

    CString m_name;        // the effect for the next switch
    CString m_override;    // when set, the next switch's effect in place of the one chosen for it
    int32_t m_time = 0;    // its duration in ms
    bool m_running = false;
    int64_t m_argument = 0;
    ComPtr<CVideoPlaceConfig> m_from;  // the scene the running transition leaves
    ComPtr<CVideoItem> m_stingerItem;  // the media item a stinger plays over the switch; none for other effects
};
