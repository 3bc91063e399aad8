// CViewTransition: the transition of a view between the scene it showed and the
// one it shows now. This holds what loading a scene asks of it: the effect's name
// and time, whether it runs, and the old scene it starts from; drawing the
// transition belongs to the composition thread.
#pragma once

#include <cstdint>

#include "interfaces/RenderEngine.h"
#include "model/KREffectTransitionList.h"
#include "platform/ComPtr.h"
#include "platform/String.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"

class CCorvixMavrenView;

class CViewTransition {
public:
    // Ends a running transition at once (a cut).
    void Finish();
    // Remembers the scene the next transition starts from and makes the
    // transition object that shows it ("obj-transition-%u"; without a scene the
    // view's back buffer).
    void Prepare(CVideoPlaceConfig* oldScene);
    // True when the catalogue has the effect named by id or by name.
    bool FindEffect(const CKREffectTransitionList& effects) const;
    // Starts the prepared transition; a cut when none was found.
    void Start(int64_t argument, bool effectFound);
    // What one frame of the composition thread did to the transition.
    struct FrameAdvance {
        bool switched = false;     // the new scene shows from this frame on
        bool stingerOver = false;  // the stinger media has run its course
    };
    // The composition thread's step at frame time T, under the scene lock. The
    // blend and the stinger are not drawn yet, so a frame neither switches nor
    // ends one.
    FrameAdvance AdvanceFrame(int64_t frameTime) const
    {
        (void)frameTime;
        return {};
    }

    CString m_name;        // the effect for the next switch
    CString m_override;    // when set, the next switch's effect in place of the one chosen for it
    int32_t m_time = 0;    // its duration in ms
    bool m_running = false;
    int64_t m_argument = 0;
    ComPtr<CVideoPlaceConfig> m_from;  // the scene the running transition leaves

    // ---- The kind of transition and its media ----
    // The name loaded last answers the result of that load without loading again;
    // another name is loaded and its result kept. A load that cannot run yet
    // (S_FALSE: the view has no overlay scene) is not kept.
    HRESULT SetTransition(const wchar_t* name);
    // A list effect (mode 1), "stinger:" media (2) or "luma:" media (3, switching
    // at the media's end); E_INVALIDARG for any other name (mode 0).
    HRESULT LoadTransition(const wchar_t* name);
    // "path[*switch position]" becomes the stinger item of the view's overlay scene;
    // S_FALSE when the view has none yet, E_UNEXPECTED without the reference clock.
    // The switch position is half the media when none is given or it lies outside.
    HRESULT SetMedia(const wchar_t* text);
    // After a scene swap: the refresh flag clears and the new scene's sources hear
    // "OnSceneLoad" and apply their volume; in the primary view replay pictures
    // then follow their visibility.
    void RefreshItems();
    // The transition scene: the old scene over an opaque black fill.
    CString BuildTransitionSceneXml(CVideoPlaceConfig* oldScene) const;
    enum : int32_t { kModeNone = 0, kModeEffect = 1, kModeStinger = 2, kModeLuma = 3 };

    CCorvixMavrenView* m_view = nullptr;  // the owning view
    ComPtr<CVideoItem> m_stingerItem;  // the media item a stinger plays over the switch; none for other effects
    int64_t m_switchPosition = 0;  // media time at which the old picture goes, 100 ns
    int64_t m_mediaLength = 0;
    int32_t m_mode = kModeNone;
    ComPtr<IUnknown> m_maskObject;  // the masked-edge shader's add-on object
    CString m_loadedName;
    bool m_loaded = false;
    HRESULT m_loadResult = S_OK;
    int64_t m_start = 0;          // reference-clock time of the blend's start; 0: none runs
    int32_t m_refreshPending = 0;
    CString m_currentName;        // the running transition's name, reported when it is done
    float m_registers[8] = {};    // c0.x .. c0.w, c1.x .. c1.w
    ComPtr<IRenderEngineObject> m_transitionObject;  // "obj-transition-%u"
    CString m_shaderXml;  // the "transition" object the workspace draws; empty outside transitions
};
