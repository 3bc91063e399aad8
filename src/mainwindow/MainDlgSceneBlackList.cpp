// The black lists and the names of scenes: a scene has many names (its number
// in any spelling, "i" and its key, its id in braces), and an entry that names
// one of them refuses every name that reaches that scene, on every row that
// takes a scene; an entry on the scene's document keeps the scene out of the
// show's document too.
#include <cwchar>
#include <functional>
#include <vector>

#include "core/StringHelpers.h"
#include "mainwindow/MainDlgPropertiesScene.h"

namespace {

// The rows whose name carries a scene after its first ':'; in some the scene
// ends at the next ':', and the name goes on with what the row asks about it.
struct SceneArgumentRow {
    const wchar_t* name;
    bool goesOn;
};
constexpr SceneArgumentRow kSceneArgumentRows[] = {
    {L"scenename:", false},
    {L"sceneconfig:", false},
    {L"sceneconfign:", false},
    {L"sceneconfigstats:", false},
    {L"scenevalidate:", false},
    {L"scenethumbnail:", false},
    {L"sceneshot:", true},
    {L"sceneisempty:", false},
    {L"sceneid:", false},
    {L"sceneidx:", false},
    {L"scenepresetlist:", false},
    {L"scenepreset:", false},
    {L"scenenewpreset:", false},
    {L"sceneremovepreset:", false},
    {L"scenepresettransitiontime:", false},
    {L"scenepresettransitionfunc:", false},
    {L"scenetransitionid:", false},
    {L"scenetransitiontime:", false},
    {L"scenecanaddgroup:", true},
    {L"scenecanaddtogroup:", true},
    {L"scenecanremovefromgroup:", true},
    {L"scenecanremovefromgroupall:", true},
    {L"scenefindgroup:", true},
    {L"scenefindgroupinlist:", true},
};

// Which of the control surface's rows take a scene, found once by position in
// the rows: a name on any other row costs the check one look.
const SceneArgumentRow* SceneArgumentOf(const MainDlgPropertyRow& row)
{
    const std::span<const MainDlgPropertyRow> rows = MainDlgPropertyRows();
    static const std::vector<const SceneArgumentRow*> takingByRow = [rows] {
        std::vector<const SceneArgumentRow*> taking(rows.size(), nullptr);
        for (size_t position = 0; position < rows.size(); ++position)
            for (const SceneArgumentRow& scene : kSceneArgumentRows)
                if (wcscmp(scene.name, rows[position].name) == 0) taking[position] = &scene;
        return taking;
    }();
    const std::less<const MainDlgPropertyRow*> before;
    if (before(&row, rows.data()) || !before(&row, rows.data() + rows.size())) return nullptr;
    return takingByRow[size_t(&row - rows.data())];
}

// The property a row's spellings share ("sceneconfign:" is "sceneconfig:").
const wchar_t* PropertyOf(const MainDlgPropertyRow& row) { return row.family ? row.family : row.name; }

// A name of a scene-taking row, split: the scene's text and what follows it.
struct SceneNameParts {
    std::wstring_view scene;
    std::wstring_view rest;  // after the ':' that ends the scene; empty in rows that end with it
};

SceneNameParts SplitSceneName(const SceneArgumentRow& taking, std::wstring_view name)
{
    const std::wstring_view argument = name.substr(wcslen(taking.name));
    const size_t colon = taking.goesOn ? argument.find(L':') : std::wstring_view::npos;
    if (colon == std::wstring_view::npos) return {argument, {}};
    return {argument.substr(0, colon), argument.substr(colon + 1)};
}

// The scene a text names, found as the rows find it, never made; none for a
// text that names no scene (the row then gives the reason).
ComPtr<CVideoPlaceConfig> SceneNamedBy(CCorvixMavrenDlg& dlg, std::wstring_view text)
{
    const CString id(text.data(), int(text.size()));
    ComPtr<CVideoPlaceConfig> scene;
    SceneKey key;
    if (!CVideoPlacementXML::IsSceneIdText(id) || FAILED(dlg.m_scenes.ParseSceneId(key, id)) ||
        FAILED(dlg.m_scenes.GetScene(scene, key, false)))
        return nullptr;
    return scene;
}

// An entry's rest refuses a name's as entries refuse names: equal, or a prefix
// ending in ':'; an entry without one refuses every name of the scene.
bool RestRefused(std::wstring_view entryRest, std::wstring_view nameRest)
{
    if (entryRest.empty()) return true;
    if (entryRest.back() == L':') return nameRest.substr(0, entryRest.size()) == entryRest;
    return nameRest == entryRest;
}

} // namespace

bool BlackListRefusesScene(CCorvixMavrenDlg& dlg, const BlackList& list, const MainDlgPropertyRow& row,
                           std::wstring_view name)
{
    const SceneArgumentRow* taking = SceneArgumentOf(row);
    if (!taking) return false;
    const SceneNameParts asked = SplitSceneName(*taking, name);
    const ComPtr<CVideoPlaceConfig> scene = SceneNamedBy(dlg, asked.scene);
    if (!scene) return false;
    for (const CString& entry : list) {
        // The entry is read as a name: the row it reaches must be a spelling of the same property.
        int index = 0;
        const MainDlgPropertyRow* entryRow = MainDlgPropertyIndex().Find(entry.View(), index);
        const SceneArgumentRow* entryTaking = entryRow ? SceneArgumentOf(*entryRow) : nullptr;
        if (!entryTaking || wcscmp(PropertyOf(*entryRow), PropertyOf(row)) != 0) continue;
        const SceneNameParts named = SplitSceneName(*entryTaking, entry.View());
        if (named.scene.empty() || !RestRefused(named.rest, asked.rest)) continue;
        if (SceneNamedBy(dlg, named.scene).Get() == scene.Get()) return true;
    }
    return false;
}

bool BlackListKeepsScene(CCorvixMavrenDlg& dlg, const BlackList& list, const CVideoPlaceConfig& scene)
{
    if (list.empty()) return false;
    int index = 0;
    const MainDlgPropertyRow* row = MainDlgPropertyIndex().Find(std::wstring_view(L"sceneconfig:"), index);
    if (!row) return false;
    CString id;
    FormatGuid(id, scene.m_id);
    const CString name = L"sceneconfig:" + id;
    return BlackListRefusesScene(dlg, list, *row, std::wstring_view(name.GetString(), size_t(name.GetLength())));
}

CString ScenesBlackListKeeps(CCorvixMavrenDlg& dlg, const BlackList& list)
{
    CString ids;
    if (list.empty()) return ids;
    dlg.m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        if (!BlackListKeepsScene(dlg, list, scene)) return true;
        CString id;
        FormatGuid(id, scene.m_id);
        if (!ids.IsEmpty()) ids += L",";
        ids += id;
        return true;
    });
    return ids;
}
