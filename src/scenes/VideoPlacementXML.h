// The scene list of the main window: the user scenes (the presentation's), the
// keyed scenes named by an id text, the scenes nested in group sources and the
// holding scene that items go to when they leave their scene. Its persisted part
// is the presentation document's root record.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "model/VideoPlaceGlobal.h"
#include "platform/String.h"
#include "scenes/VideoPlaceConfig.h"

class CCorvixMavrenDlg;
class CVideoItem;
class CXMLSerializeContext;
struct IXMLDOMNode;

// Names a scene: index >= 0 a user scene by position, -1 none (and a nested
// scene), -2 a keyed scene by its id text.
struct SceneKey {
    SceneKey() = default;
    SceneKey(int32_t sceneIndex, const CString& sceneId) : index(sceneIndex), id(sceneId) {}
    // An index below -1 is taken as none.
    static SceneKey FromIndex(int32_t sceneIndex) { return SceneKey(sceneIndex < -1 ? -1 : sceneIndex, CString()); }
    static SceneKey FromId(const CString& sceneId) { return SceneKey(kKeyed, sceneId); }

    bool IsUser() const { return index >= 0; }
    bool IsKeyed() const { return index < -1; }
    // "user", "internal" or "none".
    const wchar_t* TypeWord() const;
    // What events write: "%d" of the index, "i%s" with the id for a keyed scene.
    CString ToText() const;
    // The reverse: "i" followed by an id is a keyed scene, else a decimal index of
    // -1 or more (an empty text is 0); false for none and for an index below -1.
    static bool FromText(const wchar_t* text, SceneKey& key);
    // Two keys are the same when both index and id text are.
    friend bool operator==(const SceneKey& a, const SceneKey& b) { return a.index == b.index && a.id == b.id; }

    static constexpr int32_t kNone = -1;
    static constexpr int32_t kKeyed = -2;
    int32_t index = kNone;
    CString id;
};

class CVideoPlacementXML {
public:
    explicit CVideoPlacementXML(CCorvixMavrenDlg* owner = nullptr) : m_owner(owner) {}
    virtual ~CVideoPlacementXML();
    CVideoPlacementXML(const CVideoPlacementXML&) = delete;
    CVideoPlacementXML& operator=(const CVideoPlacementXML&) = delete;

    // The "configuration" element: "cur", every "placement", "global", every
    // "scriptproperty". True when the scenes and the script properties were exchanged.
    virtual bool Serialize(CXMLSerializeContext& context);
    // What the element holds beside the scenes: "global" and every "scriptproperty".
    bool SerializeShowValues(CXMLSerializeContext& context);

    // Scenes created on demand through GetScene stop here; a presentation that
    // holds more loads them all.
    static constexpr int32_t kMaxCreatedScenes = 1000;

    // The scene a key names (none for -1); with 'create', missing user scenes up to
    // the index or a missing keyed scene are made.
    HRESULT GetScene(ComPtr<CVideoPlaceConfig>& scene, const SceneKey& key, bool create);
    HRESULT GetSceneById(ComPtr<CVideoPlaceConfig>& scene, const wchar_t* id, bool create);
    // A scene GUID in braces, "i" and a key, or a number.
    HRESULT ParseSceneId(SceneKey& key, const wchar_t* id);
    // Whether a caller's text has one of those forms at all, a number whole
    // (blanks around it aside): ParseSceneId reads any other text ("abc", "2abc",
    // a scene's name) as the number it begins with, or 0.
    static bool IsSceneIdText(const wchar_t* id);
    // The collection slot of a key (null for -1 and missing keys); never creates.
    HRESULT FindScene(ComPtr<CVideoPlaceConfig>** slot, const SceneKey& key);
    // A new scene of no collection, bound to the main window; no event.
    HRESULT CreateScene(ComPtr<CVideoPlaceConfig>& scene);
    // The same, marked blank: a scene outside the presentation that takes no new items.
    HRESULT CreateBlankScene(ComPtr<CVideoPlaceConfig>& scene);
    // Appends scenes named "Scene %d" until there are 'count' user scenes.
    HRESULT EnsureSceneCount(int32_t count);
    // Empties every scene and lets go of it; raises no event.
    void RemoveAllScenes();
    // Takes the item out of whatever scene holds it and re-homes it to the holding scene.
    void RemoveItem(CVideoItem* item);
    void AddNestedScene(CVideoPlaceConfig* scene);
    void RemoveNestedScene(CVideoPlaceConfig* scene);
    // Lists the scene of a group item and, at any depth, those of the groups inside it.
    void AddNestedScenesOf(CVideoItem& group);
    // Unlists the scene of a group item that left its scene, and those of the groups
    // inside it, unless a user or keyed scene still shows them.
    void RemoveNestedScenesOf(CVideoItem& group);

    // Visits the scenes of 'roots', then, at any depth, the scenes of the groups in
    // the scenes visited, each scene once. A scene's groups are looked at after its
    // visit, so a visit may change which sources its items show. Answers the groups'
    // scenes, outer before inner; every scene is held while the walk lasts.
    using SceneTreeVisitor = std::function<void(CVideoPlaceConfig& scene)>;
    static CVideoPlaceConfigList WalkSceneTree(const CVideoPlaceConfigList& roots, const SceneTreeVisitor& visit = nullptr);
    // True when 'scene' is 'container' or lies in one of its groups, at any depth.
    static bool SceneHolds(CVideoPlaceConfig& container, const CVideoPlaceConfig* scene);
    // Whether the item is in the show: its scene lists it and is a user or keyed
    // scene, or lies in a group of one at any depth (whatever the list of group
    // scenes says).
    bool HoldsItem(const CVideoItem& item) const;

    // Groups lie at most this many in one another: a saved show holds each group
    // two elements below the one before, and the items of the innermost group
    // with their own elements must stay within the element depth the document
    // reader takes (256), or the next start cannot read the show.
    static constexpr int kMaxGroupNesting = 125;
    // How many groups lie in one another inside the item (0 for an item that is
    // no group), inside the deepest of the items, and inside the deepest "item"
    // child of a document's element as a load would make them.
    static int GroupNestingOf(const CVideoItem& item);
    static int GroupNestingOfItems(const CVideoItemList& items);
    static int GroupNestingOfElement(IXMLDOMNode* element);
    // How many groups the scene lies in: 0 for a user or keyed scene and for a
    // scene that no scene shows.
    int GroupLevelOf(const CVideoPlaceConfig* scene) const;
    // S_OK when 'nesting' groups in one another can go into the scene; else
    // E_INVALIDARG, with the words of why as the window's refusal and in the log.
    HRESULT CheckGroupNesting(const CVideoPlaceConfig* scene, int nesting);

    // True for keyed and nested ids, and for user ids within "scenemaxcount".
    bool IsSceneIdWithinLimit(const wchar_t* id);
    // "Scene: %s" with the scene's name (nothing after the colon for none).
    static void FormatSceneSourceName(CString& name, const CVideoPlaceConfig* scene);
    void GetSceneSourceName(CString& name, const wchar_t* id);
    // Scene-by-id sources of the given scene take its (new) name.
    HRESULT UpdateSceneSourceNames(CVideoPlaceConfig* scene);
    // Points every scene-by-id source at the scene its path names.
    void ResolveSceneLinks();
    HRESULT RefreshSceneLinks();

    // "OnSceneAdd" / "OnSceneDelete" and "OnSceneIdChange" to pages and automation clients.
    HRESULT RaiseSceneAddDelete(const SceneKey& key, CVideoPlaceConfig* scene, bool add);
    HRESULT RaiseSceneIdChange(const SceneKey& key, const GUID& oldId, const GUID& newId);
    HRESULT OnSceneIdChanged(const SceneKey& key, CVideoPlaceConfig* oldScene, CVideoPlaceConfig* newScene);

    // Every scene but the holding scene: user scenes in order, keyed scenes in key
    // order, nested scenes in order. Each is held while it is visited; a false
    // answer ends the walk.
    using SceneVisitor = std::function<bool(const SceneKey& key, CVideoPlaceConfig& scene)>;
    void ForEachScene(const SceneVisitor& visit) const;

    // Clears the sources-list selection of the views that show any of the scenes.
    void ClearViewSelections(const std::vector<CVideoPlaceConfig*>& scenes) const;
    // The scene limit, "scenemaxcount"; below 1 no limit.
    int32_t SceneLimit() const;

    CVideoPlaceConfigList m_scenes;  // the user scenes
    CVideoPlaceGlobal m_global;
    int32_t m_currentScene = 0;
    CGlobalScriptPropertyMap m_scriptProperties;
    CCorvixMavrenDlg* m_owner;

    ComPtr<CVideoPlaceConfig> m_holdingScene;  // made by the main window at start-up
    CVideoPlaceConfigList m_nestedScenes;      // each scene at most once
    std::map<CString, ComPtr<CVideoPlaceConfig>> m_keyedScenes;  // ordinal key order
};

bool ExchangeSceneList(CVideoPlaceConfigList& scenes, CXMLSerializeContext& context, const wchar_t* name);
