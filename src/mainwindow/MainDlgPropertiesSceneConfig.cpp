// The scene group's documents: the whole presentation ("sceneconfig") and one
// scene ("sceneconfig:"), read and replaced. Replacing a scene keeps the items
// and sources that go on showing the same thing, so what runs keeps running.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "core/XMLSerializeContext.h"
#include "core/XmlLoadFailure.h"
#include "mainwindow/MainDlgPropertiesScene.h"
#include "mainwindow/SceneDocumentSources.h"
#include "model/SourceGrantXml.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

using Row = MainDlgPropertyRow;

void ResetEveryViewsFrameStats(CCorvixMavrenDlg& dlg)
{
    for (int view = 0; view < int(dlg.m_views.size()); ++view) dlg.ResetViewFrameStats(view, 0);
}

// Documents served below the grant level leave the plug-in grants out, and
// documents such a caller applies bring none in.
HRESULT GetPresentation(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    ResetEveryViewsFrameStats(dlg);
    dlg.SyncDeviceSettings();
    CXMLSerializeContext context(0, int(dlg.m_presentationFormat));
    context.NewTextDocument();
    LeaveOutDllGrants(context, request.level);
    if (const CString kept = ScenesBlackListKeeps(dlg, dlg.m_plugins.blacklistGet); !kept.IsEmpty())
        context.GetOptions()[CVideoPlaceConfig::kLeftOutScenesOption] = kept;
    RETURN_IF_FAILED(dlg.BuildPresentationDocument(context));
    value = context.GetDocumentXml();
    return S_OK;
}

HRESULT SetPresentation(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    RETURN_HR_IF(E_ACCESSDENIED, !CCorvixMavrenDlg::MayReadPresentation(value, request.level));
    // A new show would replace every scene, the ones the black list keeps too.
    if (!ScenesBlackListKeeps(dlg, dlg.m_plugins.blacklistPut).IsEmpty()) {
        if (request.refusal)
            *request.refusal = L"the black list keeps a scene of the show: write the other scenes one by one";
        return E_ACCESSDENIED;
    }
    const CCallerSourceXml callerXml(request.level);
    return dlg.LoadPresentation(value);
}

// "sceneconfig:" and "sceneconfign:" give the scene, "sceneconfigstats:" its
// frame counts with it.
HRESULT GetSceneDocument(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    ComPtr<CVideoPlaceConfig> scene;
    RETURN_IF_FAILED(LookUpScene(dlg, wcschr(request.name, L':') + 1, scene));
    const bool stats = StartsWithText(request.name, L"sceneconfigstats:");
    for (int index = 0; index < int(dlg.m_views.size()); ++index)
        if (dlg.m_views[size_t(index)] && dlg.m_views[size_t(index)]->ShowsScene(scene.Get()))
            dlg.ResetViewFrameStats(index, stats ? 1 : 0);
    CXMLSerializeContext context(0, 0);
    context.NewTextDocument();
    LeaveOutDllGrants(context, request.level);
    if (stats) {
        {
            ScopedLock lock(dlg.m_videoThread.m_sceneLock);
            scene->m_framesRendered = dlg.m_videoThread.m_framesRendered;
            scene->m_framesPresented = dlg.m_videoThread.m_framesPresented;
        }
        context.GetOptions()[L"stats"] = L"1";
    }
    CXMLSerializeContext placement = context.Child(L"placement");
    RETURN_HR_IF(E_FAIL, !placement.ExchangeObject(*scene));
    value = context.GetDocumentXml();
    return S_OK;
}

// A new item that is not loaded gives its place to a loaded old item of the same
// source, which takes the new placement: the running item goes on where the
// document puts it. The new item goes to 'holding' in its stead.
void KeepLoadedItems(CVideoPlaceConfig& scene, CVideoPlaceConfig& holding)
{
    std::multimap<CVideoSource*, CVideoItemList::iterator> loaded;
    for (auto old = holding.m_items.begin(); old != holding.m_items.end(); ++old)
        if ((*old)->m_holdsSourceUse && (*old)->GetSource()) loaded.emplace((*old)->GetSource(), old);
    for (ComPtr<CVideoItem>& slot : scene.m_items) {
        if (slot->m_holdsSourceUse) continue;
        const auto match = loaded.find(slot->GetSource());
        if (match == loaded.end()) continue;
        ComPtr<CVideoItem>& oldSlot = *match->second;
        loaded.erase(match);
        CVideoItem& item = *slot;
        CVideoItem& old = *oldSlot;
        std::swap(static_cast<CVideoItemPlace&>(old), static_cast<CVideoItemPlace&>(item));
        std::swap(old.m_runtimeFlag, item.m_runtimeFlag);  // each item's own
        std::swap(old.m_presets, item.m_presets);
        slot.Swap(oldSlot);
        old.BindOwnerFromSource(&scene);
        item.BindOwnerFromSource(&holding);
        old.UpdateTransform();
    }
}

// Items the document gave the id of an item elsewhere in the show, or of an
// item before them in the scene, take new ids as "scenevalidate:" gives them:
// else the next start renews whichever of the two it meets second, maybe the
// other scene's. The items that leave ('holding', with its groups) give way.
HRESULT RenewItemIdsShownElsewhere(CVideoPlacementXML& scenes, CVideoPlaceConfig& scene, CVideoPlaceConfig& holding)
{
    CVideoPlaceConfigList own = CVideoPlacementXML::WalkSceneTree({ComPtr<CVideoPlaceConfig>(&scene)});
    own.emplace_front(&scene);
    const CVideoPlaceConfigList leaving = CVideoPlacementXML::WalkSceneTree({ComPtr<CVideoPlaceConfig>(&holding)});
    const auto listed = [](const CVideoPlaceConfigList& list, const CVideoPlaceConfig& wanted) {
        return std::any_of(list.begin(), list.end(), [&](const ComPtr<CVideoPlaceConfig>& each) { return each.Get() == &wanted; });
    };
    GuidSet seen;
    scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& other) {
        if (!listed(own, other) && !listed(leaving, other))
            for (const ComPtr<CVideoItem>& item : other.m_items) seen.insert(item->m_id);
        return true;
    });
    for (const ComPtr<CVideoPlaceConfig>& each : own) RETURN_IF_FAILED(RenewRepeatedItemIds(*each, seen));
    return S_OK;
}

// The scenes of the groups the document brought are listed with the group
// scenes, as those of groups made any other way, so that every walk of the
// scenes (a removal by id among them) finds their items; the scenes of groups
// that left are no longer listed unless another scene still shows them.
void ListGroupScenes(CVideoPlacementXML& scenes, const CVideoPlaceConfig& scene, const CVideoPlaceConfig& holding)
{
    for (const ComPtr<CVideoItem>& old : holding.m_items) scenes.RemoveNestedScenesOf(*old);
    for (const ComPtr<CVideoItem>& item : scene.m_items) scenes.AddNestedScenesOf(*item);
}

// Why a text that was to replace a scene holds none: the parser's words, or its
// root element and the line it starts on.
CString NoSceneDocumentWords(const CXMLSerializeContext& document, const wchar_t* text, bool parsed)
{
    if (!parsed) return document.LoadFailure();
    const CString root = RootElementName(document.GetDocument());
    if (root.IsEmpty()) return L"the document has no root element <placement>";
    CString words = FormatString(L"its root element is <%s>, a scene's is <placement>", root.GetString());
    const long line = RootElementLine(text, false);
    if (line > 0) words.AppendFormat(L" (line %ld)", line);
    return words;
}

// Whether the value asks only for the scene to be refreshed as it is: nothing
// but blanks (pages write an empty value for that).
bool AsksOnlyForRefresh(const CString& value)
{
    CString text(value);
    return text.Trim().IsEmpty();
}

// Replaces the scene's content with the document's "placement". A text that
// does not parse, or has no "placement", is refused and changes nothing; an
// empty value refreshes the scene as it is.
HRESULT SetSceneDocument(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    ResetEveryViewsFrameStats(dlg);
    SceneKey key;
    RETURN_IF_FAILED(dlg.ParseCallerSceneId(wcschr(request.name, L':') + 1, key));
    CXMLSerializeContext document(1, 0);
    const bool refreshOnly = AsksOnlyForRefresh(value);
    const bool parsed = !refreshOnly && document.Load(value, false);
    CXMLSerializeContext placement = parsed ? document.Child(L"placement") : document;
    // A text that is no scene changes nothing, and says why: the caller's
    // document would otherwise be lost while it hears that it was taken.
    if (!refreshOnly && !placement.GetNode())
        return RefuseValue(request, L"the text is not a scene: " + NoSceneDocumentWords(document, value, parsed));
    ComPtr<CVideoPlaceConfig> scene;
    if (FAILED(dlg.m_scenes.GetScene(scene, key, true)) || !scene) {
        const CString words = dlg.NoSceneWords(key);
        return RefuseValue(request, key.IsUser() ? FormatString(L"%s, and makes new ones only below scene %d",
                                                                words.GetString(),
                                                                int(CVideoPlacementXML::kMaxCreatedScenes))
                                                 : words);
    }

    HRESULT renewed = S_OK;
    if (parsed && placement.GetNode()) {
        RETURN_IF_FAILED(dlg.m_scenes.CheckGroupNesting(
            scene.Get(), CVideoPlacementXML::GroupNestingOfElement(placement.GetNode())));
        // The views' selected items, by id: the items themselves may change.
        std::vector<std::pair<CCorvixMavrenView*, GUID>> selected;
        for (const ComPtr<CCorvixMavrenView>& view : dlg.m_views) {
            if (!view || view->m_currentScene != scene) continue;
            if (!view->m_selection.empty()) selected.emplace_back(view.Get(), view->m_selection.front()->m_id);
            view->m_selection.clear();
        }
        CSceneDocumentSources sources(dlg.m_scenes, *scene);

        ComPtr<CVideoPlaceConfig> holding;
        RETURN_IF_FAILED(dlg.m_scenes.CreateScene(holding));
        holding->m_holding = true;  // the window's own: its items are in no regular scene
        {
            // From the items' move on: the composition thread never draws the scene half made.
            ScopedLock lock(dlg.m_videoThread.m_sceneLock);
            holding->m_items.swap(scene->m_items);
            for (const ComPtr<CVideoItem>& item : holding->m_items) item->BindOwnerFromSource(holding.Get());
            holding->m_id = scene->m_id;
            const CCallerSourceXml callerXml(request.level);
            placement.ExchangeObject(*scene);
            sources.Match(*scene);
            KeepLoadedItems(*scene, *holding);
            for (const ComPtr<CCorvixMavrenView>& view : dlg.m_views)
                if (view && view->m_created && view->m_currentScene == holding) view->m_video.SetCurrentScene(scene.Get());
            scene->NotifySceneChanged();
            if (!IsEqualGUID(scene->m_id, holding->m_id)) dlg.m_scenes.OnSceneIdChanged(key, holding.Get(), scene.Get());
        }
        renewed = RenewItemIdsShownElsewhere(dlg.m_scenes, *scene, *holding);
        for (const ComPtr<CVideoSource>& source : sources.Refreshed()) source->SetProperty(L"refresh", L"", 255);
        for (const auto& [view, itemId] : selected) HighlightItemInView(view, itemId);
        ListGroupScenes(dlg.m_scenes, *scene, *holding);
        holding->RemoveAllItems();
    }

    dlg.m_scenes.UpdateSceneSourceNames(scene.Get());
    for (const ComPtr<CCorvixMavrenView>& view : dlg.m_views)
        if (view) view->m_props.UpdateSceneButtons();
    dlg.SyncPreloadedSources();
    dlg.ResetSceneObjects(scene.Get());
    for (unsigned index = 0; index < dlg.m_views.size(); ++index)
        if (dlg.m_views[index] && dlg.m_views[index]->ShowsScene(scene.Get()))
            dlg.LoadScene(index, request.sceneChange == 1 ? 1 : 0, nullptr, 1);
    dlg.BuildPresentationXml();
    const HRESULT saved = dlg.SaveSettings();
    return FAILED(renewed) ? renewed : saved;
}

const Row kSceneConfigRows[] = {
    {L"sceneconfig", &GetPresentation, &SetPresentation},
    {L"sceneconfig:", &GetSceneDocument, &SetSceneDocument},
    {L"sceneconfign:", &GetSceneDocument, &SetSceneDocument},
    {L"sceneconfigstats:", &GetSceneDocument, nullptr},
};

} // namespace

std::span<const MainDlgPropertyRow> SceneConfigPropertyRows() { return kSceneConfigRows; }
