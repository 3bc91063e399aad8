// The scene group's scene list, identities and thumbnails.
#include <vector>

#include "core/StringHelpers.h"
#include "mainwindow/MainDlgPropertiesScene.h"

HRESULT LookUpScene(CCorvixMavrenDlg& dlg, const wchar_t* id, ComPtr<CVideoPlaceConfig>& scene, SceneKey* key)
{
    SceneKey parsed;
    RETURN_IF_FAILED(dlg.m_scenes.ParseSceneId(parsed, id));
    RETURN_IF_FAILED(dlg.m_scenes.GetScene(scene, parsed, false));
    RETURN_HR_IF(E_INVALIDARG, !scene);
    if (key) *key = parsed;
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
    RETURN_HR_IF(E_INVALIDARG, FAILED(IIDFromString(value, &id)));
    bool taken = false;
    dlg.m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& other) {
        taken = &other != scene.Get() && IsEqualGUID(other.m_id, id);
        return !taken;
    });
    RETURN_HR_IF(E_INVALIDARG, taken);
    const GUID old = scene->m_id;
    scene->m_id = id;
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

HRESULT GetThumbnail(CVideoPlaceConfig& scene, CString& value, const PropertyRequest&)
{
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
    return scene->CreateThumbnail(value, width, height);
}

const Row kSceneRows[] = {
    {L"scenecount", &GetSceneCount, nullptr},
    PropertyField<CCorvixMavrenDlg, FlagText, &CCorvixMavrenDlg::m_sceneThumbnailEnable>::Row(L"scenethumbnailenable"),
    {L"scenethumbnail:", &OnScene<&GetThumbnail>, nullptr},
    {L"sceneshot:", &GetSceneShot, nullptr},
    {L"sceneisempty:", &GetSceneIsEmpty, nullptr},
    {L"sceneid:", &OnScene<&GetSceneId>, &SetSceneId},
    {L"sceneidx:", &GetSceneKey, nullptr},
};

} // namespace

std::span<const MainDlgPropertyRow> ScenePropertyRows() { return kSceneRows; }
