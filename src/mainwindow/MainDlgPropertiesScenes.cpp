// The scene group's scene list, names, identities and thumbnails.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "core/PageDataKinds.h"
#include "core/StringHelpers.h"
#include "mainwindow/MainDlgPropertiesScene.h"
#include "scenes/VideoItem.h"
#include "sources/OutsidePixels.h"
#include "sources/VideoSource.h"

HRESULT LookUpScene(CCorvixMavrenDlg& dlg, const wchar_t* id, ComPtr<CVideoPlaceConfig>& scene, SceneKey* key)
{
    return dlg.FindCallerScene(id, scene, key);
}

HRESULT CCorvixMavrenDlg::ParseCallerSceneId(const wchar_t* text, SceneKey& key)
{
    const HRESULT parsed = CVideoPlacementXML::IsSceneIdText(text) ? m_scenes.ParseSceneId(key, text) : E_INVALIDARG;
    if (SUCCEEDED(parsed)) return parsed;
    GUID guid = GUID_NULL;
    if (text && SUCCEEDED(IIDFromString(text, &guid)))
        m_refusal = L"no scene has the id " + CString(text);
    else
        m_refusal = L"\"" + CString(text ? text : L"") + L"\" names no scene: a scene is named by its number (from 0), "
                    L"by \"i\" and its key, or by its id in braces";
    return parsed;
}

CString CCorvixMavrenDlg::NoSceneWords(const SceneKey& key) const
{
    const int count = int(m_scenes.m_scenes.size());
    if (key.index == SceneKey::kNone)
        return FormatString(L"scene -1 is none: name one of the studio's %d scenes, numbered from 0", count);
    if (key.IsKeyed()) return L"there is no scene " + key.ToText();
    return FormatString(L"there is no scene %d: the studio has %d scenes, numbered from 0", int(key.index), count);
}

HRESULT CCorvixMavrenDlg::FindCallerScene(const wchar_t* text, ComPtr<CVideoPlaceConfig>& scene, SceneKey* key)
{
    SceneKey parsed;
    RETURN_IF_FAILED(ParseCallerSceneId(text, parsed));
    if (FAILED(m_scenes.GetScene(scene, parsed, false)) || !scene) {
        scene.Reset();
        m_refusal = NoSceneWords(parsed);
        return E_INVALIDARG;
    }
    if (key) *key = parsed;
    return S_OK;
}

bool GuidLess::operator()(const GUID& a, const GUID& b) const
{
    return std::memcmp(&a, &b, sizeof a) < 0;
}

HRESULT RenewRepeatedItemIds(CVideoPlaceConfig& scene, GuidSet& seen)
{
    for (const ComPtr<CVideoItem>& item : scene.m_items) {
        if (seen.count(item->m_id)) {
            scene.NoteShowChanged();
            RETURN_IF_FAILED(CoCreateGuid(&item->m_id));
        }
        seen.insert(item->m_id);
    }
    return S_OK;
}

namespace {

using Row = MainDlgPropertyRow;

// The largest side of a texture the render engine can make.
constexpr int kLargestThumbnailSide = 16384;

void ResetEveryViewsFrameStats(CCorvixMavrenDlg& dlg)
{
    for (int view = 0; view < int(dlg.m_views.size()); ++view) dlg.ResetViewFrameStats(view, 0);
}

// The view of "scene" and "scene:" n (indexed), or of "scenen:" n (its view after the ':').
HRESULT SceneView(CCorvixMavrenDlg& dlg, const PropertyRequest& request, CCorvixMavrenView*& view, bool& now)
{
    const wchar_t* colon = wcschr(request.name, L':');
    now = colon && request.name[5] == L'n';
    const int index = now ? property_text::ParseInt(colon + 1) : request.index;
    RETURN_HR_IF(E_INVALIDARG, index < 0 || size_t(index) >= dlg.m_views.size() || !dlg.m_views[size_t(index)]);
    view = dlg.m_views[size_t(index)].Get();
    return S_OK;
}

// The scene-key text of a view's scene.
HRESULT GetViewScene(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    CCorvixMavrenView* view = nullptr;
    bool now = false;
    RETURN_IF_FAILED(SceneView(dlg, request, view, now));
    value = view->m_sceneKey.ToText();
    return S_OK;
}

// The view's panel selects the scene with the call's transition text (the name
// its transition's end is reported by); "scenen:" ends a running transition first.
HRESULT SetViewScene(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    CCorvixMavrenView* view = nullptr;
    bool now = false;
    RETURN_IF_FAILED(SceneView(dlg, request, view, now));
    SceneKey key;
    RETURN_IF_FAILED(dlg.ParseCallerSceneId(value, key));
    // The panel leaves such a scene unshown, telling only its pages ("DisabledScene"): the caller is told why.
    if (dlg.m_sceneMaxCount > 0 && key.index >= dlg.m_sceneMaxCount) {
        view->m_props.SelectScene(key, -1, request.transition, now ? 0 : 1);
        return RefuseValue(request, FormatString(L"scene %d is past the studio's limit of %d scenes "
                                                 L"(\"scenemaxcount\"), numbered from 0",
                                                 int(key.index), int(dlg.m_sceneMaxCount)));
    }
    if (key.IsUser() && size_t(key.index) >= dlg.m_scenes.m_scenes.size() &&
        key.index >= CVideoPlacementXML::kMaxCreatedScenes)
        return RefuseValue(request, FormatString(L"there is no scene %d: the studio has %d scenes, and makes new ones "
                                                 L"only below scene %d",
                                                 int(key.index), int(dlg.m_scenes.m_scenes.size()),
                                                 int(CVideoPlacementXML::kMaxCreatedScenes)));
    view->m_props.SelectScene(key, -1, request.transition, now ? 0 : 1);
    return S_OK;
}

HRESULT GetSceneCount(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest&)
{
    property_text::FormatInt(value, int32_t(dlg.m_scenes.m_scenes.size()));
    return S_OK;
}

HRESULT GetSceneKey(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    ComPtr<CVideoPlaceConfig> scene;
    SceneKey key;
    RETURN_IF_FAILED(LookUpScene(dlg, wcschr(request.name, L':') + 1, scene, &key));
    value = key.ToText();
    return S_OK;
}

HRESULT GetSceneId(CVideoPlaceConfig& scene, CString& value, const PropertyRequest&)
{
    FormatGuid(value, scene.m_id);
    return S_OK;
}

// A text that is no GUID, or the GUID of another scene, would leave two scenes
// that look-ups cannot tell apart: both are refused.
HRESULT SetSceneId(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    ComPtr<CVideoPlaceConfig> scene;
    SceneKey key;
    RETURN_IF_FAILED(LookUpScene(dlg, wcschr(request.name, L':') + 1, scene, &key));
    GUID id = GUID_NULL;
    if (FAILED(IIDFromString(value, &id)))
        return RefuseValue(request, L"\"" + value + L"\" is no id: a scene's id is a GUID in braces, as "
                                    L"{0A1B2C3D-0000-0000-0000-000000000001}");
    bool taken = false;
    SceneKey holder;
    dlg.m_scenes.ForEachScene([&](const SceneKey& other, CVideoPlaceConfig& otherScene) {
        taken = &otherScene != scene.Get() && IsEqualGUID(otherScene.m_id, id);
        if (taken) holder = other;
        return !taken;
    });
    if (taken)
        return RefuseValue(request, (holder.index == SceneKey::kNone ? CString(L"a group's scene")
                                                                     : L"scene " + holder.ToText()) +
                                        L" has the id " + value + L" already: give this scene an id no other has");
    const GUID old = scene->m_id;
    scene->m_id = id;
    scene->NoteShowChanged();
    return dlg.m_scenes.RaiseSceneIdChange(key, old, id);
}

HRESULT GetSceneIsEmpty(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    ResetEveryViewsFrameStats(dlg);
    ComPtr<CVideoPlaceConfig> scene;
    RETURN_IF_FAILED(LookUpScene(dlg, wcschr(request.name, L':') + 1, scene));
    property_text::FormatFlag(value, scene->m_items.empty());
    return S_OK;
}

// A picture of a scene that shows a capture of the screen, a window or a game
// holds pixels from outside the caller's window: full access only.
HRESULT RefuseOutsidePixels(CVideoPlaceConfig& scene, const PropertyRequest& request)
{
    if (page_data::MayReceive(UINT(request.level), page_data::kOutsidePixels) || !ShowsOutsidePixels(scene))
        return S_OK;
    if (request.refusal)
        *request.refusal = L"the scene shows a capture of the screen, a window or a game: only full access sees it";
    return E_ACCESSDENIED;
}

HRESULT GetThumbnail(CVideoPlaceConfig& scene, CString& value, const PropertyRequest& request)
{
    RETURN_IF_FAILED(RefuseOutsidePixels(scene, request));
    scene.GetThumbnail(value);
    return S_OK;
}

// "sceneshot:" id ':' width ',' height: a thumbnail of that size, made anew.
HRESULT GetSceneShot(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    std::vector<CString> parts, size;
    SplitToVector(parts, request.name, L':');
    RETURN_HR_IF(E_INVALIDARG, parts.size() < 3);
    SplitToVector(size, parts[2], L',');
    RETURN_HR_IF(E_INVALIDARG, size.size() < 2);
    const int width = property_text::ParseInt(size[0]), height = property_text::ParseInt(size[1]);
    RETURN_HR_IF(E_INVALIDARG, width > kLargestThumbnailSide || height > kLargestThumbnailSide);
    ComPtr<CVideoPlaceConfig> scene;
    RETURN_IF_FAILED(LookUpScene(dlg, parts[1], scene));
    RETURN_IF_FAILED(RefuseOutsidePixels(*scene, request));
    return scene->CreateThumbnail(value, width, height);
}

HRESULT GetSceneName(CVideoPlaceConfig& scene, CString& value, const PropertyRequest&)
{
    value = scene.m_name;
    return S_OK;
}

HRESULT SetSceneName(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    ResetEveryViewsFrameStats(dlg);
    ComPtr<CVideoPlaceConfig> scene;
    RETURN_IF_FAILED(LookUpScene(dlg, wcschr(request.name, L':') + 1, scene));
    scene->m_name = value;
    scene->NoteShowChanged();
    dlg.m_scenes.UpdateSceneSourceNames(scene.Get());
    // With notice, a view that shows the scene also takes the new name into its
    // name field; the field's old text would otherwise rename it back on the next edit.
    for (const ComPtr<CCorvixMavrenView>& view : dlg.m_views)
        if (view) view->m_props.UpdateSceneButtons(true);
    dlg.BuildPresentationXml();
    return dlg.SaveSettings();
}

// A scene source shows nothing when its scene id does not parse or names a user
// scene past the limit.
bool SceneSourceDisabled(CVideoPlacementXML& scenes, const CVideoSource& source, int32_t limit)
{
    SceneKey key;
    if (FAILED(scenes.ParseSceneId(key, source.m_item))) return true;
    return limit > 0 && key.IsUser() && key.index >= limit;
}

// Views past the limit go back to the first scene (view 0) or none; the scene
// sources in use that the limit turns on or off load their items again.
HRESULT SetSceneMaxCount(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest&)
{
    const int32_t limit = property_text::ParseInt(value);
    dlg.m_sceneMaxCount = limit;
    if (limit > 0)
        for (size_t index = 0; index < dlg.m_views.size(); ++index) {
            const ComPtr<CCorvixMavrenView> view = dlg.m_views[index];
            if (view && view->m_sceneKey.IsUser() && view->m_sceneKey.index >= limit)
                view->m_props.SelectScene(index == 0 ? SceneKey(0, CString()) : SceneKey());
        }
    dlg.ColourSceneButtons();

    std::vector<ComPtr<CVideoSource>> changed;
    dlg.m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        for (const ComPtr<CVideoItem>& item : scene.m_items) {
            CVideoSource* source = item->GetSource();
            if (!source || source->m_type != kSourceSceneById || source->m_useCount < 1) continue;
            const bool disabled = SceneSourceDisabled(dlg.m_scenes, *source, limit);
            if (disabled == source->m_sceneDisabled) continue;
            source->m_sceneDisabled = disabled;
            changed.emplace_back(source);
        }
        return true;
    });
    for (const ComPtr<CVideoSource>& source : changed) {
        source->ReloadItems();
        dlg.RefreshScenesOfSource(*source);
    }
    return S_OK;
}

// The disabled colours are the normal ones with the first given in their place.
HRESULT SetDisabledButtonColours(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest&)
{
    constexpr size_t kMostGiven = 15;
    std::copy(std::begin(CCorvixMavrenDlg::kNormalSceneButtonColors), std::end(CCorvixMavrenDlg::kNormalSceneButtonColors),
              std::begin(dlg.m_disabledSceneButtonColors));
    std::vector<CString> colours;
    SplitToVector(colours, value, L',');
    for (size_t index = 0; index < colours.size() && index < kMostGiven; ++index)
        dlg.m_disabledSceneButtonColors[index] = uint32_t(_wtoi64(colours[index]));
    dlg.ColourSceneButtons();
    return S_OK;
}

HRESULT SetValidateAll(CCorvixMavrenDlg& dlg, CString&, const PropertyRequest&)
{
    GuidSet seen;
    HRESULT hr = S_OK;
    dlg.m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        hr = RenewRepeatedItemIds(scene, seen);
        return SUCCEEDED(hr);
    });
    return hr;
}

// The named scene's items give way to those of every other scene.
HRESULT SetValidateScene(CCorvixMavrenDlg& dlg, CString&, const PropertyRequest& request)
{
    ComPtr<CVideoPlaceConfig> named;
    RETURN_IF_FAILED(LookUpScene(dlg, wcschr(request.name, L':') + 1, named));
    GuidSet others;
    dlg.m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        if (&scene != named.Get())
            for (const ComPtr<CVideoItem>& item : scene.m_items) others.insert(item->m_id);
        return true;
    });
    return RenewRepeatedItemIds(*named, others);
}

const Row kSceneRows[] = {
    Row{L"scene", &GetViewScene, &SetViewScene}.Takes(value_kind::Scene()),
    Row{L"scenen:", &GetViewScene, &SetViewScene}.Takes(value_kind::Scene()),
    {L"scenecount", &GetSceneCount, nullptr},
    Row{L"scenemaxcount", &PropertyField<CCorvixMavrenDlg, IntText, &CCorvixMavrenDlg::m_sceneMaxCount>::Get,
        &SetSceneMaxCount}
        .Takes(value_kind::Number()),
    {L"scenedisabledbtnclr", nullptr, &SetDisabledButtonColours},
    {L"scenename:", &OnScene<&GetSceneName>, &SetSceneName},
    {L"scenevalidate", nullptr, &SetValidateAll},
    {L"scenevalidate:", nullptr, &SetValidateScene},
    PropertyField<CCorvixMavrenDlg, FlagText, &CCorvixMavrenDlg::m_sceneThumbnailEnable>::Row(L"scenethumbnailenable"),
    {L"scenethumbnail:", &OnScene<&GetThumbnail>, nullptr},
    {L"sceneshot:", &GetSceneShot, nullptr},
    {L"sceneisempty:", &GetSceneIsEmpty, nullptr},
    PropertyField<CCorvixMavrenDlg, IntText, &CCorvixMavrenDlg::m_sceneDrag>::Row(L"scenedrag"),
    Row{L"sceneid:", &OnScene<&GetSceneId>, &SetSceneId}.Takes(value_kind::Id()),
    {L"sceneidx:", &GetSceneKey, nullptr},
};

} // namespace

std::span<const MainDlgPropertyRow> ScenePropertyRows() { return kSceneRows; }
