#include "mainwindow/SceneDocumentSources.h"

#include <combaseapi.h>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/MainDlgPropertiesScene.h"
#include "model/SourceGrantXml.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlacementXML.h"

namespace {

// A group whose scene is 'scene' or holds it at any depth: shown there, it
// would hold itself without end.
bool HoldsScene(const CVideoSource& group, const CVideoPlaceConfig& scene)
{
    return group.m_type == kSourceNestedScene && group.m_nestedScene &&
           CVideoPlacementXML::SceneHolds(*group.m_nestedScene.Get(), &scene);
}

// A movie, page or model without a size of its own takes the size of its first
// item once a second item shows it.
bool SizeFollowsItsItems(const CVideoSource& source)
{
    const bool sized = source.m_type == kSourceFlash || source.m_type == kSourceWebPage || source.m_type == kSourceModel3d;
    return sized && (source.m_browserSizeX < 1 || source.m_browserSizeY < 1);
}

} // namespace

// The persisted settings of a source as text, to tell whether two differ.
class CSceneDocumentSources::SettingsText {
public:
    SettingsText() : m_document(0, 0) { m_ready = SUCCEEDED(m_document.NewDocument()); }
    CString Of(CVideoSource& source)
    {
        if (!m_ready) return CString();
        CXMLSerializeContext element = m_document.Child(L"source");
        source.CVideoSourcePlace::Serialize(element);
        return element.GetXml();
    }

private:
    CXMLSerializeContext m_document;
    bool m_ready = false;
};

CSceneDocumentSources::CSceneDocumentSources(CVideoPlacementXML& scenes, CVideoPlaceConfig& scene)
    : m_settings(std::make_unique<SettingsText>())
{
    CVideoPlaceConfigList userScenes;
    scenes.ForEachScene([&](const SceneKey& key, CVideoPlaceConfig& each) {
        for (const ComPtr<CVideoItem>& item : each.m_items)
            if (CVideoSource* source = item->GetSource()) {
                m_known.Add(*source);
                m_running.insert(source);
            }
        if (&each != &scene && (key.IsUser() || key.IsKeyed())) userScenes.emplace_back(&each);
        return true;
    });
    CVideoPlaceConfigList shown = CVideoPlacementXML::WalkSceneTree(userScenes);
    shown.insert(shown.end(), userScenes.begin(), userScenes.end());
    for (const ComPtr<CVideoPlaceConfig>& each : shown)
        for (const ComPtr<CVideoItem>& item : each->m_items)
            if (const CVideoSource* source = item->GetSource()) m_userShows.insert(source);
    CVideoPlaceConfigList replaced = CVideoPlacementXML::WalkSceneTree({ComPtr<CVideoPlaceConfig>(&scene)});
    replaced.emplace_front(&scene);
    for (const ComPtr<CVideoPlaceConfig>& each : replaced)
        for (const ComPtr<CVideoItem>& item : each->m_items)
            if (const CVideoSource* source = item->GetSource()) m_sceneShows.insert(source);
}

CSceneDocumentSources::~CSceneDocumentSources() = default;

void CSceneDocumentSources::Match(CVideoPlaceConfig& scene)
{
    // The ids the document gave, and the source the first item of each shows now.
    std::map<GUID, ComPtr<CVideoSource>, GuidLess> shownById;
    CVideoPlacementXML::WalkSceneTree({ComPtr<CVideoPlaceConfig>(&scene)}, [&](CVideoPlaceConfig& each) {
        for (const ComPtr<CVideoItem>& item : CVideoItemList(each.m_items)) {
            CVideoSource* source = item->GetSource();
            if (!source || m_running.count(source)) continue;  // an item of a running group
            const GUID documentId = source->m_id;
            const auto named = shownById.find(documentId);
            if (named != shownById.end()) {
                if (!HoldsScene(*named->second, each)) {
                    item->AttachSource(named->second.Get());
                    continue;
                }
                CoCreateGuid(&source->m_id);
                CString id;
                FormatGuid(id, source->m_id);
                LogPrintf(L"A scene document's item lies inside the group it shows; it shows a source of its own, %s", id);
            }
            CVideoSource* running = MatchRunning(*source, each);
            shownById.emplace(documentId, running ? running : source);
        }
    });
}

CVideoSource* CSceneDocumentSources::MatchRunning(CVideoSource& source, const CVideoPlaceConfig& scene)
{
    m_known.TakeIdOfSamePath(source);
    CVideoSource* running = m_known.Find(source.m_id);
    if (running == &source) return nullptr;
    if (running && MayBecome(source, *running, scene)) return Become(source, *running);
    if (running) CoCreateGuid(&source.m_id);
    m_known.Add(source);
    return nullptr;
}

// A match of another device, or of another kind of source, is no match; nor
// is a group for an item inside it. A source the user shows outside the scene
// stays as the user has it: a document that gives it another address or size
// (or a second item, which sizes a page by its first, where the scene did not
// show it already) gets a source of its own.
bool CSceneDocumentSources::MayBecome(const CVideoSource& source, const CVideoSource& running,
                                      const CVideoPlaceConfig& scene) const
{
    const CString kind = source.GetSourceKind();
    if (kind != running.GetSourceKind()) return false;
    if (!kind.IsEmpty()) return source.m_type == running.m_type && source.m_item.CompareNoCase(running.m_item) == 0;
    if (HoldsScene(running, scene)) return false;
    if (!m_userShows.count(&running)) return true;
    if (source.m_type != running.m_type || source.m_item != running.m_item) return false;
    const bool sameSize = source.m_browserSizeX == running.m_browserSizeX && source.m_browserSizeY == running.m_browserSizeY;
    // An item in the place of one the scene showed it by adds none.
    return sameSize && (!SizeFollowsItsItems(running) || m_sceneShows.count(&running));
}

// The running source takes the new settings and the new items. When the
// document could bring no grant, the running source keeps its own only while
// it goes on showing the content the grant was given to, with the
// configuration it has, and keeps the script that runs in its page: such a
// caller sets none in a page not its own. A source in use whose settings
// changed is refreshed after the exchange.
CVideoSource* CSceneDocumentSources::Become(CVideoSource& source, CVideoSource& running)
{
    if (CCallerSourceXml::LeavesOutGrants()) {
        if (source.GetGrantIdentity() == running.GetGrantIdentity()) source.m_dllGrant = running.m_dllGrant;
        if (!running.MayChangePathAt(source.m_item, source.m_type, CCallerSourceXml::CallerLevel()))
            source.m_item = running.m_item;
        source.m_fullAccessPath = running.m_fullAccessPath;
        source.m_fullAccessType = running.m_fullAccessType;
        source.NotePathStoredBelowFullAccess();
        source.m_browserJs = running.m_browserJs;
        source.m_fullAccessScript = running.m_fullAccessScript;
    }
    if (running.m_useCount > 0 && m_settings->Of(running) != m_settings->Of(source)) m_refreshed.emplace_back(&running);
    const bool moved = running.m_item != source.m_item || running.m_type != source.m_type;
    static_cast<CVideoSourcePlace&>(running) = static_cast<const CVideoSourcePlace&>(source);
    // A new address takes the type that belongs to it, as the address road and the next start give it.
    if (moved) running.SetMoniker(running.m_item, running.m_type);
    running.UpdateDllGrantFlag();
    // Every scene that shows the running source, inside groups too, keeps its new settings.
    if (running.m_owner) running.m_owner->NoteShowChange(ShowChange::OfSource(&running));
    for (CVideoItem* item : std::vector<CVideoItem*>(source.m_itemList)) item->AttachSource(&running);
    return &running;
}
