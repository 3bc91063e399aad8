// The panel's two menu buttons: the presets of the view's scene and the list of
// scenes. While an automation client owns the main window they only report the
// click, and the client shows its own menu.
#include <algorithm>

#include "core/StringHelpers.h"
#include "html/MenuXML.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "platform/PopupMenu.h"
#include "views/InputDlg.h"
#include "views/PropsDlg.h"

namespace {

enum PresetMenuId : int { kTransitionTime = 1, kAddPreset = 2, kLearnMore = 3, kFirstRemove = 101 };

} // namespace

void CPropsDlg::ShowPresetMenu()
{
    CCorvixMavrenDlg* owner = Owner();
    if (!owner) return;
    if (owner->m_automationOwner) {
        const POINT corner = BottomLeftOf(m_hWnd);
        owner->m_appEvents.FireAppOnEvent(FormatString(L"view:%u", unsigned(m_view.m_index)),
                                          FormatString(L"OnPresetListClicked,%d,%d", int(corner.x), int(corner.y)),
                                          nullptr);
        return;
    }
    // The menu and the dialog are modal: the scene is held through them.
    if (const ComPtr<CVideoPlaceConfig> scene = CurrentScene()) RunPresetMenu(*scene);
}

// The default preset counts: a scene offers Add up to four presets, and Remove
// for the presets shown as 2 and up.
void CPropsDlg::RunPresetMenu(CVideoPlaceConfig& scene)
{
    const int count = scene.GetPresetCount();
    UniqueMenu menu(::CreatePopupMenu());
    if (!menu) return;
    const int32_t time = scene.m_presetTransitionTime;
    const CString timeText =
        time >= 1 ? FormatString(L"Preset transitions (%d ms)", int(time)) : CString(L"Preset transitions (Off)");
    ::AppendMenuW(menu.Get(), MF_STRING, kTransitionTime, timeText);
    ::AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu.Get(), MF_STRING | (count >= 4 ? MF_DISABLED : 0), kAddPreset, L"Add preset");
    UniqueMenu removable(count > 1 ? ::CreatePopupMenu() : nullptr);
    if (removable) {
        for (int shown = 2; shown <= count; ++shown)
            ::AppendMenuW(removable.Get(), MF_STRING, UINT_PTR(kFirstRemove + shown - 2), FormatString(L"%d", shown));
        // The menu owns its submenu once it holds it.
        if (::AppendMenuW(menu.Get(), MF_POPUP, UINT_PTR(removable.Get()), L"Remove preset")) removable.Release();
    } else {
        ::AppendMenuW(menu.Get(), MF_STRING | MF_DISABLED, 0, L"Remove preset");
    }
    ::AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu.Get(), MF_STRING, kLearnMore, L"Learn more about presets");

    const int chosen = RunViewMenu(Owner(), menu.Get(), 0, BottomLeftOf(m_hWnd));
    if (chosen == kTransitionTime) AskPresetTransitionTime(scene);
    else if (chosen == kAddPreset) scene.AddPreset();
    else if (chosen >= kFirstRemove && chosen < kFirstRemove + count - 1) scene.RemovePresetByIndex(chosen - kFirstRemove + 1);
}

// A negative or empty entry turns the preset transitions off.
void CPropsDlg::AskPresetTransitionTime(CVideoPlaceConfig& scene)
{
    CInputDlg input(Owner()->m_hWnd);
    input.m_title = L"Presets Transition";
    input.m_text = FormatString(L"%d", int(std::max(scene.m_presetTransitionTime, int32_t(0))));
    INT_PTR result = IDCANCEL;
    {
        CModelessGuard modeless(Owner());
        result = input.DoModal();
    }
    if (result != IDOK) return;
    const long entered = wcstol(input.m_text, nullptr, 10);
    scene.m_presetTransitionTime = entered > 0 ? int32_t(entered) : 0;
}

void CPropsDlg::ShowSceneMenu()
{
    CCorvixMavrenDlg* owner = Owner();
    if (!owner) return;
    const POINT corner = BottomLeftOf(m_sceneName);
    if (owner->m_automationOwner) {
        FirePanelEvent(FormatString(L"OnSceneListClicked,%d,%d", int(corner.x), int(corner.y)));
        return;
    }
    UniqueMenu menu(::CreatePopupMenu());
    if (!menu) return;
    int index = 0;
    for (const ComPtr<CVideoPlaceConfig>& scene : owner->m_scenes.m_scenes) {
        const bool shown = m_view.m_sceneKey.index == index && m_view.m_sceneKey.id.IsEmpty();
        ::AppendMenuW(menu.Get(), MF_STRING | (shown ? MF_CHECKED : 0), UINT_PTR(index + 1),
                      scene ? scene->m_name.GetString() : L"");
        ++index;
    }
    const int chosen = RunViewMenu(owner, menu.Get(), 0, corner);
    if (chosen > 0) SelectScene(SceneKey(chosen - 1, CString()));
}
