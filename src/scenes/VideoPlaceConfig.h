// One scene of the presentation: its record (the "placement" element with its
// items and presets) and the run-time scene that holds, shows and renders them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/RenderEngine.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"
#include "platform/Unknown.h"
#include "scenes/ScenePreset.h"

class CCorvixGameSourceXML_src;
class CCorvixMavrenDlg;
class CVideoItem;
class CXMLSerializeContext;
class CKRXMLParser2;

using CVideoItemList = std::list<ComPtr<CVideoItem>>;
class CVideoPlaceConfig;

// The type an add passes when its text is item XML: the source comes out of the XML.
constexpr uint32_t kAddItemXml = 0;

// What a caller asks of a new item.
struct ItemAddParams {
    CString eventType;              // handed back as the first text of "AppOnItemAdded"
    const GUID* itemId = nullptr;   // none: a new id
    const float* rect = nullptr;    // left, top, right, bottom; none: the next default placement
    int32_t insertPosition = 0;     // counted from the end: 0 appends, n before the last n items
    int32_t showConfiguration = 0;  // the source opens its settings when its plug-in asks to
    int32_t fitToNativeSize = 0;
    int32_t shareSource = 0;        // show an existing source of the same id instead of a copy
    int32_t placeItemXml = 0;       // item XML: apply the given or default rectangle too

    // What a command of the control surface creates before its modifiers: the
    // whole command as its event text, front-most, the source's settings
    // offered, fitted to its native size, a source of its own.
    static ItemAddParams ForCommand(const wchar_t* command)
    {
        ItemAddParams params;
        params.eventType = command;
        params.insertPosition = -1;
        params.showConfiguration = 1;
        params.fitToNativeSize = 1;
        return params;
    }
};

// Unit-square rectangles {left, top, right, bottom} mapped into a frame and back;
// a frame without width or height leaves 'out' alone.
void UnitRectToRect(float out[4], const float unit[4], const float frame[4]);
void RectToUnitRect(float out[4], const float rect[4], const float frame[4]);
// The frame in which 'unit' lands exactly on 'target'; the unit square when
// either has no width or height.
void FrameForUnitRect(float out[4], const float target[4], const float unit[4]);

// Told after every change of a scene's items, order, grouping, presets or links;
// a group source listens to its nested scene. Called under the main window's
// scene lock and the scene's own lock.
struct ISceneEvents {
    virtual HRESULT OnSceneChanged(CVideoPlaceConfig* scene) = 0;

protected:
    ~ISceneEvents() = default;
};

class CVideoPlaceConfig : public IUnknown, public CUnknown {
public:
    CVideoPlaceConfig();  // a fresh id, the default preset current, no items
    ~CVideoPlaceConfig() override;
    CORVIX_DECLARE_IUNKNOWN

    // True when the items and the presets were exchanged. An item whose element
    // cannot be read is left out of the scene (with a log line), so that one bad
    // item costs neither the items after it nor the rest of the presentation.
    virtual bool Serialize(CXMLSerializeContext& context);
    // A save option naming scene ids (joined by ','): those scenes are written
    // as an empty element, what the black list keeps left out of the document.
    static constexpr wchar_t kLeftOutScenesOption[] = L"leftoutscenes";

    // A new scene in 'place', which releases what it held.
    static HRESULT CreateInstance(ComPtr<CVideoPlaceConfig>& place);

    // Sets the owner and binds every item to it.
    void BindOwner(CCorvixMavrenDlg* owner);
    CCorvixMavrenDlg* GetOwnerWindow() const { return m_owner; }

    // The box the items cover (each item's effective position, mapped); the unit
    // rectangle and false for a scene without items.
    bool GetItemsBounds(float bounds[4]) const;

    GUID m_id = GUID_NULL;
    GUID m_presetId = GUID_NULL;  // GUID_NULL: the default preset
    int32_t m_presetTransitionTime = 0;  // ms; 0 or less changes at once
    CString m_presetTransitionCurve;
    CString m_transitionId;
    int32_t m_transitionTime = 0;
    CString m_name;
    int32_t m_defaultPosition = 0;
    int64_t m_framesRendered = 0;
    int64_t m_framesPresented = 0;
    CVideoItemList m_items;  // drawing order
    CScenePresetList m_presets;

    CCorvixMavrenDlg* m_owner = nullptr;
    bool m_holding = false;
    // The empty scene a view shows when it has none to show ("none", or after a
    // reset); nothing can be added to it, as nothing would keep what was added.
    bool m_blank = false;
    // The internal mark: a scene the main window made for its own use (the
    // holding scene, a blank one). Items cannot be added to it.
    bool IsInternal() const { return m_holding || m_blank; }
    bool AcceptsItems() const { return !IsInternal(); }
    CriticalSection m_lock;  // guards the scene's listener list

    // --- The run-time scene ---------------------------------------------------
    // Engine object names: "scene-%s", "scene-obj-%s", "scene-objdup-%s" with the id.
    CString GetRenderId() const;
    CString GetObjectRenderId() const;
    CString GetObjectDupRenderId() const;

    // The scene object while shown, the two scene-objects objects while active.
    void UpdateRenderObjects();
    void CreateRenderObjects();
    // The texts of the three objects, built into m_objectTexts.
    void BuildSceneObjectsXml();
    // Every item's render-object XML (the size-aligned form), in drawing order.
    void GetItemsRenderXml(CString& xml);

    // A JPEG of the scene, Base64, rendered by the engine at the given size.
    HRESULT CreateThumbnail(CString& thumbnail, int width, int height);
    // The stored thumbnail; an inactive scene renders one only when it has none.
    void GetThumbnail(CString& thumbnail);
    // 0 always renders; 1 only when "scenethumbnailenable" is on (else S_FALSE).
    HRESULT RefreshThumbnail(int onlyWhenEnabled);

    // The scene changed: the stored show is told (NoteShowChanged), and render
    // objects, listeners and the views that show the scene catch up.
    void NotifySceneChanged();
    // Only the picture catches up (render objects, listeners, views): for what
    // the show does not store (a frame of an animation), or a change already
    // told where it happened (a source's, a group's scene).
    void RedrawScene();
    // Tells the owner that the scene's part of the stored show changed.
    void NoteShowChanged() const;
    // The scene's element in the stored show as it was last made, shared with
    // the texts made from it; none: made anew with the next text
    // (MainDlgPresentationText.cpp).
    std::shared_ptr<const std::wstring> m_storedText;
    // The element is made again before the next text: a change touched the scene.
    bool m_storedTextDue = false;
    // The whole show's check has still to make the element again and compare it.
    bool m_storedTextToCheck = false;
    // What the element last took to make, in performance counter ticks: a
    // slice of the window's work begins no scene it has no time left for.
    LONGLONG m_storedTextCost = 0;
    // Whether the scene showed a group when its element was made: one that
    // showed none is touched only by its own changes and its own items'
    // sources (a group added since is a change of the scene itself).
    bool m_storedTextShowsGroups = true;
    HRESULT AddListener(ISceneEvents* listener);
    void RemoveListener(ISceneEvents* listener);
    // Starts or stops the item's source by the scene's activation.
    void UpdateItemActivation(CVideoItem* item);

    bool FindItemByGuid(ComPtr<CVideoItem>& item, const GUID& id, bool searchGroups);
    bool FindItemById(ComPtr<CVideoItem>& item, const wchar_t* id, bool searchGroups);
    // The group item of this scene whose nested scene holds 'item'; 1 when found.
    int FindSceneSourceItem(ComPtr<CVideoItem>& groupItem, const CVideoItem* item);
    // Every item leaves for the holding scene; no event, no view refresh.
    void RemoveAllItems();
    HRESULT RestartAllItems();
    // The item takes its source again when it holds a use of it; a group's items
    // likewise, at every depth.
    static void ReloadItemSource(CVideoItem& item);
    // The holding scene of the owner's scene list; null without an owner.
    CVideoPlaceConfig* GetHoldingScene() const;

    // --- Presets (index 0 is the default; n the n-th entry of the list) --------
    HRESULT AddPreset(GUID* id = nullptr);
    HRESULT RemovePreset(const GUID& id);
    HRESULT RemovePresetByIndex(int index);
    HRESULT CopyPresetByIndex(int target, int source);
    HRESULT CopyPresetByGuid(const GUID& target, const GUID& source);
    int GetPresetCount() const { return int(m_presets.size()) + 1; }
    int GetCurrentPresetIndex() const;
    HRESULT GetPresetGuids(std::vector<GUID>& ids) const;
    // Makes the preset current, animated on the engine clock while the primary
    // view shows the scene. S_FALSE when it is current already.
    HRESULT ApplyPreset(const GUID& id);
    HRESULT SelectPreset(int index);

    // --- Adding items (SceneItemAdd.cpp) ----------------------------------------
    // Creates an item for a path (or item XML for type 0), names, places and
    // connects it, lets it share a source already shown, inserts it and announces
    // it. E_FAIL on the holding or a blank scene, E_POINTER without a path, E_INVALIDARG for
    // an item id already in use, E_FAIL for item XML without an "item".
    HRESULT AddItem(const ItemAddParams& params, const wchar_t* path, const wchar_t* name, uint32_t type,
                    ComPtr<CVideoItem>* added = nullptr);
    // Item XML ("<item .../><item .../>") or a list of paths, one a line; the
    // requested id goes to the first item only. The last add's result.
    HRESULT AddItemsFromConfiguration(const wchar_t* text, const wchar_t* eventType, const GUID* itemId, int32_t share);
    HRESULT PasteItems(const wchar_t* eventType, const GUID* itemId, int32_t share);
    // A screen-capture item for a "screen" element; the name starts as "Screen".
    HRESULT AddScreenItem(const ItemAddParams& params, CString& screenXml, ComPtr<CVideoItem>* added);
    HRESULT AddScreenRegionItem(const ItemAddParams& params, HWND window, const RECT& region, int32_t wclient,
                                const wchar_t* desktop, ComPtr<CVideoItem>* added);
    // A game-capture item for a hooked process's window (SceneItemAddWindow.cpp).
    // 'settings' (XML, or none) may give "imagename", "desc", "replace",
    // "skypeprofile", "searchrelated", "relatedparent" and "gsrenderfix"; the
    // source path is the record as "src" with them. 'trackActive' becomes the
    // source's "GameCapTrackActive". S_OK and nothing added while "enablegs" is off.
    HRESULT AddWindowSourceItem(const ItemAddParams& params, const CCorvixGameSourceXML_src& game, int32_t trackActive,
                                const wchar_t* settings, ComPtr<CVideoItem>* added = nullptr);
    // 'text', or "text (n)" with the first n that no source of any scene is named.
    void MakeUniqueSourceName(CString& name, const wchar_t* text) const;

    // --- Grouping, ordering and removing (SceneItemGrouping.cpp, SceneItemRemoval.cpp)
    HRESULT ResolveItemsToGroup(ComPtr<CVideoItem>& group, CVideoItemList& items, const wchar_t* ids, bool intoExisting);
    HRESULT CanGroupItems(const wchar_t* ids, bool intoExisting);
    HRESULT GroupItems(const ItemAddParams& params, const wchar_t* ids, bool intoExisting, ComPtr<CVideoItem>& group);
    // S_OK, or kAllItemsOfGroup when the list names every item of the group.
    HRESULT ResolveGroup(ComPtr<CVideoItem>& group, CVideoItemList& items, const wchar_t* ids, bool all);
    HRESULT CanUngroupItems(const wchar_t* ids, bool all);
    // The group checks per mode, as the property dispatcher names them.
    HRESULT CanGroupItemsMode0(const wchar_t* ids) { return CanGroupItems(ids, false); }
    HRESULT CanGroupItemsMode1(const wchar_t* ids) { return CanGroupItems(ids, true); }
    HRESULT CanUngroupItemsMode0(const wchar_t* ids) { return CanUngroupItems(ids, false); }
    HRESULT CanUngroupItemsMode1(const wchar_t* ids) { return CanUngroupItems(ids, true); }
    HRESULT UngroupItems(const ItemAddParams& params, const wchar_t* ids, bool all, ComPtr<CVideoItem>& group);
    HRESULT FindGroupContainingItems(ComPtr<CVideoItem>& group, const wchar_t* ids);
    HRESULT MoveItemIntoGroup(CVideoItem* group, CVideoItem* item);
    HRESULT MoveItemOutOfGroup(CVideoItem* group, CVideoItem* item);
    // Each item's z-order number becomes its position in the list.
    void RenumberItems();
    // The listed items take their place in the list's order; the others leave
    // the scene ('changed' is then set).
    HRESULT ReorderItems(const wchar_t* ids, int32_t& changed);
    // Takes every entry of the item out of the list and sends it to the holding
    // scene, pausing its media when it was the last one shown; pages that follow
    // the item hear "itemremovedfromscene".
    void RemoveItem(CVideoItem* item);
    void RemoveItemAndRefresh(CVideoItem* item);
    // Before a removal the user asked for: the automation's current item is the
    // item while "AppOnItemRemoved" tells of it ("%s,srcid:%s"), then none.
    void AnnounceItemRemoval(CVideoItem& item) const;
    static constexpr HRESULT kAllItemsOfGroup = 0x00040103;

private:
    // Whether a save's kLeftOutScenesOption names this scene.
    bool LeftOutOf(const CXMLSerializeContext& context) const;
    // The owner's scene lock, which the composition thread draws under; null without an owner.
    CriticalSection* GetSceneLock() const;
    // Shows the source of an item already in some scene instead of the new item's
    // own, where the two are the same source.
    void ShareExistingSource(CVideoItem& item, bool share);
    // Registers a device or external source with the owner's shared objects.
    void RegisterSharedObject(CVideoItem& item);
    void InsertItem(const ComPtr<CVideoItem>& item, int position);
    // Item XML whose groups, put into this scene, would lie deeper in one another
    // than a saved show holds is refused before any item is added.
    HRESULT CheckGroupNestingOfDocument(const CKRXMLParser2& document);
    // Items inside a group of item XML take new ids, as the group itself does,
    // and their sources keep apart from the sources of the show under ids of
    // their own (a device joins the source of its device), so that the next
    // start finds each where the live show has it.
    void RenewIdsInsideGroup(CVideoItem& group);
    void SelectInViews(CVideoItem* item);

public:
    // --- end of adding, grouping and removing ------------------------------------

    // A replay output's picture (SceneReplayItems.cpp): the replay runs while the
    // item's source is visible in the primary view and pauses while it is not.
    // Items of other sources, and replays the outputs do not know, stay as they are.
    void UpdateReplayItem(CVideoItem& item);
    // A media source of the item that the primary view no longer shows pauses
    // with its sync group.
    void PauseHiddenMedia(CVideoItem& item);
    // A shown scene's media play on to their end: the sync group of the item's
    // source, when it has one, gets its completion value (1000).
    static void FinishItemMedia(CVideoItem& item);
    // The media of the item's source go back to their stored position and run
    // state; a group's items likewise, at every depth. The second form: every item.
    static void RestoreItemSyncPosition(CVideoItem& item);
    void RestoreAllSyncPositions();
    // The media of the item's source start when it says "StartOnLoad" and shows in
    // the primary view, else pause; without "RememberPosition" they start from the
    // beginning. A replay picture that starts turns its replay on. A group's items
    // likewise, at every depth. The second form: every item.
    static void ApplyStartOnLoad(CVideoItem& item);
    void ApplyStartOnLoadAll();

    CString m_thumbnail;  // Base64 JPEG; empty until made
    int32_t m_activationCount = 0;
    int32_t m_showCount = 0;
    ComPtr<IRenderEngineObject> m_sceneObject;         // while shown
    ComPtr<IRenderEngineObject> m_sceneObjectsObject;  // while active
    ComPtr<IRenderEngineObject> m_sceneObjectsDupObject;
    // The objects' texts, rebuilt at every change of the scene and kept while it
    // is active so that their storage serves each rebuild. Under the scene lock.
    struct ObjectTexts {
        CString items;    // every item's text joined
        CString header;   // the scene object's parameter lines
        BStr scene, objects, dup;
    } m_objectTexts;
    std::vector<ISceneEvents*> m_listeners;

private:
    // The views of the owner that show this scene.
    std::vector<class CCorvixMavrenView*> ViewsShowingScene() const;
    bool IsShownInPrimaryView() const;
    GUID GuidOfPresetIndex(int index) const;
    bool HasPreset(const GUID& id) const;
    void RefreshPanelLayouts() const;
    void RefreshPresetButtons() const;
    void SchedulePresetAnimation(int64_t now);
};

using CVideoPlaceConfigList = std::list<ComPtr<CVideoPlaceConfig>>;

// The scene's items: one new item per "item" element when loading (see Serialize).
bool ExchangeSceneItemList(CVideoItemList& items, CXMLSerializeContext& context, const wchar_t* name);
