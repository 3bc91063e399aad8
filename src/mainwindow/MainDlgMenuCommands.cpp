// The classic main menu: one table of command ids and their handlers, the
// entries the view menus add (resolutions, frame rates, transitions), the help
// document, and the window procedure's transition-done and DPI messages.
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

using Dlg = CCorvixMavrenDlg;

constexpr wchar_t kUpdatePage[] = L"https://www.corvixmavren.com/update";
constexpr wchar_t kTransitionsPage[] = L"https://www.corvixmavren.com/transitions";
constexpr wchar_t kSkypeGameSource[] =
    L"<src pid=\"0\" handle=\"0\" GapiType=\"\" width=\"0\" height=\"0\" imagename=\"%s\" replace=\"skype_logo.png\" />";
constexpr uint32_t kImageSource = 4, kGameSource = 7;
constexpr UINT kDevOutCommand = 32783;

HINSTANCE ShellOpen(HWND owner, const wchar_t* file)
{
    return ::ShellExecuteW(owner, L"open", file, nullptr, nullptr, SW_SHOWNORMAL);
}

// The file dialog in the new style; the filter's '|' separators become NULs.
bool PickFile(HWND owner, bool save, const wchar_t* extension, const wchar_t* filter, CString& path)
{
    std::wstring filters(filter);
    std::replace(filters.begin(), filters.end(), L'|', L'\0');
    wchar_t file[MAX_PATH] = {};
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filters.c_str();
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrDefExt = extension;
    dialog.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
    if (!(save ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog))) return false;
    path = file;
    return true;
}

// The size, frame-rate, region and About dialogs come with the workspace
// views' dialogs; until then they answer as cancelled.
bool Cancelled(HWND, SIZE&) { return false; }
bool CancelledFrameTime(HWND, int64_t&) { return false; }
bool CancelledRegion(HWND, RECT&) { return false; }
void NoAbout(HWND) {}

// What the add commands report as the origin of the item they add.
ItemAddParams UserAdd()
{
    ItemAddParams params;
    params.eventType = L"user_add";
    return params;
}

CCorvixMavrenView* FirstView(Dlg& dlg) { return dlg.m_views.empty() ? nullptr : dlg.m_views[0].Get(); }

CVideoPlaceConfig* FirstViewScene(Dlg& dlg)
{
    CCorvixMavrenView* view = FirstView(dlg);
    return view ? view->m_currentScene.Get() : nullptr;
}

template <void (CPropsDlg::*Action)()>
void PanelAction(Dlg& dlg)
{
    if (CCorvixMavrenView* view = FirstView(dlg)) (view->m_props.*Action)();
}

void AddCamera(Dlg& dlg)
{
    if (CCorvixMavrenView* view = FirstView(dlg)) view->m_props.ShowCameraMenu(nullptr, 0);
}

void AddGameSource(Dlg& dlg)
{
    if (CCorvixMavrenView* view = FirstView(dlg)) view->m_props.ShowGameSourceMenu(nullptr, 0, false);
}

void AddBitmap(Dlg& dlg)
{
    CString path;
    if (!Dlg::s_menuPrompts.pickFile(dlg.m_hWnd, false, L"bmp", L"bitmap files|*.*||", path)) return;
    CVideoPlaceConfig* scene = FirstViewScene(dlg);
    if (!scene || FAILED(scene->AddItem(UserAdd(), path, nullptr, kImageSource))) return;
    dlg.OnPresentationModified();
}

void AddSkype(Dlg& dlg)
{
    CVideoPlaceConfig* scene = FirstViewScene(dlg);
    if (!scene) return;
    ComPtr<CVideoItem> item;
    if (FAILED(scene->AddItem(UserAdd(), FormatString(kSkypeGameSource, L"skype.exe"), L"Skype", kGameSource, &item)) ||
        !item)
        return;
    if (CVideoSource* source = item->GetSource()) source->SetProperty(L"GameCapHideInactive", L"1", Dlg::kFullAccess);
}

void AddScreenRegion(Dlg& dlg)
{
    RECT region{};
    if (!Dlg::s_menuPrompts.pickScreenRegion(dlg.m_hWnd, region)) return;
    if (CVideoPlaceConfig* scene = FirstViewScene(dlg))
        scene->AddScreenRegionItem(UserAdd(), nullptr, region, 0, nullptr, nullptr);
}

void RemoveSource(Dlg& dlg) { PanelAction<&CPropsDlg::RemoveSelectedItems>(dlg); }

void Exit(Dlg& dlg)
{
    // With an automation client the window only hides: the client owns it.
    if (dlg.m_automationOwner) {
        dlg.m_appEvents.DispatchEvent(CAppEvent{});  // OnClose
        dlg.ShowWindow(SW_HIDE);
        return;
    }
    dlg.EndDialog(IDOK);
}

void CustomResolution(Dlg& dlg)
{
    SIZE size{LONG(dlg.m_settings.m_customWidth), LONG(dlg.m_settings.m_customHeight)};
    if (Dlg::s_menuPrompts.askVideoSize(dlg.m_hWnd, size)) dlg.ApplyResolution(size.cx, size.cy);
}

void CustomFrameRate(Dlg& dlg)
{
    int64_t frameTime = dlg.m_settings.m_customFrameTime;
    if (Dlg::s_menuPrompts.askFrameTime(dlg.m_hWnd, frameTime)) dlg.ApplyFrameTime(frameTime);
}

// A menu flag of the settings: toggled, the item checked by its new value.
bool ToggleChecked(Dlg& dlg, int32_t& flag, UINT command)
{
    flag = flag ? 0 : 1;
    if (HMENU menu = ::GetMenu(dlg.m_hWnd))
        ::CheckMenuItem(menu, command, MF_BYCOMMAND | (flag ? MF_CHECKED : MF_UNCHECKED));
    return flag != 0;
}

void HighlightSources(Dlg& dlg)
{
    ToggleChecked(dlg, dlg.m_settings.m_highlightSources, 32779);
    dlg.SaveSettings();
}

void DeviceOutput(Dlg& dlg)
{
    ToggleChecked(dlg, dlg.m_settings.m_enableDevOut, kDevOutCommand);
    dlg.UpdateVCamState();
    dlg.SaveSettings();
}

void InteractSkype(Dlg& dlg)
{
    if (ToggleChecked(dlg, dlg.m_settings.m_interactSkype, 32785))
        dlg.m_skype = std::make_unique<CCorvixMavrenSkype>(&dlg);
    else
        dlg.m_skype.reset();
}

void LoadPresentation(Dlg& dlg)
{
    CString path;
    if (Dlg::s_menuPrompts.pickFile(nullptr, false, L"MPres", L"Mavren presentations|*.MPres||", path))
        dlg.LoadPresentation(path);
}

void SavePresentation(Dlg& dlg)
{
    CString path;
    if (Dlg::s_menuPrompts.pickFile(nullptr, true, L"MPres", L"Mavren presentations|*.MPres||", path))
        dlg.SavePresentation(path);
}

void NewPresentation(Dlg& dlg) { dlg.NewPresentation(); }
void Help(Dlg& dlg) { dlg.OpenHelp(); }
void About(Dlg& dlg) { Dlg::s_menuPrompts.showAbout(dlg.m_hWnd); }
void Update(Dlg& dlg) { Dlg::s_menuPrompts.shellOpen(dlg.m_hWnd, kUpdatePage); }
void BuyTransitions(Dlg& dlg) { Dlg::s_menuPrompts.shellOpen(dlg.m_hWnd, kTransitionsPage); }
void Broadcast(Dlg& dlg) { dlg.m_appEvents.FireShowSettings(L"livestreaming"); }

void NoTransition(Dlg& dlg) { dlg.ChooseTransition(L""); }

struct MenuCommand {
    UINT id;
    void (*handler)(Dlg&);
};

constexpr MenuCommand kMenuCommands[] = {
    {32771, &AddCamera},
    {32772, &PanelAction<&CPropsDlg::AddMediaFile>},
    {32773, &AddBitmap},
    {32774, &PanelAction<&CPropsDlg::AddLiveStream>},
    {32775, &RemoveSource},
    {32776, &Exit},
    {32778, &CustomResolution},
    {32779, &HighlightSources},
    {32781, &CustomFrameRate},
    {kDevOutCommand, &DeviceOutput},
    {32785, &InteractSkype},
    {32786, &LoadPresentation},
    {32787, &SavePresentation},
    {32788, &NewPresentation},
    {32789, &Help},
    {32790, &About},
    {32794, &Update},
    {32796, &NoTransition},
    {32797, &BuyTransitions},
    {32799, &AddScreenRegion},
    {32800, &Broadcast},
    {32802, &AddGameSource},
    {32803, &AddSkype},
};

// The view menus' entries: a resolution or frame rate is applied, a transition
// chosen; false when no entry has the id.
bool RunViewMenuEntry(Dlg& dlg, UINT id)
{
    for (const CCorvixMavrenDataRes& entry : dlg.m_data.m_resolutions) {
        if (UINT(entry.m_commandId) != id) continue;
        dlg.ApplyResolution(entry.m_width, entry.m_height);
        return true;
    }
    for (const CCorvixMavrenDataFps& entry : dlg.m_data.m_frameRates) {
        if (UINT(entry.m_commandId) != id) continue;
        dlg.ApplyFrameTime(entry.m_frameTime);
        return true;
    }
    bool found = false;
    std::vector<CString> ids;
    for (const auto& [key, entry] : dlg.m_transitions.m_entries)
        if (UINT(entry.m_commandId) == id) ids.push_back(entry.m_id);
    for (const CString& transition : ids) {
        dlg.ChooseTransition(transition);
        found = true;
    }
    return found;
}

} // namespace

CCorvixMavrenDlg::MenuPrompts CCorvixMavrenDlg::s_menuPrompts = {&ShellOpen,        &PickFile,
                                                                 &Cancelled,        &CancelledFrameTime,
                                                                 &CancelledRegion, &NoAbout};

bool CCorvixMavrenDlg::RunMenuCommand(UINT id)
{
    for (const MenuCommand& command : kMenuCommands) {
        if (command.id != id) continue;
        command.handler(*this);
        return true;
    }
    return id >= 32804 && RunViewMenuEntry(*this, id);
}

HRESULT CCorvixMavrenDlg::OpenHelp(const wchar_t*)
{
    CString document;
    document.Format(L"\"%s\\CorvixMavren\\CorvixMavren.pdf\"", GetProgramFolder());
    s_menuPrompts.shellOpen(m_hWnd, document);
    return S_OK;
}

LRESULT CCorvixMavrenDlg::OnTransitionDone(WPARAM index, LPARAM)
{
    if (index >= m_views.size() || !m_views[index]) return 0;
    CCorvixMavrenView& view = *m_views[index];
    if (!view.m_created || !view.m_transitionDone.exchange(0)) return 0;
    view.m_video.m_transition.Finish();
    view.RebuildWorkspaceObjects();
    return 0;
}

LRESULT CCorvixMavrenDlg::OnDpiChanged(WPARAM wParam, LPARAM lParam)
{
    for (const ComPtr<CCorvixMavrenView>& view : m_views)
        if (view && view->m_created && view->m_panelWindow)
            ::SendMessageW(view->m_panelWindow, WM_DPICHANGED, wParam, lParam);
    return 0;
}
