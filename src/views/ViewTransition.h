// CViewTransition: the scene switch a view is showing. While it runs, the old
// scene stays alive as an engine object of its own ("obj-transition-%u"), drawn
// full-frame over the workspace while the new scene's items are in place; a pixel
// shader blends the old picture away as the progress runs from 0 to 1. Three
// kinds exist: a named shader effect, a stinger (media played over the switch;
// the old picture goes at a position inside the media) and a luma wipe (media
// as a moving mask). Items may play show and hide effects around the switch.
//
// The UI thread prepares, starts and finishes a transition under the scene lock;
// the composition thread advances it every frame under the same lock and reports
// its end only by posting kTransitionDoneMessage to the main window.
#pragma once

#include <atomic>
#include <cstdint>

#include "interfaces/RenderEngine.h"
#include "platform/ComPtr.h"
#include "platform/String.h"
#include "scenes/SceneActivator.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"

class CCorvixMavrenView;
class CVideoSync;

class CViewTransition {
public:
    enum : int32_t { kModeNone = 0, kModeEffect = 1, kModeStinger = 2, kModeLuma = 3 };

    // ---- The switch, in the order the scene loader runs it (UI thread) ----
    // Before the switch, under the scene lock: the transition object shows the old
    // scene over black (the view's back buffer without one); a stinger's media is
    // paused at its start and sized to cover the output. S_OK.
    HRESULT Prepare(CVideoPlaceConfig* oldScene);
    // The named effect of the main window's effect map is held; E_FAIL, and none
    // held, for a name the map lacks.
    HRESULT FindEffect();
    // Starts the blend: outgoing and incoming items' hide and show effects, the
    // stinger's media from the blend's start. A transition still running reports
    // its end first; without a shader object it finishes at once, without a
    // reference clock the switch is immediate. 'name' only labels the end in
    // "OnTransitionDone" (no end is reported without one): the effect is m_name's. S_OK.
    HRESULT Start(const wchar_t* name);
    // Ends the transition: the old scene and the transition object go, the
    // stinger pauses, and "OnTransitionDone" reports the running name. S_OK.
    HRESULT Finish();
    // The "transition" object the workspace draws for frame time T: the effect's
    // shader with the registers, the luma mask, or the stinger item itself.
    // E_FAIL, the previous text kept, when the luma media's texture is unknown.
    HRESULT UpdateShader(int64_t frameTime);

    // ---- The composition thread, under the scene lock ----
    struct FrameAdvance {
        bool switched = false;     // the new scene shows from this frame on
        bool stingerOver = false;  // the stinger media has run its course
    };
    FrameAdvance AdvanceFrame(int64_t frameTime);
    // Posts kTransitionDoneMessage for the view once per transition; a failed
    // post leaves the flag clear so that the next frame tries again.
    void PostDone();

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
    // A blend has started and not finished.
    bool IsRunning() const { return m_start > 0; }

    CCorvixMavrenView* m_view = nullptr;  // the owning view
    ComPtr<CVideoItem> m_stingerItem;  // the media of a stinger or luma wipe; swapped under the scene lock
    int64_t m_switchPosition = 0;  // media time at which the old picture goes, 100 ns
    int64_t m_mediaLength = 0;
    int32_t m_mode = kModeEffect;  // a named effect until a name says otherwise
    ComPtr<IUnknown> m_effect;  // the named effect's shader object; swapped under the scene lock
    ComPtr<IRenderEngineObject> m_transitionObject;  // "obj-transition-%u": the old picture
    CVideoPlaceConfigActivator m_oldScene;  // keeps the outgoing scene alive and active
    float m_registers[8] = {};    // c0.x .. c0.w, c1.x .. c1.w; c0.y random per frame, c0.w the progress
    int64_t m_start = 0;          // reference-clock time of the blend's start; 0: none runs
    int64_t m_duration = 0;       // 100 ns
    int32_t m_switched = 0;       // the first frame at or after the start has run
    CString m_shaderXml;  // the "transition" object the workspace draws; empty outside transitions
    int32_t m_refreshPending = 0;
    CString m_currentName;        // the label its end is reported with; empty: no report
    std::atomic<int32_t> m_donePosted{0};  // kTransitionDoneMessage went out for this transition
    HRESULT m_loadResult = S_OK;
    CString m_name;        // the effect for the next switch
    int32_t m_time = 0;    // its duration in ms
    CString m_loadedName;
    bool m_loaded = false;

private:
    static CCorvixMavrenDlg* OwnerOf(const CCorvixMavrenView* view);
    static CriticalSection* SceneLockOf(CCorvixMavrenDlg* owner);
    // The stinger's sync group with a reference; none without a stinger.
    ComPtr<CVideoSync> StingerGroup() const;
    // Fits the stinger item over the whole output at its media's aspect ratio.
    void CoverOutputWithStinger();
    // The outgoing (hide) and incoming (show) item effects; d is the longest
    // outgoing effect in ms.
    int64_t LongestItemEffect(CVideoPlaceConfig* scene, bool exit) const;
    void StartItemEffects(CVideoPlaceConfig* scene, bool exit, int64_t blendStart);
    // "0,c0.x,..,c0.w|1,c1.x,..,c1.w".
    CString RegisterText() const;
    void FireDone();
};
