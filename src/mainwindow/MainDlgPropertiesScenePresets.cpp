// The scene group's presets, transitions and group questions: each name
// carries a scene id after its first ':', and the scene is looked up (never
// made) after the row's level test.
#include <vector>

#include "core/StringHelpers.h"
#include "mainwindow/MainDlgPropertiesScene.h"
#include "scenes/VideoItem.h"

namespace {

using Row = MainDlgPropertyRow;

// A GUID text; one that does not parse is the null GUID.
GUID GuidOrNull(const wchar_t* text)
{
    GUID guid = GUID_NULL;
    if (!text || FAILED(IIDFromString(text, &guid))) guid = GUID_NULL;
    return guid;
}

// A plain member of the scene.
template <class Kind, auto Member> struct SceneField {
    static HRESULT Get(CVideoPlaceConfig& scene, CString& value, const PropertyRequest& request)
    {
        return PropertyField<CVideoPlaceConfig, Kind, Member>::Get(scene, value, request);
    }
    static HRESULT Set(CVideoPlaceConfig& scene, CString& value, const PropertyRequest& request)
    {
        scene.NoteShowChanged();
        return PropertyField<CVideoPlaceConfig, Kind, Member>::Set(scene, value, request);
    }
    static constexpr Row Make(const wchar_t* name)
    {
        return Row{name, &OnScene<&Get>, &OnScene<&Set>}.Takes(Kind::kKind.Argument(L"*scene*"));
    }
};

HRESULT GetPresetList(CVideoPlaceConfig& scene, CString& value, const PropertyRequest&)
{
    std::vector<GUID> ids;
    RETURN_IF_FAILED(scene.GetPresetGuids(ids));
    value.Empty();
    for (const GUID& id : ids) {
        CString text;
        FormatGuid(text, id);
        if (!value.IsEmpty()) value += L',';
        value += text;
    }
    return S_OK;
}

HRESULT GetPreset(CVideoPlaceConfig& scene, CString& value, const PropertyRequest&)
{
    FormatGuid(value, scene.m_presetId);
    return S_OK;
}

HRESULT RefuseMissingPreset(const CString& value, const PropertyRequest& request)
{
    return RefuseValue(request, L"the scene has no preset " + value +
                                    L": a preset is named by its id in braces, as \"scenepresetlist:\" and the scene "
                                    L"list them");
}

HRESULT SetPreset(CVideoPlaceConfig& scene, CString& value, const PropertyRequest& request)
{
    const HRESULT applied = scene.ApplyPreset(GuidOrNull(value));
    return applied == E_INVALIDARG ? RefuseMissingPreset(value, request) : applied;
}

HRESULT GetNewPreset(CVideoPlaceConfig& scene, CString& value, const PropertyRequest&)
{
    GUID id = GUID_NULL;
    RETURN_IF_FAILED(scene.AddPreset(&id));
    FormatGuid(value, id);
    return S_OK;
}

HRESULT SetRemovePreset(CVideoPlaceConfig& scene, CString& value, const PropertyRequest& request)
{
    const HRESULT removed = scene.RemovePreset(GuidOrNull(value));
    return removed == E_INVALIDARG ? RefuseMissingPreset(value, request) : removed;
}

using GroupAccess = void (*)(CVideoPlaceConfig&, const CString& ids, CString& value);

// A group question: the name splits before the scene is looked up, and the
// answer is S_OK once the scene was found.
template <GroupAccess Access>
HRESULT GroupQuestion(CCorvixMavrenDlg& dlg, CString& value, const PropertyRequest& request)
{
    std::vector<CString> parts;  // the name, the scene id, the item ids
    SplitToVector(parts, request.name, L':');
    if (parts.size() != 3)
        return RefuseValue(request, L"the question names the scene and the items after the name, each after a ':': \"" +
                                        parts[0] + L":<scene>:<item ids>\", the ids in braces separated by commas");
    ComPtr<CVideoPlaceConfig> scene;
    RETURN_IF_FAILED(LookUpScene(dlg, parts[1], scene));
    Access(*scene, parts[2], value);
    return S_OK;
}

using GroupCheck = HRESULT (CVideoPlaceConfig::*)(const wchar_t*);

// "%d": 1 when the scene says S_OK, 2 when the items are all of a group, else 0.
template <GroupCheck Check> void AskGroup(CVideoPlaceConfig& scene, const CString& ids, CString& value)
{
    const HRESULT answer = (scene.*Check)(ids);
    property_text::FormatInt(value, answer == S_OK ? 1 : answer == CVideoPlaceConfig::kAllItemsOfGroup ? 2 : 0);
}

// The group's id in braces, or an empty text when the search finds none.
void AnswerGroup(CString& value, HRESULT found, const ComPtr<CVideoItem>& group)
{
    value.Empty();
    if (SUCCEEDED(found) && group) FormatGuid(value, group->m_id);
}

// The group named in the list, whose other listed items it must hold.
void FindListedGroup(CVideoPlaceConfig& scene, const CString& ids, CString& value)
{
    ComPtr<CVideoItem> group;
    CVideoItemList items;
    AnswerGroup(value, scene.ResolveGroup(group, items, ids, false), group);
}

// The first group of the scene that holds every listed item.
void FindGroupHoldingItems(CVideoPlaceConfig& scene, const CString& ids, CString& value)
{
    ComPtr<CVideoItem> group;
    AnswerGroup(value, scene.FindGroupContainingItems(group, ids), group);
}

// 'ids' says which ids the question lists after its scene, in braces and separated by commas.
template <GroupAccess Access> constexpr Row Question(const wchar_t* name, const wchar_t* ids)
{
    return Row{name, &GroupQuestion<Access>, nullptr}.Takes(value_kind::Text().Argument(ids));
}

constexpr ValueKind kSceneArgument = value_kind::Text().Argument(L"*scene*");

const Row kScenePresetRows[] = {
    Row{L"scenepresetlist:", &OnScene<&GetPresetList>, nullptr}.Takes(kSceneArgument),
    Row{L"scenepreset:", &OnScene<&GetPreset>, &OnScene<&SetPreset>}.Takes(
        value_kind::Id().Argument(L"*scene*").Empty(L"the scene's own values, no preset, are shown")),
    Row{L"scenenewpreset:", &OnScene<&GetNewPreset>, nullptr}.Takes(kSceneArgument),
    Row{L"sceneremovepreset:", nullptr, &OnScene<&SetRemovePreset>}.Takes(value_kind::Id().Argument(L"*scene*")),
    SceneField<MillisecondsText, &CVideoPlaceConfig::m_presetTransitionTime>::Make(L"scenepresettransitiontime:"),
    SceneField<PlainText, &CVideoPlaceConfig::m_presetTransitionCurve>::Make(L"scenepresettransitionfunc:"),
    SceneField<PlainText, &CVideoPlaceConfig::m_transitionId>::Make(L"scenetransitionid:"),
    SceneField<MillisecondsText, &CVideoPlaceConfig::m_transitionTime>::Make(L"scenetransitiontime:"),
    Question<&AskGroup<&CVideoPlaceConfig::CanGroupItemsMode0>>(
        L"scenecanaddgroup:", L"*scene*`:`*ids* (the items to gather into a new group)"),
    Question<&AskGroup<&CVideoPlaceConfig::CanGroupItemsMode1>>(
        L"scenecanaddtogroup:", L"*scene*`:`*ids* (the group's id and the items to move into it)"),
    Question<&AskGroup<&CVideoPlaceConfig::CanUngroupItemsMode0>>(
        L"scenecanremovefromgroup:", L"*scene*`:`*ids* (the group's id and the members to take out)"),
    Question<&AskGroup<&CVideoPlaceConfig::CanUngroupItemsMode1>>(
        L"scenecanremovefromgroupall:", L"*scene*`:`*ids* (the items to take out of every group)"),
    Question<&FindGroupHoldingItems>(L"scenefindgroup:", L"*scene*`:`*ids* (the items a group holds)"),
    Question<&FindListedGroup>(L"scenefindgroupinlist:", L"*scene*`:`*ids* (a group's id and its members')"),
};

} // namespace

std::span<const MainDlgPropertyRow> ScenePresetPropertyRows() { return kScenePresetRows; }
