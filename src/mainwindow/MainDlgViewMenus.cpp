// The "View" menu's resolution, frame-rate and transition lists: their check
// marks and custom texts, the views' transition labels, and the one operation
// per setting that menus and the control surface both apply.
#include <vector>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "mainwindow/MainMenuIds.h"
#include "platform/HResult.h"

namespace {


HMENU ViewSubMenu(HWND window, int position)
{
    return ::GetSubMenu(::GetSubMenu(::GetMenu(window), main_menu::kViewMenu), position);
}

// Radio marks of one list: exactly the chosen id is checked.
void CheckChosen(HMENU menu, const std::vector<UINT>& ids, UINT chosen)
{
    if (!menu) return;
    for (const UINT id : ids) ::CheckMenuItem(menu, id, MF_BYCOMMAND | (id == chosen ? MF_CHECKED : MF_UNCHECKED));
}

// The id of the last entry that matches the setting, else the custom entry's;
// every entry's id goes into 'ids'.
template <class Entry, class Match>
UINT ChosenEntry(const std::vector<Entry>& entries, UINT custom, std::vector<UINT>& ids, Match match)
{
    UINT chosen = custom;
    for (const Entry& entry : entries) {
        ids.push_back(UINT(entry.m_commandId));
        if (match(entry)) chosen = UINT(entry.m_commandId);
    }
    return chosen;
}

// The custom entry's text, checked when it is the chosen one.
void SetCustomEntry(HMENU menu, UINT id, const CString& text, UINT chosen)
{
    if (menu)
        ::ModifyMenuW(menu, id, MF_BYCOMMAND | MF_STRING | (id == chosen ? MF_CHECKED : MF_UNCHECKED), id, text);
}

// The label a stinger or luma media text gives: the file name without folder,
// extension and switch position, underscores shown as blanks.
CString MediaTransitionLabel(const CString& media)
{
    CString label = media;
    const int star = label.Find(L'*');
    if (star >= 0) label = label.Left(star);
    const int slash = label.ReverseFind(L'\\');
    if (slash >= 0) label = label.Mid(slash + 1);
    const int dot = label.ReverseFind(L'.');
    if (dot >= 0) label = label.Left(dot);
    label.Replace(L'_', L' ');
    return label;
}

} // namespace

CString CCorvixMavrenDlg::GetTransitionLabel() const
{
    if (!m_options.transitionParams.IsEmpty()) return m_options.transitionParams;
    const CString& transition = m_settings.m_transition;
    for (const wchar_t* prefix : {L"stinger:", L"luma:"})
        if (StringStartsWith(transition, prefix)) return MediaTransitionLabel(transition.Mid(transition.Find(L':') + 1));
    for (const auto& [id, effect] : m_transitions.m_entries)
        if (effect.m_id == transition) return FormatString(L"%s: %dms", effect.m_name, int(m_settings.m_transitionTime));
    return L"None";
}

void CCorvixMavrenDlg::UpdateTransitionDisplay()
{
    if (!m_hWnd) return;
    const CString label = GetTransitionLabel();
    for (const ComPtr<CCorvixMavrenView>& view : std::vector(m_views))
        if (view && view->m_created) view->m_video.ShowTransition(label, m_options.transitionFavAdded);
    if (m_createdForAutomation) return;
    UINT chosen = main_menu::kNoTransitionCommand;
    std::vector<UINT> ids{main_menu::kNoTransitionCommand};
    for (const auto& [id, entry] : m_transitions.m_entries) {
        ids.push_back(UINT(entry.m_commandId));
        if (entry.m_id == m_settings.m_transition) chosen = UINT(entry.m_commandId);
    }
    CheckChosen(ViewSubMenu(m_hWnd, main_menu::kTransitionMenu), ids, chosen);
}

void CCorvixMavrenDlg::UpdateResolutionMenu()
{
    m_settings.m_renderWidth = (m_settings.m_renderWidth + 1) & ~1u;
    m_settings.m_renderHeight = (m_settings.m_renderHeight + 1) & ~1u;
    if (m_createdForAutomation) return;
    HMENU menu = ViewSubMenu(m_hWnd, main_menu::kResolutionMenu);
    std::vector<UINT> ids;
    const UINT chosen =
        ChosenEntry(m_data.m_resolutions, main_menu::kCustomResolutionCommand, ids, [this](const CCorvixMavrenDataRes& entry) {
            return uint32_t(entry.m_width) == m_settings.m_renderWidth &&
                   uint32_t(entry.m_height) == m_settings.m_renderHeight;
        });
    CheckChosen(menu, ids, chosen);
    if (chosen == main_menu::kCustomResolutionCommand) {
        m_settings.m_customWidth = m_settings.m_renderWidth;
        m_settings.m_customHeight = m_settings.m_renderHeight;
    }
    SetCustomEntry(menu, main_menu::kCustomResolutionCommand,
                   FormatString(L"Custom (%dx%d) ...", int(m_settings.m_customWidth), int(m_settings.m_customHeight)),
                   chosen);
}

void CCorvixMavrenDlg::UpdateFrameRateMenu()
{
    if (m_createdForAutomation) return;
    HMENU menu = ViewSubMenu(m_hWnd, main_menu::kFrameRateMenu);
    std::vector<UINT> ids;
    const UINT chosen =
        ChosenEntry(m_data.m_frameRates, main_menu::kCustomFrameRateCommand, ids,
                    [this](const CCorvixMavrenDataFps& entry) { return entry.m_frameTime == m_settings.m_frameTime; });
    CheckChosen(menu, ids, chosen);
    if (chosen == main_menu::kCustomFrameRateCommand) m_settings.m_customFrameTime = m_settings.m_frameTime;
    // A zero duration shows as 0 fps rather than dividing by nothing.
    const float rate = m_settings.m_customFrameTime ? 10000000.0f / float(m_settings.m_customFrameTime) : 0.0f;
    SetCustomEntry(menu, main_menu::kCustomFrameRateCommand, FormatString(L"Custom (%.2f fps) ...", double(rate)), chosen);
}

HRESULT CCorvixMavrenDlg::ApplyResolution(int32_t width, int32_t height)
{
    m_settings.m_renderWidth = CSettings::ClampedSize(&CSettings::m_renderWidth, width);
    m_settings.m_renderHeight = CSettings::ClampedSize(&CSettings::m_renderHeight, height);
    UpdateResolutionMenu();
    RebuildAllSceneObjects();
    UpdateAllViewWindowRects();
    // A view whose window keeps its size still compares its viewport with the new size.
    ForEachLiveView(*this, [](CCorvixMavrenView& view) { view.m_video.UpdateScaledWorkspace(); });
    return SaveSettings();
}

HRESULT CCorvixMavrenDlg::ApplyFrameTime(int64_t frameTime)
{
    m_settings.m_frameTime = frameTime;
    {
        ScopedLock lock(m_options.frameTimingLock);
        m_frameTime = frameTime;
        ComPtr<IRenderEngine> engine;
        m_videoThread.GetRenderEngine(engine.Put());
        if (engine) engine->SetFrameTime(frameTime);
    }
    UpdateFrameRateMenu();
    return SaveSettings();
}

HRESULT CCorvixMavrenDlg::ChooseTransition(const wchar_t* id)
{
    SetTransition(id);
    return SaveSettings();
}
