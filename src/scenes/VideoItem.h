// CVideoItem: one placement of a source in a scene. Its persisted part is the
// CVideoItemPlace base; its values that differ per scene preset live in its item
// presets, and its event base lets pages follow it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Matrix4.h"
#include "interfaces/RenderEngine.h"
#include "model/ShaderEntry.h"
#include "model/VideoItemPlace.h"
#include "model/VideoItemPreset.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"
#include "platform/Unknown.h"
#include "scenes/CorvixMavrenEventHandlers.h"
#include "scenes/VideoItemCefOverlayCB.h"
#include "scenes/VideoItemDuplicationCB.h"
#include "sources/PanoramaNavigate.h"

class CCorvixMavrenDlg;
class CCorvixMavrenView;
class CVideoPlaceConfig;
class CVideoSource;

enum : uint32_t {
    kTransitionPresetValues = 1,  // position, crop, alpha, colour correction, X/Y rotation
    kTransitionVisible = 2,
};
enum : uint32_t {
    kTransitionEase = 0,
    kTransitionStep = 1,  // from values before the start, target values from it on
};

// Where an item is: its rectangle in force (the current preset's while the item
// follows presets; for a nested scene the box its items cover) and that box's
// size on screen in pixels.
struct ItemPlacementInfo {
    float rect[4] = {0, 0, 0, 0};
    SIZE pixels{0, 0};
};

class CVideoItem : public IUnknown, public CUnknown, public CVideoItemPlace, public CCorvixMavrenEventHandlers {
public:
    // 'result' receives the failure of creating the item's own new source.
    explicit CVideoItem(HRESULT* result);
    ~CVideoItem() override;
    CORVIX_DECLARE_IUNKNOWN
    IUnknown* EventsOwner() override { return static_cast<IUnknown*>(this); }

    // The placement, then the source's attributes and children, then the item presets.
    bool Serialize(CXMLSerializeContext& context) override;

    // Refreshes the preset cache for the scene's current preset (under the owner's
    // scene lock, which the composition thread also reads the cache under).
    void SyncCurrentPreset();
    // The item preset for a scene preset, created from the item's own values on a
    // miss; null for GUID_NULL or when it cannot be created.
    ComPtr<CVideoItemPreset> FindOrCreatePreset(const GUID& presetId);
    void GetEffectivePresetValues(CVideoItemPresetConfig& values);
    // Null stands for the item's own fields.
    void CopyPresetValues(CVideoItemPresetConfig* target, const CVideoItemPresetConfig* source);
    void CopyPreset(const GUID& targetId, const GUID& sourceId);

    // The values in force: the current item preset's while the "_an" flag is set
    // and there is one, else the item's own. Writable through the reference.
    float (&GetPresetPos())[4];
    float (&GetCropRef())[4];
    int32_t& GetVisibleRef();
    int32_t& GetPresetAlpha();
    int32_t& GetPresetBrightness();
    int32_t& GetPresetContrast();
    int32_t& GetPresetHue();
    int32_t& GetPresetSaturation();
    int32_t& GetRotateXRef();
    int32_t& GetRotateYRef();

    // Gives the other items of the source the settings its pin flags share: colour
    // correction (each item's values in force), keys, edge effect, effects. The
    // callback then runs for each item changed.
    using PinnedLookCallback = void (*)(CVideoItem& changed);
    void ApplyPinnedLook(PinnedLookCallback callback);

    // Leaves the current source (its item list and the item's reference) and shows
    // 'source' instead; null only detaches.
    void AttachSource(CVideoSource* source);
    CVideoSource* GetSource() const { return m_source.Get(); }

    // The scene, and through it the owner when the scene has one.
    void BindOwnerFromSource(CVideoPlaceConfig* scene);
    void BindOwner();
    CCorvixMavrenDlg* GetOwnerWindow() const { return m_owner.load(); }
    // The owner's scene lock; null without an owner.
    CriticalSection* GetOwnerLock() const;

    // Preset transitions. The readers give the values shown at the last advance:
    // the effective value, or while its property animates the blend of the from
    // state and the effective value by the eased progress (the from value before
    // the start in step mode).
    float EaseTransitionProgress(float x) const;
    // Records 'now' (reference-clock time, 100 ns) and the eased progress for it.
    void AdvanceTransition(int64_t now);
    // Whether the preset change animates look values (brightness, contrast, hue,
    // saturation, alpha) or placement values (position, crop, rotations).
    bool AnimatesLook() const;
    bool AnimatesPlacement() const;
    // One frame of the composition thread at 'now', under the scene lock: the
    // preset animation and the show/hide effect move on. True when the item's
    // scene must hear of it; 'running' tells whether either still runs. A preset
    // animation ends with the frame that shows its end values.
    bool AnimateFrame(int64_t now, bool& running);
    int32_t GetAnimatedVisible();
    int32_t GetAnimatedBrightness();
    int32_t GetAnimatedContrast();
    int32_t GetAnimatedHue();
    int32_t GetAnimatedSaturation();
    int32_t GetAnimatedRotateX();
    int32_t GetAnimatedRotateY();
    void GetAnimatedCrop(float crop[4]);
    void GetAnimatedRect(float rect[4]);
    void InterpolateRect(float result[4], const float from[4], const float target[4]) const;

    // Geometry. Rectangles are {left, top, right, bottom} in scene space (the unit
    // square of the output picture); for a nested-scene source the stored position
    // is the nested canvas and the mapped form is the box its items cover.
    HRESULT UpdateTransform();
    void GetEffectiveRect(float rect[4]);
    // The placement for the scene's current preset.
    void GetPlacementInfo(ItemPlacementInfo& info);
    void SetEffectiveRectFromScene(const float rect[4]);
    void MapRectFromSceneSource(float rect[4], int32_t rotateX, int32_t rotateY);
    void UnmapRectFromSceneSource(float rect[4], int32_t rotateX, int32_t rotateY);
    void GetMirrorFlags(int32_t rotateX, int32_t rotateY, bool& horizontal, bool& vertical) const;
    // The source's size in pixels with the crop (mode 1: effective, 2: animated)
    // taken off and turned with the canvas; false when there is no picture left.
    bool GetNativeSize(float& width, float& height, int mode);
    bool GetNativeSizeInt(SIZE& size, int mode);
    // Output pixels the whole, uncropped picture would cover at the item's scale.
    SIZE GetFullPixelSize();
    // A rectangle of the nested scene's canvas to outer scene space through the
    // displayed rectangle, and back; other sources leave it alone.
    void MapRectOutOfNestedScene(float rect[4]);
    void MapRectIntoNestedScene(float rect[4]);
    // Around a change of the canvas turn or the rotations: the own and every
    // preset's position to their mapped forms, and back, so the visible box stays.
    void ToSceneSourceSpace();
    void FromSceneSourceSpace();
    // A crop in the picture's orientation to the screen's (turn, then mirror), and back.
    void RotateCropOut(float crop[4]);
    void RotateCropIn(float crop[4]);
    // A child shows a replacement picture in the item's place: it takes the item's
    // placement, look, transition state and the source settings that go with it.
    void CopyPlacementTo(CVideoItem& child);
    void SyncChildPlacements();
    SIZE GetMixerSize() const;

    ComPtr<CVideoSource> m_source;
    CVideoItemPresetList m_presets;  // creation order
    std::vector<ComPtr<CVideoItem>> m_children;  // replacement pictures shown in the item's place
    int32_t m_highlight = 0;        // 0 none, 1 hovered, 2 being moved
    int32_t m_selectedOutline = 0;  // 1 outlines the item as a highlight does
    int32_t m_expanded = 0;         // a group item's nested items show in the panel's list
    ComPtr<CVideoItemPreset> m_currentPreset;
    GUID m_cachedPresetId = GUID_NULL;
    CVideoItemPresetConfig m_fromState;  // values shown when a preset transition began
    float m_transitionProgress = 0;  // eased
    int64_t m_transitionNow = 0;     // clock at the last advance
    int64_t m_transitionStart = 0;
    int64_t m_transitionDuration = 0;  // below 1 counts as 1
    uint32_t m_transitionFlags = 0;    // kTransitionPresetValues | kTransitionVisible
    uint32_t m_transitionMode = 0;     // kTransitionEase or kTransitionStep
    std::string m_transitionEasing;    // curve name; empty or unknown: linear
    // Results of the last transform.
    float m_displayedRect[4] = {0, 0, 0, 0};    // drawn: transition, aspect fit, offset
    float m_targetRect[4] = {0, 0, 0, 0};       // effective position mapped
    float m_fittedTargetRect[4] = {0, 0, 0, 0};
    std::vector<std::array<float, 4>> m_letterboxBars;
    std::vector<float> m_quadVertices;  // x, y, z per corner, four corners per rectangle
    float m_rotationCentre[2] = {0, 0};
    int32_t m_holdsSourceUse = 0;
    // Above 0 while a dialog's attach slot or an automation object holds the item
    // locked; changed only with InterlockedIncrement and InterlockedDecrement.
    volatile LONG m_updateLock = 0;
    int32_t m_active = 0;
    int32_t m_prepared = 0;
    CString m_objectId;         // the item's render-engine object name
    CString m_overlayObjectId;  // the overlay object's
    CVideoPlaceConfig* m_scene = nullptr;  // no reference
    std::atomic<CCorvixMavrenDlg*> m_owner{nullptr};

    // ---- Overlays, panorama navigation and view queries ----
    // The browser object drawn over the item: "OverlayURL", or for a media file
    // with "ShowPosition" the local page showing the playback position. S_OK.
    HRESULT UpdateFileOverlay();
    // Sends "OverlayConfig" (or the playback position) to the overlay page: S_OK
    // when sent, 1 when it did not change, E_UNEXPECTED without an overlay page.
    HRESULT SetOverlayConfiguration();
    // Forgets the last configuration sent, so a reloaded page gets it again.
    void ClearOverlayState();
    // Creates or drops the navigator by "pan".
    HRESULT UpdatePanoramaNavigator();
    // The first shown view whose scene is the item's, directly or through a group
    // item; no reference taken.
    CCorvixMavrenView* FindPreviewView();
    // The primary view's scene holds the item, directly or through a group item.
    bool IsInPrimaryView();
    // 'scene' holds the item, directly or through one of its group items.
    bool IsShownByScene(CVideoPlaceConfig& scene) const;
    // The item is in a scene that carries no internal mark.
    bool InRegularScene() const;

    // ---- Source binding and placeholder pages ----
    // Drops the per-source state and the item's use of its source (the last user
    // disconnects it).
    void ReleaseSource();
    // Closes and drops everything the item made for its current source: the
    // overlay, children, mask item, effect items and scene object.
    void ResetSourceState();
    void Deactivate();
    // Marks the item active and prepared, and starts its source when it is shown
    // or is content that runs while hidden.
    void Activate();
    // Clears the prepared flag and brings the source up for showing: loaded or
    // reloaded, mipmaps, pinned look, volume and the overlay.
    HRESULT StartSource();
    // A prepared item that the preset (GUID_NULL: the item's own values) shows
    // starts its source just before the preset applies.
    void ActivateForPreset(const GUID& presetId);
    // The preset (its entry for the item, or the item's own values for GUID_NULL) shows the item.
    bool IsShownByPreset(const GUID& presetId);
    // A prepared item starts its source before a property request reaches it.
    void PrepareForPropertyCall();
    // Takes a use of the source (connecting it for the first user, or with
    // 'force'), then shows a placeholder child for a device without a picture,
    // and brings the mask item, navigator, overlay and transform up to date.
    HRESULT ReloadSource(bool force);
    // A replacement picture (a picture, GIF, movie or page file) as a new child;
    // E_INVALIDARG for other files, 0x80070002 for a missing drive path.
    HRESULT SetChildMediaFile(const wchar_t* path);
    // The program's own road to the content an item of its own shows, and loads it.
    HRESULT SetSourceMoniker(const wchar_t* path, uint32_t type);
    // Shows the program's own PNG resource 'resource' (the type follows what its
    // bytes are) and reloads; E_POINTER for none.
    HRESULT SetSourceResource(uint32_t resource, uint32_t type);
    // Shows another path and type: a device or scene file already shown in a scene
    // is shared; a source that others show too (or a device) is left to them for
    // a new copy; else the source changes in place. The same path and type: S_OK.
    // The type is refined from the path (CVideoSource::SetMoniker): the same path
    // and a type it refines to the source's own is the same.
    HRESULT SetSourceByMoniker(const wchar_t* path, uint32_t type);
    // Shows 'source' instead (reloaded while the item uses its source); the item's
    // scene refreshes, device graphs restart when either source is a device or
    // scene file, and the views showing the source repaint. E_POINTER for none.
    HRESULT ReplaceSource(CVideoSource* source);
    // The mask item follows "edgeeffectmask" while the item uses its source.
    HRESULT UpdateMaskItem();

    ComPtr<CPanoramaNavigate> m_panoramaNavigator;  // while "pan" is set
    ComPtr<CVideoItemCefOverlayCB> m_overlayCallback;
    CriticalSection m_overlayLock;  // guards the last overlay configuration
    CString m_lastOverlayConfig;
    // ---- Render-object XML: the texts and engine objects the item is drawn with ----
    // Under the owner's scene lock: rebuilds the texts (or the active child's) while
    // the item holds a use of its source, else empties them; then hands text A to
    // every render listener.
    HRESULT UpdateRenderObject();
    HRESULT BuildRenderObjectXml();
    // The per-frame path: pushes changed registers to the scene object and
    // rebuilds only when the registers baked into the main object changed (then 1).
    HRESULT UpdatePostProcessRegisters();
    void UpdateColorMatrices();
    // The own registers, the stored registers of the indexed passes, and the
    // post-processing register text.
    void BuildRegisterTexts();
    void RefreshLook();
    void SetHighlight(int32_t state);
    int32_t GetAnimatedAlpha();
    HRESULT AddRenderListener(IVideoItemDuplicationCB* listener);
    void RemoveRenderListener(IVideoItemDuplicationCB* listener);

    Matrix4 m_colorMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    CString m_objectXml;          // A: the main object (sizealign 1), bars and overlay
    CString m_objectXmlUnaligned; // B: the same with sizealign 0
    CString m_outlineXml;
    CString m_ownRegisters;
    CString m_postProcessRegisters;
    std::vector<ShaderEntry> m_shaderPasses;  // of the last build
    int32_t m_effectPassIndex = -1, m_panoramaPassIndex = -1, m_edgeEffectPassIndex = -1, m_maskPassIndex = -1;
    std::map<CString, ComPtr<CVideoItem>> m_effectAuxItems;  // by resource file
    ComPtr<IRenderEngineObject> m_sceneObject;  // runs all passes but the last
    CString m_lastSceneObjectXml;
    std::vector<ComPtr<IVideoItemDuplicationCB>> m_renderListeners;
    // The item's own enter/exit transition, driven by its scene.
    int32_t m_itemTransitionRunning = 0;
    float m_itemTransitionRegisters[2][4] = {};
    // Drawn by the render object; made and dropped by the source binding
    // (placeholder children, mask item) and the file overlay.
    int32_t m_activeChild = 0;  // 1-based into m_children; 0 none
    ComPtr<CVideoItem> m_maskItem;
    ComPtr<IRenderEngineObject> m_overlayObject;

    // --- Property interface: the item's entry and dispatcher.
    // The general entry: the source answers first, the item when the source does not
    // know the name. 'value' is read on a set and replaced by the answer on a get.
    // A refused value of the item's own names leaves its words in 'refusal' when given.
    HRESULT PropertyCall(const wchar_t* name, CString& value, int get, int level, CString* refusal = nullptr);
    // Tells the source's pages that a local property changed; without a value it
    // is read (source first, then the item) and the item id goes with it.
    HRESULT UpdateLocalProperty(const wchar_t* name, const wchar_t* value);
    // The border colour as the background of a Flash movie, children first;
    // S_FALSE (nothing sent) without a movie player.
    HRESULT SendBackgroundColorToFlash();
    // A set through the general entry; the value is copied, nothing is written back.
    HRESULT PropertySet(const wchar_t* name, const wchar_t* value, int level);
    // The item's own answer, with the change event of a set.
    HRESULT ItemPropertyCall(const wchar_t* name, CString& value, int get, int level, CString* refusal);
    // The item's names; kPropertyNotFound for a name it does not know.
    HRESULT DispatchItemProperty(const wchar_t* name, CString& value, int get, int level, CString* refusal);
    // Tells the pages subscribed to the item that a set of 'name' succeeded.
    void FirePropertyChange(const wchar_t* name, const CString& oldValue, const CString& newValue);
    // --- end of the property interface block

    // --- The item's own show/hide effect as a scene preset change starts it ----
    // It uses the item transition's running flag and registers: {start value,
    // second value, direction (+1 showing, -1 hiding), complement (1 - start
    // value)} and {two random values in [0, 1], 0, 0}; it starts at
    // m_effectStartTime (engine clock, 100 ns) and lasts the item's "transitiontime".
    int64_t m_effectStartTime = 0;
    int64_t m_effectEndTime = 0;  // engine clock; 0: the effect ends when its progress does
    // Runs the effect from 'startValue' (1 hiding, 0 showing) in 'direction' from
    // 'start' until 'end' (0: until the progress ends), with fresh random registers.
    void BeginShowHideEffect(float startValue, float direction, int64_t start, int64_t end);

    // ---- Set when the item is added ----
    // Fit the item to its source's native size at the first layout that knows it
    // (the transform stores the aspect-fitted rectangle once); user input in a view clears it.
    int32_t m_fitToNativeSize = 0;

private:
    void RemoveFileOverlay();
    void TakeSourceUse();
    void ShowDevicePlaceholder();
    void RepaintViewsShowingSource();
    // A game source's "replace" picture until the game is captured; the failure
    // to read its description.
    HRESULT ShowGamePlaceholder();
    // The "noscene" page while a scene source finds no scene.
    void ShowScenePlaceholder();
    // Active child and readiness after a placeholder: 'sourceShows' when the
    // source has its own picture.
    void FollowPlaceholder(bool sourceShows);
    HRESULT ShowFileOverlay();
    void ReleasePanoramaNavigator();

    int32_t AnimatedValue(int32_t flag, uint32_t transitionBit, int32_t& target, int32_t from);
    template <class T> T& PresetAware(int32_t flag, T CVideoItemPresetConfig::*inPreset, T CVideoItemPlace::*own);
};

// Unit-square operations on rectangles: mirror about the centre lines, and a
// quarter-turn by 90, 180 or 270 degrees (other angles, -90 included, change nothing).
// Rebuilds the render object of an item that holds a use of its source; the
// refresh ApplyPinnedLook runs on the items it changed.
void RefreshRenderObjectCallback(CVideoItem& item);

void FlipNormalizedRect(float rect[4], bool horizontal, bool vertical);
void RotateNormalizedRect(float rect[4], int32_t degrees);

// The views' aspect operations, for a picture of w x h shown in a dw x dh area;
// nothing changes unless all four are positive.
void AspectHeightFromWidth(float& x, float& y, float w, float h, float dw, float dh);
void AspectWidthFromHeight(float& x, float& y, float w, float h, float dw, float dh);
void AspectFitInside(float& x, float& y, float w, float h, float dw, float dh);
void AspectFitOutside(float& x, float& y, float w, float h, float dw, float dh);

// A new item with its own new source in 'place', which releases what it held.
HRESULT CreateVideoItem(ComPtr<CVideoItem>& place);

// True for the full names whose set can rebuild or restart the source; callers
// that hold an activation of the item let it go around such a set.
bool IsSourceRebuildingProperty(const wchar_t* name);

// The scene a group item shows; none for any other item.
CVideoPlaceConfig* NestedSceneOf(const CVideoItem& item);
