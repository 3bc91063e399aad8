// Start-up of the main window: from the dialog's first message to the armed
// timers, and the view windows that start-up (and later an added view) creates.
#include <commctrl.h>

#include <map>
#include <tuple>

#include "app/CorvixMavrenProxy.h"
#include "core/KRXMLParser.h"
#include "core/Log.h"
#include "core/XMLSerializeContext.h"
#include "interfaces/AudioMixer.h"
#include "interfaces/AudioProxy.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainMenuIds.h"
#include "platform/BStr.h"
#include "platform/HResult.h"

namespace {

constexpr DWORD kAutomationRemovedStyles = 0x80CC0000;  // popup, caption, system menu, sizing
constexpr DWORD kAutomationChildStyles = 0x44000000;    // child, clips siblings

// The foreground hooks of every main window of the process.
CriticalSection g_hookLock;
std::map<HWINEVENTHOOK, CCorvixMavrenDlg*>& HookMap()
{
    static std::map<HWINEVENTHOOK, CCorvixMavrenDlg*> map;
    return map;
}

void MakeChildWindow(HWND window)
{
    ::SetWindowLongPtrW(window, GWL_STYLE,
                        (::GetWindowLongPtrW(window, GWL_STYLE) & ~LONG_PTR(kAutomationRemovedStyles)) |
                            kAutomationChildStyles);
    ::SetWindowLongPtrW(window, GWL_EXSTYLE, ::GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Entries inserted by position from 'position' on, with ids counting from 'nextId'.
template <class Entry, class TextOf>
void InsertMenuEntries(HMENU menu, UINT position, std::vector<Entry*> entries, uint32_t& nextId, TextOf textOf)
{
    for (Entry* entry : entries) {
        entry->m_commandId = int32_t(nextId);
        const CString text = textOf(*entry);
        ::InsertMenuW(menu, position++, MF_BYPOSITION | MF_STRING, nextId++, text);
    }
}

template <class Entry> std::vector<Entry*> Pointers(std::vector<Entry>& list)
{
    std::vector<Entry*> pointers;
    for (Entry& entry : list) pointers.push_back(&entry);
    return pointers;
}

} // namespace

MainDlgStartup::~MainDlgStartup()
{
    if (keyboardHook) ::UnhookWindowsHookEx(keyboardHook);
    if (foregroundHook) {
        ScopedLock lock(g_hookLock);
        HookMap().erase(foregroundHook);
    }
}

void MainDlgStartup::RegisterForegroundHook(HWINEVENTHOOK hook, CCorvixMavrenDlg* dialog)
{
    foregroundHook = hook;
    ScopedLock lock(g_hookLock);
    HookMap()[hook] = dialog;
}

CCorvixMavrenDlg* MainDlgStartup::FindDialogOfHook(HWINEVENTHOOK hook)
{
    ScopedLock lock(g_hookLock);
    const auto found = HookMap().find(hook);
    return found == HookMap().end() ? nullptr : found->second;
}

BOOL CCorvixMavrenDlg::OnInitDialog()
{
    m_windowThread.Bind();
    m_appEvents.SetWindow(m_hWnd);
    m_carriedShowChanges.BindTo(m_hWnd, kShowChangesCarriedMessage);
    SetWindowForNotices(m_hWnd);
    TellClientsOfStartupNotices();
    CDialog::OnInitDialog();
    if (m_icon) {
        SendMessage(WM_SETICON, ICON_BIG, LPARAM(m_icon.Get()));
        SendMessage(WM_SETICON, ICON_SMALL, LPARAM(m_icon.Get()));
    }
    if (m_createdForAutomation) {
        MakeChildWindow(m_hWnd);
    } else if (HMENU menu = ::GetMenu(m_hWnd)) {
        for (UINT command : {main_menu::kAddBitmapCommand, main_menu::kBuyTransitionsCommand, main_menu::kUpdateCommand})
            ::DeleteMenu(menu, command, MF_BYCOMMAND);
    }
    if (SUCCEEDED(Initialize())) {
        SetTimer(kShowSweepTimer, ShowChanges::kSweepPeriodMs);
        return TRUE;
    }
    LogPrintf(L"CCorvixMavrenDlg: start-up failed 0x%08X", unsigned(m_startup.result));
    if (const CAutomationHold automation{m_appEvents.GetConsumer()}) automation->Fire_OnClose();
    EndDialog(2);
    return FALSE;
}

HRESULT CCorvixMavrenDlg::Initialize()
{
    const auto step = [this](HRESULT hr) {
        m_startup.result = hr;
        return FAILED(hr);
    };
    CString title;
    title.Format(L"Corvix Mavren #%d", int(m_instance));
    SetWindowText(title);

    // The preset resolutions and frame rates; a missing or broken file leaves both empty.
    {
        CString path;
        path.Format(L"%s%s", GetProgramFolder(), L"\\CorvixMavren\\CorvixMavrenData.xml");
        CXMLSerializeContext context(1, 0);
        if (context.Load(path, true)) {
            CXMLSerializeContext configuration = context.Child(L"configuration");
            if (configuration.GetNode()) configuration.ExchangeObject(m_data);
        }
    }

    // The kept volumes go to the sliders and the mixer within the ranges a client's write is held to.
    m_settings.m_micVolume = m_audio.HeldMicVolume(m_settings.m_micVolume);
    m_settings.m_speakerVolume = m_audio.HeldSpeakerVolume(m_settings.m_speakerVolume);

    m_videoThread.m_mainDlg = this;
    if (step(m_videoThread.InitRenderEngine(m_hWnd))) return m_startup.result;
    for (ComPtr<CCorvixMavrenView>& view : m_views)
        if (view && step(CreateViewWindows(*view))) return m_startup.result;
    if (step(m_plugins.publicContext && m_plugins.internalContext ? S_OK : E_OUTOFMEMORY)) return m_startup.result;

    std::map<CString, ComPtr<CGlobalScriptContext>> pages;
    {
        ScopedLock lock(m_plugins.contextsLock);
        pages = m_plugins.namedContexts;
    }
    for (auto& [name, context] : pages) StartScriptContextPage(context.Get());

    m_resPath.Empty();
    ApplyTooltipsXml();

    CCorvixMavrenSkype::Destroy(m_skype);
    if (m_settings.m_interactSkype) m_skype = CCorvixMavrenSkype::Create(this);

    if (!m_createdForAutomation) BuildViewMenus();
    PositionAllViewWindows();
    if (!(m_audioCaptureProxy && m_audioRenderProxy) && step(StartSoundEngine())) return m_startup.result;
    if (step(LoadDefaultPresentation())) return m_startup.result;

    // The two default inputs: the panels' microphone controls follow input 0,
    // the speaker controls input 1.
    m_audio.microphone = L"empty";
    m_audio.buttonMode = 2;
    m_audio.inputCount = 2;
    for (const auto& [id, volume, enabled] : {std::tuple{L"default:1", m_settings.m_micVolume, m_settings.m_captureMic},
                                              std::tuple{L"default", m_settings.m_speakerVolume,
                                                         m_settings.m_captureSpeaker}}) {
        CKRAudioInputMixDev input;
        input.m_id = id;
        input.m_level = double(volume) / 100;
        input.m_enable = enabled;
        m_audio.inputs.m_devices.push_back(input);
    }
    FreeAudioResources();
    BuildLoopbackMixGraph();

    for (CKREffectTransitionList* list : {&m_transitions, &m_edgeEffects, &m_effects})
        RegisterShaderObjects(*list, m_renderEngine.Get());
    for (ComPtr<CCorvixMavrenView>& view : m_views)
        if (view) FinishViewPanel(*view);

    SetTransition(m_settings.m_transition);
    m_camFormat.StartServer(m_channelName);
    m_foregroundWindow = ::GetForegroundWindow();
    SyncApplicationAudioProcess();

    if (HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                               OnForegroundEvent, 0, 0,
                                               WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS)) {
        m_foregroundHook = hook;
        m_startup.RegisterForegroundHook(hook, this);
    }
    if (!m_createdForAutomation) {
        s_keyboardHookWindow = m_hWnd;
        m_startup.keyboardHook = ::SetWindowsHookExW(WH_KEYBOARD, KeyboardHookProc, nullptr, ::GetCurrentThreadId());
    }
    for (const MainDlgTimer& timer : MainDlgTimerTable()) SetTimer(timer.id, timer.periodMs);
    return m_startup.result = S_OK;
}

void CALLBACK CCorvixMavrenDlg::OnForegroundEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG, LONG, DWORD,
                                                  DWORD)
{
    // The system's call comes under no handler of ours: the studio stays whole
    // until the event is done, whatever the audio sync lets in.
    const CUnwindHold entered;
    CCorvixMavrenDlg* dialog = MainDlgStartup::FindDialogOfHook(hook);
    if (!dialog || event != EVENT_SYSTEM_FOREGROUND) return;
    dialog->m_foregroundWindow = window;
    dialog->SyncApplicationAudioProcess();
}

void CCorvixMavrenDlg::BuildViewMenus()
{
    HMENU view = ::GetSubMenu(::GetMenu(m_hWnd), main_menu::kViewMenu);
    if (!view) return;
    uint32_t nextId = 32804;
    InsertMenuEntries(::GetSubMenu(view, main_menu::kResolutionMenu), 2, Pointers(m_data.m_resolutions), nextId,
                      [](const CCorvixMavrenDataRes& entry) { return entry.GetMenuText(); });
    InsertMenuEntries(::GetSubMenu(view, main_menu::kFrameRateMenu), 2, Pointers(m_data.m_frameRates), nextId,
                      [](const CCorvixMavrenDataFps& entry) { return entry.GetMenuText(); });
    std::vector<CKREffectTransition*> transitions;
    for (auto& [id, entry] : m_transitions.m_entries) transitions.push_back(&entry);
    InsertMenuEntries(::GetSubMenu(view, main_menu::kTransitionMenu), 3, transitions, nextId,
                      [](const CKREffectTransition& entry) {
                          CString text = entry.m_name;
                          text.Replace(L"&", L"&&");
                          return text;
                      });
    m_startup.nextCommandId = nextId;
    UpdateResolutionMenu();
    UpdateFrameRateMenu();
    HMENU menu = ::GetMenu(m_hWnd);
    const auto check = [menu](UINT command, int32_t on) {
        ::CheckMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    };
    check(main_menu::kDevOutCommand, m_settings.m_enableDevOut);
    check(main_menu::kHighlightCommand, m_settings.m_highlightSources);
    check(main_menu::kSkypeCommand, m_settings.m_interactSkype);
    RefreshAllScenes();
}

void CCorvixMavrenDlg::RefreshAllScenes()
{
    for (ComPtr<CVideoPlaceConfig>& scene : m_scenes.m_scenes)
        if (scene) scene->NotifySceneChanged();
}

void CCorvixMavrenDlg::PositionAllViewWindows()
{
    for (ComPtr<CCorvixMavrenView>& view : m_views)
        if (view && view->m_created) UpdateViewWindowRect(*view);
}

HRESULT CCorvixMavrenDlg::StartSoundEngine()
{
    ComPtr<IAudioMixer> engine;
    RETURN_IF_FAILED(engine.CreateInstance(CLSID_SoundEngine));
    m_audio.soundWorker.Stop();
    ComPtr<IAudioProxyServer> proxy;
    RETURN_IF_FAILED(proxy.CreateInstance(CLSID_AudioProxyServer));
    const BStr name(m_audioProxyName);
    RETURN_IF_FAILED(proxy->SetProxyName(name));
    RETURN_IF_FAILED(proxy->SetDevice(-1));
    RETURN_IF_FAILED(proxy->Start());
    ComPtr<IAudioProxyChannel> channel;
    RETURN_IF_FAILED(engine.As(channel));
    RETURN_IF_FAILED(channel->SetProxyName(name));
    m_audio.soundWorker.m_object = proxy;
    if (!m_audioCaptureProxy) m_audioCaptureProxy = engine;
    if (!m_audioRenderProxy) m_audioRenderProxy = engine;
    return S_OK;
}

HRESULT CCorvixMavrenDlg::LoadDefaultPresentation()
{
    // The stored show, made first from the scenes it is to describe when a change is pending.
    const CString stored = PresentationXml();
    FirstViewScene() = SceneKey(0, CString());
    m_scenes.RemoveAllScenes();
    m_scenes.m_keyedScenes.clear();
    m_scenes.EnsureSceneCount(1);
    SyncSceneSelection();
    ComPtr<CVideoPlaceConfig> holding;
    if (SUCCEEDED(m_scenes.CreateScene(holding))) {
        holding->m_holding = true;
        m_scenes.m_holdingScene = holding;
    }
    RETURN_IF_FAILED(LoadPresentation(kDefaultPresentation));
    // The default scenes make no text while a stored show replaces them: one made
    // as that load begins would stand for the stored show until the next change.
    m_showChanges.Clear();
    // One broken stored value must not stop every start: the default scenes stay.
    // (A stored value that does not load was kept beside itself at construction;
    // this one was set since.)
    if (stored.Left(1) == L"<" && FAILED(LoadPresentation(stored)))
        LogPrintf(L"The saved show did not load (%s); the default scenes are shown", m_refusal);
    // The show is the one the key holds (or none was kept there): nothing to write yet.
    m_showChanges.Clear();
    // A key without a show: the default show's text as the studio starts with it
    // is nothing to write either, when start-up's later steps make it again the
    // same (a client's studio that saved there meanwhile keeps its show).
    if (m_keyShare.showOnKey.IsEmpty() && !(m_flags & kFlagNoRegistry)) {
        m_showChanges.Add(ShowChange::OfWholeShow(), ::GetTickCount64());
        m_keyShare.showAsStarted = PresentationXml();
    }
    m_startup.storedPresentationRead = true;
    return S_OK;
}

HRESULT CCorvixMavrenDlg::CreateViewWindows(CCorvixMavrenView& view)
{
    const auto html = m_viewHtml.find(view.m_index);  // "viewhtml:" takes the place of the window's flags
    view.m_panelFlags = html != m_viewHtml.end()
                            ? html->second
                            : ((m_flags & kFlagHtmlPanel) ? 1u : 0u) | ((m_flags & kFlagHtmlProperties) ? 2u : 0u);
    HWND parent = m_hWnd;
    if (view.m_index != 0) {
        view.m_previewDlg.SetParentWindow(m_createdForAutomation ? GetParent() : nullptr);
        RETURN_HR_IF(E_FAIL, !view.m_previewDlg.Create(CCorvixMavrenPreviewDlg::kTemplateId));
        if (m_createdForAutomation) MakeChildWindow(view.m_previewDlg.m_hWnd);
        parent = view.m_previewDlg.m_hWnd;
        view.m_layout.container = parent;  // the layout sizes this window, not the main one
    }
    // Making the workspace window runs its start-up; a window whose start-up
    // failed only hides itself, so it is destroyed here and the creation fails.
    view.m_video.SetParentWindow(parent);
    if (!view.m_video.Create(CVideoDlg::kTemplateId) || FAILED(view.m_video.m_initResult)) {
        LogPrintf(L"CCorvixMavrenDlg: view %d has no workspace (0x%08X)", int(view.m_index),
                  unsigned(view.m_video.m_initResult));
        view.m_video.DestroyWindow();
        return E_FAIL;
    }
    view.m_window = view.m_video.m_hWnd;
    view.m_layoutMode = view.m_index == 0 ? 0 : 1;
    view.m_props.SetParentWindow(parent);
    RETURN_HR_IF(E_FAIL, !view.m_props.Create(CPropsDlg::kTemplateId));
    view.m_panelWindow = view.m_props.m_hWnd;
    view.m_layout.panelSize = view.m_props.m_preferredSize;
    const bool bottomPanel = (view.m_panelFlags & CCorvixMavrenView::kOptionBottomPanel) != 0;
    if (bottomPanel) RETURN_IF_FAILED(OpenBottomPanel(view, parent));
    // The bottom panel's page takes the place of the scenes-and-sources panel.
    ::ShowWindow(view.m_window, SW_SHOW);
    if (!bottomPanel) ::ShowWindow(view.m_panelWindow, SW_SHOW);
    // The layout makes room for the panel below the workspace.
    view.m_layout.panelShown = true;

    view.m_micVolume.SetRange(0, m_audio.maxMicVolume, FALSE);
    view.m_speakerVolume.SetRange(0, m_audio.maxSpeakerVolume, FALSE);
    // Two meter rows, one per channel, over 0..128: the meters graph's levels
    // reach 127. The slider is moved by the pointer only, so it keeps no steps.
    view.m_micVolume.SetMeterRange(0, 128, 2, FALSE);
    view.m_speakerVolume.SetMeterRange(0, 128, 2, FALSE);
    view.m_micVolume.SetPos(m_settings.m_micVolume);
    view.m_speakerVolume.SetPos(m_settings.m_speakerVolume);
    view.m_micButton.SetState(m_settings.m_captureMic, FALSE);
    view.m_speakerButton.SetState(m_settings.m_captureSpeaker, FALSE);
    if (view.m_index != 0 && !m_views.empty() && m_views[0] && m_views[0]->m_window) {
        const CCorvixMavrenView& first = *m_views[0];
        view.m_micVolume.SetPos(first.m_micVolume.GetPos());
        view.m_speakerVolume.SetPos(first.m_speakerVolume.GetPos());
        view.m_micButton.SetState(first.m_micButton.GetState(), FALSE);
        view.m_speakerButton.SetState(first.m_speakerButton.GetState(), FALSE);
    }
    {
        ScopedLock lock(m_videoThread.m_sceneLock);  // the composition thread reads it
        view.m_created = 1;
        view.m_shown = 1;  // its video window is shown: the items' view queries find it
    }
    return S_OK;
}

HRESULT CCorvixMavrenDlg::OpenBottomPanel(CCorvixMavrenView& view, HWND parent)
{
    CString key, pageFile, page, base, configuration;
    key.Format(L"bottompanel%u", unsigned(view.m_index));
    pageFile.Format(L"corvixpanel%u.html", unsigned(view.m_index));
    OpenHtmlWindow(page, key, pageFile, base, configuration, nullptr, GetLocalPagesFolder());
    CControlHtmlDlg& panel = view.m_html;
    panel.SetConfiguration(configuration);
    panel.SetParentWindow(parent);
    RETURN_HR_IF(E_FAIL, !panel.Create(CControlHtmlDlg::kTemplateId));
    ::SetWindowLongPtrW(panel.m_hWnd, GWL_STYLE,
                        (::GetWindowLongPtrW(panel.m_hWnd, GWL_STYLE) & ~LONG_PTR(WS_POPUP | WS_CAPTION)) | WS_CHILD);
    ::SetParent(panel.m_hWnd, parent);
    view.m_htmlPanelWindow = view.m_layout.htmlPanel = panel.m_hWnd;
    LoadHtmlScriptPage(panel, page, base, 0);
    return S_OK;
}

void CCorvixMavrenDlg::FinishViewPanel(CCorvixMavrenView& view)
{
    const HWND bottomPanel = view.m_html.m_hWnd;
    if (bottomPanel) {
        ::ShowWindow(bottomPanel, SW_SHOW);
        view.m_html.ExecuteScript(L"OnInitDone();");
    }
    using FilterFunction = BOOL(WINAPI*)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);
    const auto filter = reinterpret_cast<FilterFunction>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"User32.dll"), "ChangeWindowMessageFilterEx")));
    if (!filter) return;
    for (HWND window : {view.m_window, view.m_props.m_sourceList.m_hWnd,
                        bottomPanel ? view.m_html.GetBrowserWindow() : HWND(nullptr)}) {
        if (!window) continue;
        filter(window, WM_DROPFILES, MSGFLT_ALLOW, nullptr);
        filter(window, 73 /* WM_COPYGLOBALDATA */, MSGFLT_ALLOW, nullptr);
    }
}

HRESULT RegisterShaderObjects(CKREffectTransitionList& list, IRenderEngine* engine)
{
    RETURN_HR_IF_NULL(E_POINTER, engine);
    for (auto& [id, entry] : list.m_entries) {
        entry.m_shaderObject.Reset();
        CString objectId;
        objectId.Format(L"pixshader-%s-%s", list.m_elementName, entry.m_id);
        ComPtr<IRenderEngineObject> object;
        if (SUCCEEDED(CreateShaderObject(engine, objectId, entry.m_pixelShader, object))) entry.m_shaderObject = object;
    }
    return S_OK;
}
