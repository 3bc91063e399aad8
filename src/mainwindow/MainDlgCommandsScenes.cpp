// Commands on the presentation and the order of its scenes: new, load, save,
// delete, swap, shift, and copying a scene's presets.
#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <iterator>

#include "mainwindow/CorvixMavrenDlg.h"
#include "core/LocalPaths.h"
#include "mainwindow/MainDlgCommands.h"
#include "mainwindow/MainDlgPropertiesScene.h"
#include "model/SourceGrantXml.h"
#include "platform/HResult.h"

namespace {

bool SameKey(const SceneKey& a, const SceneKey& b) { return a == b; }

bool MayReachPresentationFile(const CommandCall& call, const CString& file)
{
    return call.level >= CCorvixMavrenDlg::kFullAccess || file.IsEmpty() || IsDriveLetterPath(file);
}

// A scene the put black list keeps stays as it is: no command replaces, deletes,
// moves or changes it, nor a new or loaded show that would replace it.
HRESULT RefuseKeptScene(CommandCall& call, const CVideoPlaceConfig* scene)
{
    if (!scene || !BlackListKeepsScene(call.dlg, call.dlg.m_plugins.blacklistPut, *scene)) return S_OK;
    call.dlg.m_refusal = L"the black list keeps the scene as it is";
    return E_ACCESSDENIED;
}
HRESULT RefuseShowWithKeptScene(CommandCall& call)
{
    if (ScenesBlackListKeeps(call.dlg, call.dlg.m_plugins.blacklistPut).IsEmpty()) return S_OK;
    call.dlg.m_refusal = L"the black list keeps a scene of the show, which a new show would replace";
    return E_ACCESSDENIED;
}

void ResetAllFrameStats(CCorvixMavrenDlg& dlg)
{
    for (size_t index = 0; index < dlg.m_views.size(); ++index) dlg.ResetViewFrameStats(int(index), 0);
}

// The two scene ids of "a,b"; E_POINTER without text, E_INVALIDARG (in words)
// without a comma, for a text that names no scene, and for -1.
HRESULT ReadScenePair(CommandCall& call, SceneKey& a, SceneKey& b)
{
    RETURN_HR_IF_NULL(E_POINTER, call.text);
    CCorvixMavrenDlg& dlg = call.dlg;
    const CString text(call.text);
    const int comma = text.Find(L',');
    if (comma < 0) {
        dlg.m_refusal = L"\"" + text + L"\" is not two scenes: give them as \"a,b\", as \"0,2\"";
        return E_INVALIDARG;
    }
    RETURN_IF_FAILED(dlg.ParseCallerSceneId(text.Left(comma), a));
    RETURN_IF_FAILED(dlg.ParseCallerSceneId(text.Mid(comma + 1), b));
    for (const SceneKey* key : {&a, &b})
        if (key->index == SceneKey::kNone) {
            dlg.m_refusal = dlg.NoSceneWords(*key);
            return E_INVALIDARG;
        }
    return S_OK;
}

// The scene the key names, or the words of why there is none.
HRESULT FindPairedScene(CCorvixMavrenDlg& dlg, const SceneKey& key, ComPtr<CVideoPlaceConfig>*& slot)
{
    dlg.m_scenes.FindScene(&slot, key);
    if (slot && *slot) return S_OK;
    dlg.m_refusal = dlg.NoSceneWords(key);
    return E_INVALIDARG;
}

// The pair of a swap or shift, after every view's frame statistics were reset;
// S_FALSE when both name the same scene (nothing to do).
HRESULT BeginReorder(CommandCall& call, SceneKey& a, SceneKey& b)
{
    RETURN_IF_FAILED(ReadScenePair(call, a, b));
    // A scene moved onto itself would change nothing while the caller hears it was done.
    if (SameKey(a, b)) {
        const std::wstring_view word = call.command.substr(0, call.command.find(L':'));
        call.dlg.m_refusal = FormatString(L"\"%s\" names scene %s twice: \"%.*s\" moves one scene to another's place, "
                                          L"so it takes two different scenes, as \"0,1\"",
                                          call.text, a.ToText().GetString(), int(word.size()), word.data());
        return E_INVALIDARG;
    }
    ResetAllFrameStats(call.dlg);
    return S_OK;
}

// The views' panels, the stored presentation and the scene links catch up
// with a new order.
HRESULT FinishReorder(CCorvixMavrenDlg& dlg)
{
    dlg.m_scenes.RefreshSceneLinks();
    for (const ComPtr<CCorvixMavrenView>& view : dlg.m_views)
        if (view) view->m_props.UpdateSceneButtons();
    dlg.BuildPresentationXml();
    return S_OK;
}

// Both scene keys every view keeps: the scene it shows and its split scene.
template <class Follow> void ForEachKeptSceneKey(CCorvixMavrenDlg& dlg, Follow follow)
{
    for (const ComPtr<CCorvixMavrenView>& view : dlg.m_views) {
        if (!view) continue;
        follow(view->m_sceneKey);
        follow(view->m_splitScene);
    }
}

// A scene key a view keeps, after the scene 'deleted' goes: a user scene past it
// moves one place up; the split-scene key ('clearWhenDeleted') of the deleted
// scene names none.
void FollowDeletedScene(SceneKey& kept, const SceneKey& deleted, bool clearWhenDeleted)
{
    if (deleted.index >= 0 && deleted.index < kept.index)
        --kept.index;
    else if (clearWhenDeleted && SameKey(kept, deleted))
        kept = SceneKey();
}

// Erases a scene after its delete event and the removal of its items.
void EraseScene(CCorvixMavrenDlg& dlg, const SceneKey& key)
{
    CVideoPlacementXML& scenes = dlg.m_scenes;
    ComPtr<CVideoPlaceConfig> scene;
    if (key.IsUser()) {
        if (size_t(key.index) >= scenes.m_scenes.size()) return;
        scene = *std::next(scenes.m_scenes.begin(), key.index);
    } else {
        const auto found = scenes.m_keyedScenes.find(key.id);
        if (found == scenes.m_keyedScenes.end()) return;
        scene = found->second;
    }
    scenes.RaiseSceneAddDelete(key, scene.Get(), false);
    const CVideoItemList items = scene->m_items;
    {
        // A view may still draw the scene: it is emptied and unlisted under the scene lock.
        ScopedLock hold(dlg.m_videoThread.m_sceneLock);
        scene->RemoveAllItems();
        if (key.IsUser())
            scenes.m_scenes.erase(std::next(scenes.m_scenes.begin(), key.index));
        else
            scenes.m_keyedScenes.erase(key.id);
    }
    // Its groups' scenes leave the list of group scenes unless a scene still shows them.
    for (const ComPtr<CVideoItem>& item : items) scenes.RemoveNestedScenesOf(*item);
}

} // namespace

namespace commands {

HRESULT NewPresets(CommandCall& call)
{
    RETURN_IF_FAILED(RefuseShowWithKeptScene(call));
    return call.dlg.NewPresentation();
}

// Below full access a presentation comes with no plug-in grants, and from this
// machine's drives.
HRESULT LoadPresets(CommandCall& call)
{
    RETURN_HR_IF_NULL(E_POINTER, call.text);
    RETURN_HR_IF(E_ACCESSDENIED, !CCorvixMavrenDlg::MayReadPresentation(call.text, call.level));
    RETURN_IF_FAILED(RefuseShowWithKeptScene(call));
    const CCallerSourceXml callerXml(call.level);
    return call.dlg.LoadPresentation(call.text);
}

HRESULT SavePresets(CommandCall& call)
{
    RETURN_HR_IF_NULL(E_POINTER, call.text);
    RETURN_HR_IF(E_ACCESSDENIED, !MayReachPresentationFile(call, call.text));
    ResetAllFrameStats(call.dlg);
    return call.dlg.SavePresentation(call.text);
}

HRESULT DeletePreset(CommandCall& call)
{
    RETURN_HR_IF_NULL(E_POINTER, call.text);
    CCorvixMavrenDlg& dlg = call.dlg;
    SceneKey deleted;
    RETURN_IF_FAILED(dlg.ParseCallerSceneId(call.text, deleted));
    if (deleted.index == SceneKey::kNone) {
        dlg.m_refusal = dlg.NoSceneWords(deleted);
        return E_INVALIDARG;
    }
    ComPtr<CVideoPlaceConfig>* slot = nullptr;
    dlg.m_scenes.FindScene(&slot, deleted);
    if (!slot || !*slot) {
        dlg.m_refusal = FormatString(L"there is no scene %s to delete: the studio has %d scenes, numbered from 0",
                                     deleted.ToText().GetString(), int(dlg.m_scenes.m_scenes.size()));
        return E_INVALIDARG;
    }
    RETURN_IF_FAILED(RefuseKeptScene(call, slot->Get()));

    std::vector<bool> showedDeleted(dlg.m_views.size(), false);
    std::vector<SceneKey> remembered(dlg.m_views.size());
    for (size_t index = 0; index < dlg.m_views.size(); ++index) {
        CCorvixMavrenView* view = dlg.m_views[index].Get();
        if (!view) continue;
        dlg.ResetViewFrameStats(int(index), 0);
        showedDeleted[index] = SameKey(view->m_sceneKey, deleted);
        FollowDeletedScene(view->m_sceneKey, deleted, false);
        FollowDeletedScene(view->m_splitScene, deleted, true);
        remembered[index] = view->m_sceneKey;
    }
    EraseScene(dlg, deleted);
    dlg.m_scenes.RefreshSceneLinks();
    RETURN_IF_FAILED(dlg.m_scenes.EnsureSceneCount(1));

    dlg.StartSourceGraph(nullptr);
    dlg.SyncSceneSelection();
    for (size_t index = 0; index < dlg.m_views.size(); ++index) {
        CCorvixMavrenView* view = dlg.m_views[index].Get();
        if (view && (showedDeleted[index] || !SameKey(view->m_sceneKey, remembered[index])))
            dlg.LoadScene(unsigned(index), 0, nullptr, 1);
    }
    dlg.BuildPresentationXml();
    return S_OK;
}

HRESULT SwapPresets(CommandCall& call)
{
    SceneKey a, b;
    RETURN_IF_FAILED(BeginReorder(call, a, b));
    CCorvixMavrenDlg& dlg = call.dlg;
    ComPtr<CVideoPlaceConfig>*first = nullptr, *second = nullptr;
    RETURN_IF_FAILED(FindPairedScene(dlg, a, first));
    RETURN_IF_FAILED(FindPairedScene(dlg, b, second));
    RETURN_IF_FAILED(RefuseKeptScene(call, first->Get()));
    RETURN_IF_FAILED(RefuseKeptScene(call, second->Get()));
    {
        ScopedLock hold(dlg.m_videoThread.m_sceneLock);
        std::swap(*first, *second);
    }
    ForEachKeptSceneKey(dlg, [&](SceneKey& kept) {
        if (SameKey(kept, a))
            kept = b;
        else if (SameKey(kept, b))
            kept = a;
    });
    return FinishReorder(dlg);
}

HRESULT ShiftPresets(CommandCall& call)
{
    SceneKey a, b;
    RETURN_IF_FAILED(BeginReorder(call, a, b));
    CCorvixMavrenDlg& dlg = call.dlg;
    CVideoPlaceConfigList& scenes = dlg.m_scenes.m_scenes;
    const int count = int(scenes.size());
    for (const SceneKey* key : {&a, &b})
        if (key->index < 0 || key->index >= count) {
            dlg.m_refusal = key->IsKeyed() ? L"\"shiftpresets\" moves the studio's numbered scenes only, not scene " +
                                                 key->ToText()
                                           : dlg.NoSceneWords(*key);
            return E_INVALIDARG;
        }
    {
        ScopedLock hold(dlg.m_videoThread.m_sceneLock);
        const auto from = std::next(scenes.begin(), a.index);
        const auto to = std::next(scenes.begin(), b.index);
        scenes.splice(a.index < b.index ? std::next(to) : to, scenes, from);
    }
    const int low = std::min(a.index, b.index), high = std::max(a.index, b.index);
    const int step = a.index < b.index ? -1 : 1;
    ForEachKeptSceneKey(dlg, [&](SceneKey& kept) {
        int32_t& index = kept.index;
        if (index < 0) return;
        if (index == a.index)
            index = b.index;
        else if (index >= low && index <= high)
            index += step;
    });
    return FinishReorder(dlg);
}

namespace {

// The scene chosen by "s:" or "v:" (no fallback) and the pair "a,b".
HRESULT ReadPresetCopy(CommandCall& call, CString& a, CString& b)
{
    if (!call.scene) {
        call.dlg.m_refusal = L"it needs a scene chosen before it, by \"s:\" and the scene (as \"s:0|" +
                             CString(call.command.data(), int(call.command.size())) + L"\") or by \"v:\" and a view";
        return E_INVALIDARG;
    }
    RETURN_IF_FAILED(RefuseKeptScene(call, call.scene.Get()));
    const CString text(call.text);
    const int comma = text.Find(L',');
    a = comma < 0 ? text : text.Left(comma);
    b = comma < 0 ? CString() : text.Mid(comma + 1);
    return S_OK;
}

// A preset number from 0 to 'last', the whole text.
bool ReadPresetNumber(const CString& text, int last, int32_t& number)
{
    wchar_t* end = nullptr;
    const long value = wcstol(text, &end, 10);
    while (end && iswspace(*end)) ++end;
    if (end == text.GetString() || *end || value < 0 || value > last) return false;
    number = int32_t(value);
    return true;
}

} // namespace

HRESULT ScenePresetCopy(CommandCall& call)
{
    CString a, b;
    RETURN_IF_FAILED(ReadPresetCopy(call, a, b));
    return call.scene->CopyPresetByGuid(IIDFromStringOrNull(a), IIDFromStringOrNull(b));
}

HRESULT ScenePresetCopyByIdx(CommandCall& call)
{
    CString a, b;
    RETURN_IF_FAILED(ReadPresetCopy(call, a, b));
    // Presets are numbered from 1, 0 being the scene's own placement; "abc" read as 0 would copy that.
    const int last = int(call.scene->m_presets.size());
    int32_t target = 0, source = 0;
    if (!ReadPresetNumber(a, last, target) || !ReadPresetNumber(b, last, source)) {
        call.dlg.m_refusal = FormatString(L"\"%s\" is not two preset numbers of the scene: it has %d presets, numbered "
                                          L"from 1 (0 is the items' own placement), given as \"target,source\"",
                                          CString(call.text ? call.text : L"").GetString(), last);
        return E_INVALIDARG;
    }
    return call.scene->CopyPresetByIndex(target, source);
}

} // namespace commands
