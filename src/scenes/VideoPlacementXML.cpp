#include "scenes/VideoPlacementXML.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <set>

#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/RecordCollections.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"
#include "mainwindow/CorvixMavrenView.h"

namespace {

// A scene source took its scene's new name: the show's text of every item of it changed.
void NoteSourceRenamed(const CVideoPlaceConfig& container, const CVideoSource& source)
{
    if (container.m_owner) container.m_owner->NoteShowChange({&container, &source, false});
}

// No scene has the GUID an id text names.
constexpr HRESULT kSceneGuidNotFound = HRESULT(0x80040230L);

// A scene-by-id source is in use while items hold a use of it; in use, it shows
// the scene its connection activated.
bool IsSourceInUse(const CVideoSource& source) { return source.m_useCount > 0; }
CVideoPlaceConfig* SceneShownBySource(const CVideoSource& source) { return source.m_sceneActivator.GetScene(); }

void AddOnce(std::vector<CVideoPlaceConfig*>& scenes, CVideoPlaceConfig* scene)
{
    if (std::find(scenes.begin(), scenes.end(), scene) == scenes.end()) scenes.push_back(scene);
}

} // namespace

const wchar_t* SceneKey::TypeWord() const
{
    if (IsUser()) return L"user";
    return IsKeyed() ? L"internal" : L"none";
}

CString SceneKey::ToText() const
{
    return IsKeyed() ? FormatString(L"i%s", id) : FormatString(L"%d", index);
}

bool SceneKey::FromText(const wchar_t* text, SceneKey& key)
{
    if (!text) return false;
    if (text[0] == L'i') {
        key = FromId(CString(text + 1));
        return true;
    }
    const int32_t index = int32_t(wcstol(text, nullptr, 10));
    if (index < kNone) return false;
    key = SceneKey(index, CString());
    return true;
}

CVideoPlacementXML::~CVideoPlacementXML()
{
    RemoveAllScenes();
}

bool CVideoPlacementXML::Serialize(CXMLSerializeContext& context)
{
    const bool loading = context.IsLoading();
    context.ExchangeField(L"cur", m_currentScene, 0);
    bool result = ExchangeSceneList(m_scenes, context, L"placement");
    result = SerializeShowValues(context) && result;
    if (loading)
        for (const ComPtr<CVideoPlaceConfig>& scene : m_scenes) scene->BindOwner(m_owner);
    return result;
}

bool CVideoPlacementXML::SerializeShowValues(CXMLSerializeContext& context)
{
    CXMLSerializeContext global = context.Child(L"global");
    if (!global.HasNode() || !m_global.Serialize(global)) m_global = CVideoPlaceGlobal();
    return ExchangeScriptPropertyMap(m_scriptProperties, context, L"scriptproperty");
}

void CVideoPlacementXML::ForEachScene(const SceneVisitor& visit) const
{
    // A snapshot: a visit may change the collections.
    std::vector<std::pair<SceneKey, ComPtr<CVideoPlaceConfig>>> scenes;
    int32_t index = 0;
    for (const ComPtr<CVideoPlaceConfig>& scene : m_scenes) scenes.emplace_back(SceneKey(index++, CString()), scene);
    for (const auto& [id, scene] : m_keyedScenes) scenes.emplace_back(SceneKey::FromId(id), scene);
    for (const ComPtr<CVideoPlaceConfig>& scene : m_nestedScenes) scenes.emplace_back(SceneKey(), scene);
    for (const auto& [key, scene] : scenes)
        if (scene && !visit(key, *scene)) return;
}

HRESULT CVideoPlacementXML::ParseSceneId(SceneKey& key, const wchar_t* id)
{
    if (!id) return E_INVALIDARG;
    GUID guid = GUID_NULL;
    if (FAILED(IIDFromString(id, &guid))) {
        if (id[0] == L'i') {
            key = SceneKey::FromId(id + 1);
            return S_OK;
        }
        const int index = _wtoi(id);
        if (index < -1) return E_INVALIDARG;
        key = SceneKey(index, CString());
        return S_OK;
    }
    bool found = false;
    ForEachScene([&](const SceneKey& sceneKey, CVideoPlaceConfig& scene) {
        if (!IsEqualGUID(scene.m_id, guid)) return true;
        key = sceneKey;
        found = true;
        return false;
    });
    return found ? S_OK : kSceneGuidNotFound;
}

bool CVideoPlacementXML::IsSceneIdText(const wchar_t* id)
{
    if (!id) return false;
    GUID guid = GUID_NULL;
    if (id[0] == L'i' || SUCCEEDED(IIDFromString(id, &guid))) return true;
    // A whole number, blanks around it allowed: "2abc" and "1.5" name no scene.
    wchar_t* end = nullptr;
    errno = 0;
    const long long number = wcstoll(id, &end, 10);
    if (end == id || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return false;
    while (iswspace(*end)) ++end;
    return *end == 0;
}

HRESULT CVideoPlacementXML::FindScene(ComPtr<CVideoPlaceConfig>** slot, const SceneKey& key)
{
    if (!slot) return E_POINTER;
    *slot = nullptr;
    if (key.IsUser()) {
        if (size_t(key.index) >= m_scenes.size()) return E_INVALIDARG;
        *slot = &*std::next(m_scenes.begin(), key.index);
    } else if (key.IsKeyed()) {
        const auto found = m_keyedScenes.find(key.id);
        if (found != m_keyedScenes.end()) *slot = &found->second;
    }
    return S_OK;
}

HRESULT CVideoPlacementXML::CreateScene(ComPtr<CVideoPlaceConfig>& scene)
{
    const HRESULT hr = CVideoPlaceConfig::CreateInstance(scene);
    if (FAILED(hr)) return hr;
    scene->BindOwner(m_owner);
    return S_OK;
}

HRESULT CVideoPlacementXML::CreateBlankScene(ComPtr<CVideoPlaceConfig>& scene)
{
    const HRESULT hr = CreateScene(scene);
    if (FAILED(hr)) return hr;
    scene->m_blank = true;
    return S_OK;
}

HRESULT CVideoPlacementXML::GetScene(ComPtr<CVideoPlaceConfig>& scene, const SceneKey& key, bool create)
{
    scene.Reset();
    if (key.IsUser()) {
        if (create) {
            // A caller's index must not make an unbounded number of scenes.
            if (size_t(key.index) >= m_scenes.size() && key.index >= kMaxCreatedScenes) return E_INVALIDARG;
            const HRESULT hr = EnsureSceneCount(key.index + 1);
            if (FAILED(hr)) return hr;
        }
        if (size_t(key.index) >= m_scenes.size()) return E_INVALIDARG;
        scene = *std::next(m_scenes.begin(), key.index);
        return S_OK;
    }
    // Key -1 names no scene: none is made for it, as it would be in no list.
    if (!key.IsKeyed()) return S_OK;
    const auto found = m_keyedScenes.find(key.id);
    if (found != m_keyedScenes.end()) {
        scene = found->second;
    } else if (create) {
        const HRESULT hr = CreateScene(scene);
        if (FAILED(hr)) return hr;
        m_keyedScenes.emplace(key.id, scene);
        RaiseSceneAddDelete(key, scene.Get(), true);
    }
    return scene ? S_OK : E_INVALIDARG;
}

HRESULT CVideoPlacementXML::GetSceneById(ComPtr<CVideoPlaceConfig>& scene, const wchar_t* id, bool create)
{
    SceneKey key;
    const HRESULT hr = ParseSceneId(key, id);
    if (FAILED(hr)) return hr;
    return GetScene(scene, key, create);
}

HRESULT CVideoPlacementXML::EnsureSceneCount(int32_t count)
{
    while (int64_t(m_scenes.size()) < int64_t(count)) {
        ComPtr<CVideoPlaceConfig> scene;
        const HRESULT hr = CreateScene(scene);
        if (FAILED(hr)) return hr;
        const int32_t index = int32_t(m_scenes.size());
        scene->m_name.Format(L"Scene %d", index + 1);
        m_scenes.push_back(scene);
        RaiseSceneAddDelete(SceneKey(index, CString()), scene.Get(), true);
    }
    return S_OK;
}

void CVideoPlacementXML::RemoveAllScenes()
{
    const auto emptyList = [](CVideoPlaceConfigList& list) {
        while (!list.empty()) {
            const ComPtr<CVideoPlaceConfig> scene = std::move(list.front());
            list.pop_front();
            scene->RemoveAllItems();
        }
    };
    emptyList(m_scenes);
    while (!m_keyedScenes.empty()) {
        const ComPtr<CVideoPlaceConfig> scene = std::move(m_keyedScenes.begin()->second);
        m_keyedScenes.erase(m_keyedScenes.begin());
        scene->RemoveAllItems();
    }
    emptyList(m_nestedScenes);
}

void CVideoPlacementXML::RemoveItem(CVideoItem* item)
{
    if (!item) return;
    const ComPtr<CVideoItem> held(item);
    ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        if (item->m_scene != &scene) return true;
        scene.RemoveItem(item);
        ClearViewSelections({&scene});
        // The shared device graphs that the item's source kept running may be due to go.
        if (m_owner) m_owner->StartSourceGraph(nullptr);
        return true;
    });
    item->Deactivate();
    item->BindOwnerFromSource(m_holdingScene.Get());
}

void CVideoPlacementXML::AddNestedScene(CVideoPlaceConfig* scene)
{
    if (!scene) return;
    const bool listed = std::any_of(m_nestedScenes.begin(), m_nestedScenes.end(),
                                    [scene](const ComPtr<CVideoPlaceConfig>& entry) { return entry.Get() == scene; });
    if (!listed) m_nestedScenes.emplace_back(scene);
}

void CVideoPlacementXML::RemoveNestedScene(CVideoPlaceConfig* scene)
{
    m_nestedScenes.remove_if([scene](const ComPtr<CVideoPlaceConfig>& entry) { return entry.Get() == scene; });
}

CVideoPlaceConfigList CVideoPlacementXML::WalkSceneTree(const CVideoPlaceConfigList& roots, const SceneTreeVisitor& visit)
{
    std::vector<ComPtr<CVideoPlaceConfig>> pending;
    std::set<const CVideoPlaceConfig*> seen;
    for (const ComPtr<CVideoPlaceConfig>& root : roots)
        if (root && seen.insert(root.Get()).second) pending.push_back(root);
    CVideoPlaceConfigList nested;
    for (size_t index = 0; index < pending.size(); ++index) {
        const ComPtr<CVideoPlaceConfig> scene = pending[index];
        if (visit) visit(*scene);
        for (const ComPtr<CVideoItem>& item : scene->m_items) {
            CVideoPlaceConfig* inner = NestedSceneOf(*item);
            if (!inner || !seen.insert(inner).second) continue;
            pending.emplace_back(inner);
            nested.emplace_back(inner);
        }
    }
    return nested;
}

bool CVideoPlacementXML::SceneHolds(CVideoPlaceConfig& container, const CVideoPlaceConfig* scene)
{
    if (&container == scene) return true;
    const CVideoPlaceConfigList inner = WalkSceneTree({ComPtr<CVideoPlaceConfig>(&container)});
    return std::any_of(inner.begin(), inner.end(), [scene](const ComPtr<CVideoPlaceConfig>& s) { return s.Get() == scene; });
}

bool CVideoPlacementXML::HoldsItem(const CVideoItem& item) const
{
    const CVideoPlaceConfig* scene = item.m_scene;
    if (!scene || scene->m_holding) return false;
    const auto isItem = [&item](const ComPtr<CVideoItem>& listed) { return listed.Get() == &item; };
    if (std::none_of(scene->m_items.begin(), scene->m_items.end(), isItem)) return false;
    const auto isScene = [scene](const ComPtr<CVideoPlaceConfig>& s) { return s.Get() == scene; };
    CVideoPlaceConfigList shown(m_scenes);
    for (const auto& [id, keyed] : m_keyedScenes) shown.push_back(keyed);
    if (std::any_of(shown.begin(), shown.end(), isScene)) return true;
    const CVideoPlaceConfigList groups = WalkSceneTree(shown);
    return std::any_of(groups.begin(), groups.end(), isScene);
}

void CVideoPlacementXML::AddNestedScenesOf(CVideoItem& group)
{
    CVideoPlaceConfig* nested = NestedSceneOf(group);
    if (!nested) return;
    AddNestedScene(nested);
    for (const ComPtr<CVideoPlaceConfig>& inner : WalkSceneTree({ComPtr<CVideoPlaceConfig>(nested)}))
        AddNestedScene(inner.Get());
}

void CVideoPlacementXML::RemoveNestedScenesOf(CVideoItem& group)
{
    CVideoPlaceConfig* nested = NestedSceneOf(group);
    if (!nested) return;
    CVideoPlaceConfigList gone = WalkSceneTree({ComPtr<CVideoPlaceConfig>(nested)});
    gone.emplace_front(nested);
    CVideoPlaceConfigList shown(m_scenes);
    for (const auto& [id, scene] : m_keyedScenes) shown.push_back(scene);
    const CVideoPlaceConfigList live = WalkSceneTree(shown);
    for (const ComPtr<CVideoPlaceConfig>& scene : gone) {
        const bool stays =
            std::any_of(live.begin(), live.end(), [&](const ComPtr<CVideoPlaceConfig>& s) { return s.Get() == scene.Get(); });
        if (!stays) RemoveNestedScene(scene.Get());
    }
}

int32_t CVideoPlacementXML::SceneLimit() const
{
    return m_owner ? m_owner->m_sceneMaxCount : 0;
}

bool CVideoPlacementXML::IsSceneIdWithinLimit(const wchar_t* id)
{
    SceneKey key;
    ParseSceneId(key, id);  // a failed parse leaves the key at none
    const int32_t limit = SceneLimit();
    return key.index < 0 || limit < 1 || key.index < limit;
}

void CVideoPlacementXML::FormatSceneSourceName(CString& name, const CVideoPlaceConfig* scene)
{
    name.Format(L"Scene: %s", scene ? scene->m_name : CString());
}

void CVideoPlacementXML::GetSceneSourceName(CString& name, const wchar_t* id)
{
    ComPtr<CVideoPlaceConfig> scene;
    GetSceneById(scene, id, false);
    FormatSceneSourceName(name, scene.Get());
}

void CVideoPlacementXML::ClearViewSelections(const std::vector<CVideoPlaceConfig*>& scenes) const
{
    if (!m_owner) return;
    for (const auto& view : m_owner->m_views)
        if (view && std::any_of(scenes.begin(), scenes.end(), [&](CVideoPlaceConfig* s) { return view->ShowsScene(s); }))
            view->m_video.RefreshSourcesListUnselected();
}

void CVideoPlacementXML::ResolveSceneLinks()
{
    std::vector<CVideoPlaceConfig*> changed, renamed;
    std::vector<ComPtr<CVideoPlaceConfig>> held;  // the marked scenes live until the end
    const int32_t limit = SceneLimit();
    ForEachScene([&](const SceneKey&, CVideoPlaceConfig& container) {
        for (const ComPtr<CVideoItem>& item : CVideoItemList(container.m_items)) {
            CVideoSource* source = item->GetSource();
            if (!source || source->m_type != kSourceSceneById) continue;
            ComPtr<CVideoPlaceConfig> linked;
            SceneKey key;
            if (SUCCEEDED(ParseSceneId(key, source->m_item))) {
                if (key.IsUser() && size_t(key.index) < m_scenes.size()) linked = *std::next(m_scenes.begin(), key.index);
                else if (key.IsKeyed()) {
                    const auto found = m_keyedScenes.find(key.id);
                    if (found != m_keyedScenes.end()) linked = found->second;
                }
                if (key.IsUser() && limit > 0 && key.index >= limit) linked.Reset();
            }
            if (!IsSourceInUse(*source)) {
                CString name;
                FormatSceneSourceName(name, linked.Get());
                if (source->CVideoSourcePlace::m_name != name) {
                    source->CVideoSourcePlace::m_name = name;
                    NoteSourceRenamed(container, *source);
                    AddOnce(renamed, &container);
                    held.emplace_back(&container);
                }
            } else if (SceneShownBySource(*source) != linked.Get()) {
                const ComPtr<CVideoSource> reloaded(source);
                reloaded->ReloadItems();
                AddOnce(changed, &container);
                AddOnce(renamed, &container);
                held.emplace_back(&container);
            }
        }
        return true;
    });
    for (CVideoPlaceConfig* scene : changed) scene->NotifySceneChanged();
    ClearViewSelections(renamed);
    if (!renamed.empty() && m_owner) m_owner->SyncSceneSelection();
}

HRESULT CVideoPlacementXML::RefreshSceneLinks()
{
    ResolveSceneLinks();
    return S_OK;
}

HRESULT CVideoPlacementXML::UpdateSceneSourceNames(CVideoPlaceConfig* scene)
{
    CString name;
    FormatSceneSourceName(name, scene);
    std::vector<CVideoPlaceConfig*> marked;
    std::vector<ComPtr<CVideoPlaceConfig>> held;
    ForEachScene([&](const SceneKey&, CVideoPlaceConfig& container) {
        for (const ComPtr<CVideoItem>& item : CVideoItemList(container.m_items)) {
            CVideoSource* source = item->GetSource();
            if (!source || source->m_type != kSourceSceneById) continue;
            CVideoPlaceConfig* shown = SceneShownBySource(*source);
            ComPtr<CVideoPlaceConfig> named;
            if (!IsSourceInUse(*source)) {
                GetSceneById(named, source->m_item, false);
                shown = named.Get();
            }
            if (shown != scene || source->CVideoSourcePlace::m_name == name) continue;
            source->CVideoSourcePlace::m_name = name;
            NoteSourceRenamed(container, *source);
            AddOnce(marked, &container);
            held.emplace_back(&container);
        }
        return true;
    });
    ClearViewSelections(marked);
    if (!marked.empty() && m_owner) m_owner->SyncSceneSelection();
    return S_OK;
}

HRESULT CVideoPlacementXML::RaiseSceneAddDelete(const SceneKey& key, CVideoPlaceConfig* scene, bool add)
{
    if (add) ResolveSceneLinks();
    if (!scene) return E_FAIL;
    CString id;
    FormatGuid(id, scene->m_id);
    const CString parameters = FormatString(L"type:%s&sceneid:%s&scene:%s", key.TypeWord(), id, key.ToText());
    if (m_owner) m_owner->m_appEvents.FireAppOnEvent(add ? L"OnSceneAdd" : L"OnSceneDelete", L"event", parameters);
    return S_OK;
}

HRESULT CVideoPlacementXML::RaiseSceneIdChange(const SceneKey& key, const GUID& oldId, const GUID& newId)
{
    ResolveSceneLinks();
    CString oldText, newText;
    FormatGuid(oldText, oldId);
    FormatGuid(newText, newId);
    const CString parameters = FormatString(L"type:%s&sceneid_old:%s&sceneid_new:%s&scene:%s", key.TypeWord(), oldText,
                                            newText, key.ToText());
    if (m_owner) m_owner->m_appEvents.FireAppOnEvent(L"OnSceneIdChange", L"event", parameters);
    return S_OK;
}

HRESULT CVideoPlacementXML::OnSceneIdChanged(const SceneKey& key, CVideoPlaceConfig* oldScene, CVideoPlaceConfig* newScene)
{
    if (oldScene && newScene) return RaiseSceneIdChange(key, oldScene->m_id, newScene->m_id);
    ResolveSceneLinks();
    return E_FAIL;
}

bool ExchangeSceneList(CVideoPlaceConfigList& scenes, CXMLSerializeContext& context, const wchar_t* name)
{
    // A scene not read whole (an item or preset of it) does not stop the scenes
    // after it: they load, and the list answers that it is not whole.
    bool whole = true;
    const bool exchanged = ExchangeSharedRecordList(
        scenes, context, name, [](ComPtr<CVideoPlaceConfig>& scene) { return CVideoPlaceConfig::CreateInstance(scene); },
        [&whole](CXMLSerializeContext& child, CVideoPlaceConfig& scene) {
            if (!scene.Serialize(child)) whole = false;
            return true;
        });
    return exchanged && whole;
}
