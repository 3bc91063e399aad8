// The classic main menu: one table of command ids and their handlers, the
// entries the view menus add (resolutions, frame rates, transitions), the help
// document, and the window procedure's transition-done and DPI messages.
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "core/Log.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/FailureWords.h"
#include "mainwindow/MainMenuIds.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"
#include "views/AboutDlg.h"
#include "views/ScreenSelDlg.h"
#include "views/VideoFpsDlg.h"
#include "views/VideoSizeDlg.h"

namespace {

using Dlg = CCorvixMavrenDlg;

constexpr wchar_t kUpdatePage[] = L"https://www.corvixmavren.com/update";
constexpr wchar_t kTransitionsPage[] = L"https://www.corvixmavren.com/transitions";
constexpr wchar_t kSkypeGameSource[] =
    L"<src pid=\"0\" handle=\"0\" GapiType=\"\" width=\"0\" height=\"0\" imagename=\"%s\" replace=\"skype_logo.png\" />";
constexpr uint32_t kImageSource = 4, kGameSource = 7;

HINSTANCE ShellOpen(HWND owner, const wchar_t* file)
{
    return ::ShellExecuteW(owner, L"open", file, nullptr, nullptr, SW_SHOWNORMAL);
}

// What a shell open's answer (above 32 when it worked) means, as a code.
HRESULT ShellOpenResult(HINSTANCE opened)
{
    const INT_PTR answer = reinterpret_cast<INT_PTR>(opened);
    if (answer > 32) return S_OK;
    switch (answer) {
    case 0:
    case SE_ERR_OOM:
        return E_OUTOFMEMORY;
    case SE_ERR_NOASSOC:
    case SE_ERR_ASSOCINCOMPLETE:
        return HRESULT_FROM_WIN32(ERROR_NO_ASSOCIATION);
    case SE_ERR_SHARE:
        return HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);
    case SE_ERR_DLLNOTFOUND:
        return HRESULT_FROM_WIN32(ERROR_DLL_NOT_FOUND);
    default:
        // The low answers are the system's error numbers (file or path not found, access denied).
        return answer < SE_ERR_SHARE ? HRESULT_FROM_WIN32(DWORD(answer)) : E_FAIL;
    }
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

// The size, frame-rate, region and About dialogs, modal over the main window
// and coloured by it.
Dlg* MainWindowOf(HWND owner) { return dynamic_cast<Dlg*>(CWnd::FromHandlePermanent(owner)); }

bool AskVideoSize(HWND owner, SIZE& size)
{
    CVideoSizeDlg dialog(owner);
    dialog.m_owner = MainWindowOf(owner);
    dialog.m_width = size.cx;
    dialog.m_height = size.cy;
    if (dialog.DoModal() != IDOK) return false;
    size = {dialog.m_width, dialog.m_height};
    return true;
}

bool AskFrameTime(HWND owner, int64_t& frameTime)
{
    CVideoFpsDlg dialog(owner);
    dialog.m_owner = MainWindowOf(owner);
    dialog.m_frameTime = frameTime;
    if (dialog.DoModal() != IDOK) return false;
    frameTime = dialog.m_frameTime;
    return true;
}

bool PickScreenRegion(HWND owner, Dlg::MenuPrompts::ScreenRegion& region)
{
    CScreenSelDlg picker(owner);
    if (picker.DoModal() != IDOK) return false;
    region = {picker.m_target, picker.m_selection, picker.m_client, picker.m_monitorName};
    return true;
}

void ShowAbout(HWND owner)
{
    CAboutDlg dialog(owner);
    dialog.m_owner = MainWindowOf(owner);
    dialog.DoModal();
}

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
    if (CCorvixMavrenView* view = FirstView(dlg)) view->m_props.ShowCameraMenu(UserAdd(), nullptr, 0);
}

void AddGameSource(Dlg& dlg)
{
    if (CCorvixMavrenView* view = FirstView(dlg)) view->m_props.ShowGameSourceMenu(UserAdd(), nullptr, 0, false);
}

void AddMediaFile(Dlg& dlg)
{
    if (CCorvixMavrenView* view = FirstView(dlg)) view->m_props.AddMediaFileForUser(UserAdd());
}

void AddUrl(Dlg& dlg)
{
    if (CCorvixMavrenView* view = FirstView(dlg)) view->m_props.AddLiveStreamForUser(UserAdd());
}

void AddBitmap(Dlg& dlg)
{
    CString path;
    if (!Dlg::s_menuPrompts.pickFile(dlg.m_hWnd, false, L"bmp", L"bitmap files|*.*||", path)) return;
    CCorvixMavrenView* view = FirstView(dlg);
    if (!view || FAILED(view->m_video.AddSourceToScene(UserAdd(), path, nullptr, kImageSource))) return;
    dlg.OnPresentationModified();
}

void AddSkype(Dlg& dlg)
{
    CCorvixMavrenView* view = FirstView(dlg);
    if (!view) return;
    ComPtr<CVideoItem> item;
    if (FAILED(view->m_video.AddSourceToScene(UserAdd(), FormatString(kSkypeGameSource, L"skype.exe"), L"Skype",
                                              kGameSource, &item)) ||
        !item)
        return;
    if (CVideoSource* source = item->GetSource()) source->SetProperty(L"GameCapHideInactive", L"1", Dlg::kFullAccess);
}

void AddScreenRegion(Dlg& dlg)
{
    Dlg::MenuPrompts::ScreenRegion region;
    if (!Dlg::s_menuPrompts.pickScreenRegion(dlg.m_hWnd, region)) return;
    if (CVideoPlaceConfig* scene = FirstViewScene(dlg))
        scene->AddScreenRegionItem(UserAdd(), region.window, region.rect, region.client, region.monitor, nullptr);
}

void RemoveSource(Dlg& dlg) { PanelAction<&CPropsDlg::RemoveSelectedItems>(dlg); }

void Exit(Dlg& dlg)
{
    if (!dlg.HideForAutomationClient()) dlg.EndMainDialog(IDOK);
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
    ToggleChecked(dlg, dlg.m_settings.m_enableDevOut, main_menu::kDevOutCommand);
    dlg.UpdateVCamState();
    dlg.SaveSettings();
}

void InteractSkype(Dlg& dlg)
{
    if (ToggleChecked(dlg, dlg.m_settings.m_interactSkype, 32785))
        dlg.m_skype = CCorvixMavrenSkype::Create(&dlg);
    else
        CCorvixMavrenSkype::Destroy(dlg.m_skype);
}

void LoadPresentation(Dlg& dlg)
{
    CString path;
    if (!Dlg::s_menuPrompts.pickFile(nullptr, false, L"MPres", L"Mavren presentations|*.MPres||", path)) return;
    const HRESULT hr = dlg.LoadPresentation(path);
    if (FAILED(hr))
        dlg.TellUserFailure(L"The presentation could not be loaded from " + path, hr, dlg.m_refusal,
                            L"The scenes are unchanged.", nullptr);
}

void SavePresentation(Dlg& dlg)
{
    CString path;
    if (!Dlg::s_menuPrompts.pickFile(nullptr, true, L"MPres", L"Mavren presentations|*.MPres||", path)) return;
    const HRESULT hr = dlg.SavePresentation(path);
    if (FAILED(hr)) dlg.TellUserFailure(L"The presentation could not be saved to " + path, hr);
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
    {32772, &AddMediaFile},
    {32773, &AddBitmap},
    {32774, &AddUrl},
    {32775, &RemoveSource},
    {32776, &Exit},
    {32778, &CustomResolution},
    {32779, &HighlightSources},
    {32781, &CustomFrameRate},
    {main_menu::kDevOutCommand, &DeviceOutput},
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
                                                                 &AskVideoSize,     &AskFrameTime,
                                                                 &PickScreenRegion, &ShowAbout};

void CCorvixMavrenDlg::TellUserFailure(const CString& what, HRESULT hr, const wchar_t* outcome, HWND over)
{
    TellUserFailure(what, hr, CString(), outcome, over);
}

void CCorvixMavrenDlg::TellUserFailure(const CString& what, HRESULT hr, const CString& words, const wchar_t* outcome,
                                       HWND over)
{
    CString text;
    text.Format(L"%s: %s (error 0x%08X).", what.GetString(), (words.IsEmpty() ? FailureWords(hr) : words).GetString(),
                unsigned(hr));
    if (outcome) text += CString(L" ") + outcome;
    ::MessageBoxW(over ? over : m_hWnd, text, GetWindowText(), MB_OK | MB_ICONERROR);
}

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
    const CString manual = GetProgramFolder() + L"\\CorvixMavren\\CorvixMavren.pdf";
    // A manual that is not there is told as such, before the shell would say
    // it in words of its own or not at all.
    HRESULT hr = S_OK;
    if (::GetFileAttributesW(manual) == INVALID_FILE_ATTRIBUTES) hr = HRESULT_FROM_WIN32(::GetLastError());
    else hr = ShellOpenResult(s_menuPrompts.shellOpen(m_hWnd, L"\"" + manual + L"\""));
    if (SUCCEEDED(hr)) return S_OK;
    const CString what = L"The manual could not be opened: " + manual;
    LogPrintf(L"%s: %s (0x%08X)", what.GetString(), FailureWords(hr).GetString(), unsigned(hr));
    TellUserFailure(what, hr);
    return hr;
}

LRESULT CCorvixMavrenDlg::OnTransitionDone(WPARAM index, LPARAM)
{
    if (index >= m_views.size() || !m_views[index]) return 0;
    CCorvixMavrenView& view = *m_views[index];
    if (!view.m_created || !view.m_video.m_transition.m_donePosted) return 0;
    view.m_video.m_transition.Finish();
    view.RebuildWorkspaceObjects();
    return 0;
}

LRESULT CCorvixMavrenDlg::OnDpiChanged(WPARAM wParam, LPARAM lParam)
{
    // A panel's page may change the views while it is told: the walk goes over
    // the views as they were, held.
    const std::vector<ComPtr<CCorvixMavrenView>> views = m_views;
    for (const ComPtr<CCorvixMavrenView>& view : views)
        if (view && view->m_created && view->m_panelWindow)
            ::SendMessageW(view->m_panelWindow, WM_DPICHANGED, wParam, lParam);
    return 0;
}
