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
#include "mainwindow/SourceMatcher.h"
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
    LeaveOutDllGrants(context, request.level);
    RETURN_IF_FAILED(dlg.BuildPresentationDocument(context));
    value = context.GetDocumentXml();
    return S_OK;
}

HRESULT SetPresentation(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    RETURN_HR_IF(E_ACCESSDENIED, !CCorvixMavrenDlg::MayReadPresentation(value, request.level));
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
    RETURN_IF_FAILED(context.NewDocument());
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

// The persisted settings of a source as text, to tell whether two differ.
class SettingsText {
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

// The distinct sources of the items, in the items' order.
std::vector<ComPtr<CVideoSource>> SourcesOfItems(const CVideoItemList& items)
{
    std::vector<ComPtr<CVideoSource>> sources;
    for (const ComPtr<CVideoItem>& item : items)
        if (CVideoSource* source = item->GetSource())
            if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.emplace_back(source);
    return sources;
}

// New items that name one source id show one source.
void ShareSourcesOfOneId(const CVideoItemList& items)
{
    CSourceMatcher named;
    for (const ComPtr<CVideoItem>& item : items) {
        CVideoSource* source = item->GetSource();
        if (!source) continue;
        CVideoSource* first = named.Find(source->m_id);
        if (!first) named.Add(*source);
        else if (first != source) item->AttachSource(first);
    }
}

// A new source becomes the running source that shows the same: the same id,
// and for a device or external source the same device. A match of another
// device, or of another kind of source, is no match: the new source gets an id
// of its own. The running source takes the new settings and the new items. When
// the document could bring no grant, the running source keeps its own only
// while it goes on showing the content the grant was given to, with the
// configuration it has, and keeps the script that runs in its page: such a
// caller sets none in a page not its own.
// Answers the running source when it stays, with 'refresh' set when it is in
// use and its settings changed.
CVideoSource* MatchRunningSource(CSourceMatcher& running, CVideoSource& source, SettingsText& settings, bool& refresh)
{
    refresh = false;
    const CString kind = source.GetSourceKind();
    running.TakeIdOfSamePath(source);
    CVideoSource* existing = running.Find(source.m_id);
    if (existing == &source) return nullptr;
    if (existing) {
        const bool otherDevice = !kind.IsEmpty() && (source.m_type != existing->m_type ||
                                                     source.m_item.CompareNoCase(existing->m_item) != 0);
        if (otherDevice || kind != existing->GetSourceKind()) existing = nullptr;
    }
    if (!existing) {
        if (running.Find(source.m_id)) CoCreateGuid(&source.m_id);
        running.Add(source);
        return nullptr;
    }
    if (CCallerSourceXml::LeavesOutGrants()) {
        if (source.GetGrantIdentity() == existing->GetGrantIdentity()) source.m_dllGrant = existing->m_dllGrant;
        if (!existing->MayChangePathAt(source.m_item, source.m_type, CCallerSourceXml::CallerLevel()))
            source.m_item = existing->m_item;
        source.m_fullAccessPath = existing->m_fullAccessPath;
        source.m_fullAccessType = existing->m_fullAccessType;
        source.NotePathStoredBelowFullAccess();
        source.m_browserJs = existing->m_browserJs;
        source.m_fullAccessScript = existing->m_fullAccessScript;
    }
    refresh = existing->m_useCount > 0 && settings.Of(*existing) != settings.Of(source);
    static_cast<CVideoSourcePlace&>(*existing) = static_cast<const CVideoSourcePlace&>(source);
    existing->UpdateDllGrantFlag();
    for (CVideoItem* item : std::vector<CVideoItem*>(source.m_itemList)) item->AttachSource(existing);
    return existing;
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

// The items of the scene, then those of its groups at any depth.
CVideoItemList ItemsWithThoseOfItsGroups(CVideoPlaceConfig& scene)
{
    CVideoItemList items(scene.m_items);
    for (const ComPtr<CVideoPlaceConfig>& inner : CVideoPlacementXML::WalkSceneTree({ComPtr<CVideoPlaceConfig>(&scene)}))
        items.insert(items.end(), inner->m_items.begin(), inner->m_items.end());
    return items;
}

// New items of one source id share one source, and each new source becomes the
// running source that shows the same; those whose settings changed while in
// use are noted in 'refreshed'.
void MatchNewSources(const CVideoItemList& items, CSourceMatcher& running, SettingsText& settings,
                     std::vector<ComPtr<CVideoSource>>& refreshed)
{
    ShareSourcesOfOneId(items);
    for (const ComPtr<CVideoSource>& source : SourcesOfItems(items)) {
        bool refresh = false;
        CVideoSource* kept = MatchRunningSource(running, *source, settings, refresh);
        if (kept && refresh) refreshed.emplace_back(kept);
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

// Replaces the scene's content with the document's "placement". A document
// that does not parse, or has no "placement", is refused and changes nothing.
HRESULT SetSceneDocument(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    ResetEveryViewsFrameStats(dlg);
    SceneKey key;
    RETURN_IF_FAILED(dlg.ParseCallerSceneId(wcschr(request.name, L':') + 1, key));
    CXMLSerializeContext document(1, 0);
    const bool parsed = document.Load(value, false);
    CXMLSerializeContext placement = parsed ? document.Child(L"placement") : document;
    // A text that is no scene changes nothing, and says why.
    if (!placement.GetNode())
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
        CSourceMatcher running;
        dlg.m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& each) {
            for (const ComPtr<CVideoItem>& item : each.m_items)
                if (CVideoSource* source = item->GetSource()) running.Add(*source);
            return true;
        });

        ComPtr<CVideoPlaceConfig> holding;
        RETURN_IF_FAILED(dlg.m_scenes.CreateScene(holding));
        holding->m_holding = true;  // the window's own: its items are in no regular scene
        std::vector<ComPtr<CVideoSource>> refreshed;
        {
            // From the items' move on: the composition thread never draws the scene half made.
            ScopedLock lock(dlg.m_videoThread.m_sceneLock);
            holding->m_items.swap(scene->m_items);
            for (const ComPtr<CVideoItem>& item : holding->m_items) item->BindOwnerFromSource(holding.Get());
            holding->m_id = scene->m_id;
            const CCallerSourceXml callerXml(request.level);
            placement.ExchangeObject(*scene);
            SettingsText settings;
            MatchNewSources(scene->m_items, running, settings, refreshed);
            // Then the sources inside the groups that stay: a group that became a
            // running group shows the running group's items.
            MatchNewSources(ItemsWithThoseOfItsGroups(*scene), running, settings, refreshed);
            KeepLoadedItems(*scene, *holding);
            for (const ComPtr<CCorvixMavrenView>& view : dlg.m_views)
                if (view && view->m_created && view->m_currentScene == holding) view->m_video.SetCurrentScene(scene.Get());
            scene->NotifySceneChanged();
            if (!IsEqualGUID(scene->m_id, holding->m_id)) dlg.m_scenes.OnSceneIdChanged(key, holding.Get(), scene.Get());
        }
        renewed = RenewItemIdsShownElsewhere(dlg.m_scenes, *scene, *holding);
        for (const ComPtr<CVideoSource>& source : refreshed) source->SetProperty(L"refresh", L"", 255);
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
