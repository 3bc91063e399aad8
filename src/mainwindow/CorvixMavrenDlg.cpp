#include "mainwindow/CorvixMavrenDlg.h"

#include <cstdlib>
#include <ctime>
#include <new>

#include "core/RandomUnit.h"
#include "core/StringHelpers.h"
#include "core/SystemVersion.h"
#include "mainwindow/CarriedSourceRefreshes.h"
#include "platform/ErrorInfo.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

const wchar_t CCorvixMavrenDlg::kDefaultRegistryRoot[] = L"SOFTWARE\\Tessaly\\CorvixMavren";

const wchar_t kDefaultPresentation[] =
    L"<configuration><placement name=\"Scene 1\"/><placement name=\"Scene 2\"/><placement name=\"Scene 3\"/>"
    L"<placement name=\"Scene 4\"/></configuration>";

namespace {

constexpr REGSAM kRegistryAccess = 0xF003F;  // KEY_ALL_ACCESS

// The capture graphs' option bits that the construction flags switch on.
uint32_t GraphFlagsFromFlags(uint32_t flags)
{
    uint32_t graphFlags = 0;
    if (flags & CCorvixMavrenDlg::kFlagEvr) graphFlags |= 0x8;
    graphFlags |= flags & (CCorvixMavrenDlg::kFlagDx11Renderer | CCorvixMavrenDlg::kFlagDx11Scaler);
    if (flags & CCorvixMavrenDlg::kFlagNoCopyFilter) graphFlags |= 0x10;
    if (flags & CCorvixMavrenDlg::kFlagEvrHwCapture) graphFlags |= 0x200;
    return graphFlags;
}

// Screen-capture modes the system offers: mode 2 needs Windows 8, modes 4, 6, 7
// and 8 Windows 10.
uint32_t AllowedCaptureModes(uint32_t modes, const SystemVersionFlags& version)
{
    if (!version.windows8) modes &= ~(1u << 2);
    if (!version.windows10) modes &= ~((1u << 4) | (1u << 6) | (1u << 7) | (1u << 8));
    return modes;
}

} // namespace

CCorvixMavrenDlg::CCorvixMavrenDlg(CWnd* parent, const wchar_t* registryRoot, uint32_t flags, const wchar_t* channel,
                                   HRESULT* result, ICorvixScriptDllPropertyBag* propertyBag)
    : CDialog(kTemplateId, parent), CUIEventHandler(this)
{
    m_lifetime->Attach(this);
    if (result) *result = S_OK;
    // Items that leave their scene go to the holding scene, which takes nothing else.
    if (SUCCEEDED(m_scenes.CreateScene(m_scenes.m_holdingScene))) m_scenes.m_holdingScene->m_holding = true;

    // Without a registry root the key is not even created: nothing of the
    // window's settings reaches the registry.
    HRESULT keyOpened = S_OK;
    if (!(flags & kFlagNoRegistry)) {
        m_registryRoot = registryRoot ? registryRoot : kDefaultRegistryRoot;
        keyOpened = m_registry.CreateKey(HKEY_CURRENT_USER, m_registryRoot, kRegistryAccess);
    }

    m_flags = flags | kFlagRenderEngine3;
    const HRESULT viewsCreated = CreateViews();
    if (FAILED(viewsCreated)) {
        if (result) *result = viewsCreated;
        return;
    }

    m_clipboardFormat = RegisterClipboardFormatW(L"CorvixVideoItem");
    m_icon.Reset(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconId), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)));

    const SystemVersionFlags& version = ProcessVersionFlags();
    m_windows8 = version.windows8;
    m_windows10 = version.windows10;
    m_graphFlags |= GraphFlagsFromFlags(m_flags);
    m_settings.m_scrCap.m_w8MipMaps = (m_flags & kFlagW8MipMaps) ? 1 : 0;
    m_settings.m_scrCap.m_allowedModes = AllowedCaptureModes(m_settings.m_scrCap.m_allowedModes, version);

    const HRESULT instance = TakeInstanceMutex(channel);
    if (FAILED(instance)) {
        if (result) *result = instance;
        return;
    }
    MakeChannelName(channel);
    m_audioProxyName.Format(L"Corvix_AudioProxy_%s", NewGuidText(true));

    if (FAILED(keyOpened)) {
        StudioNotice notice;
        notice.text = FormatString(L"The settings key HKEY_CURRENT_USER\\%s could not be opened or made (%s, 0x%08X): "
                                   L"the default settings are used, and nothing of this studio (its show and settings) "
                                   L"will be kept.",
                                   EscapeControlChars(m_registryRoot).GetString(),
                                   SystemFailureText(keyOpened).GetString(), unsigned(keyOpened));
        notice.forPages = L"The settings could not be opened or made: the default settings are used, and nothing of "
                          L"this studio (its show and settings) will be kept.";
        AddStartupNotice(notice);
    }
    if (!(m_flags & kFlagNoRegistry) && SUCCEEDED(keyOpened)) {
        m_settings.Load(m_registry);
        MarkKeyInUse();
        KeepUnreadableStoredShow();
    }
    m_settings.ClampLoadedValues();
    // Kept at once: the grants given from now on are made with it.
    if (m_settings.MakeOwnDllGrantText() && !(m_flags & kFlagNoRegistry))
        m_registry.WriteString(kDllGrantTextValue, m_settings.m_dllGrantText);
    m_frameTime = m_settings.m_frameTime;

    LoadEffectFiles(GetProgramFolder());

    CTobiiCB::CreateInstance(m_plugins.tobii);
    m_plugins.propertyBag = propertyBag;
    CreateDefaultScriptContexts();

    SeedRandomUnit(unsigned(time(nullptr)));
    m_dwmapi.Reset(LoadLibraryW(L"dwmapi.dll"));
    if (m_dwmapi) m_dwmIsCompositionEnabled = GetProcAddress(m_dwmapi.Get(), "DwmIsCompositionEnabled");
    m_noiseSeeds[0] = RandomUnit();
    m_noiseSeeds[1] = RandomUnit();
    m_noiseSeeds[2] = 0.0f;
}

void CCorvixMavrenDlg::KeepShowAsItEnds()
{
    // The writer's last text goes first; the end's save writes only a newer one.
    m_showWriter.Finish();
    // The last change is kept, and told, once more; it reaches the registry, where
    // the next start reads it. A window whose start-up never read the stored
    // presentation leaves that one as it is.
    if (m_presentationReady) {
        // Made whole: a change that some road failed to record is kept all the same.
        NoteShowChange(ShowChange::OfWholeShow());
        OnPresentationModified();
        m_presentationReady = 0;
        // The end's save carries the show whatever was sent before: the studio
        // closed last is the one the next start shows (another's is kept aside).
        m_keyShare.piecesSent.reset();
        ++m_keyShare.textVersion;
        if (m_startup.storedPresentationRead) SaveSettings();
    }
}

CCorvixMavrenDlg::~CCorvixMavrenDlg()
{
    // Calls of other threads that hold the window return first; none comes after.
    m_lifetime->Detach();
    // Workers that could call back into the window stop first.
    if (m_foregroundHook) UnhookWinEvent(std::exchange(m_foregroundHook, nullptr));
    CCorvixMavrenSkype::Destroy(m_skype);
    DisconnectGameSourceControl(m_gameControl);
    {
        ScopedLock lock(m_plugins.hostLock);
        m_plugins.hostContext.Reset();
    }
    m_camFormat.Stop(0);
    {
        ScopedLock lock(m_outputs.lock);
        for (auto& [name, output] : m_outputs.streams) StopOutput(output);
        m_outputs.streams.clear();
        for (auto& [name, output] : m_outputs.vcams) StopOutput(output);
        m_outputs.vcams.clear();
    }
    {
        ScopedLock lock(m_outputs.cameraShareLock);
        m_outputs.cameraShare.reset();
    }
    m_videoThread.Stop();
    ReleaseAudioGraphs();
    m_embeddedHost = nullptr;
    EnableSharedCameras({});

    if (m_instanceMutex) ReleaseMutex(m_instanceMutex.Get());
    m_instanceMutex.Reset();
    for (UniqueGdiObject& brush : m_skinBrushes) brush.Reset();
    KeepShowAsItEnds();
    // Changes other threads find from now on have no show to go to.
    m_carriedShowChanges.Unbind();
    carried_refreshes::Forget(*this);
    // The scenes go below: a message handled while they go must not make the stored text from them.
    if (m_hWnd) {
        KillTimer(kPresentationSettledTimer);
        KillTimer(kShowSweepTimer);
        KillTimer(kShowCheckTimer);
    }
    ResetViews(this);

    // Scenes and items point back at the window: they go before the views that
    // show them.
    m_animatingItems.clear();
    m_scenes.RemoveAllScenes();
    m_scenes.m_keyedScenes.clear();
    m_scenes.m_holdingScene.Reset();
    {
        // A device's hardware encoder gets its own settings back before its graph goes.
        ScopedLock lock(m_preloadedSourceLock);
        for (auto& [id, entry] : m_preloadedSources) CVideoSource::UpdateHwEncoderPin(entry);
        m_preloadedSources.clear();
    }

    m_plugins.publicContext.Reset();
    m_plugins.internalContext.Reset();
    m_dwmIsCompositionEnabled = nullptr;

    for (ComPtr<CCorvixMavrenView>& view : m_views) view.Reset();
    m_views.clear();
    m_icon.Reset();
}

HRESULT CCorvixMavrenDlg::CreateViews()
{
    m_views.resize(2);
    for (size_t index = 0; index < m_views.size(); ++index) {
        RETURN_IF_FAILED(CCorvixMavrenView::CreateInstance(m_views[index]));
        m_views[index]->BindToMainWindow(this, int32_t(index));
    }
    ResetViewSceneKeys();
    return S_OK;
}

LRESULT CCorvixMavrenDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The UI state stays as the dialog keeps it, and the system's window switch
    // is not offered.
    if (message == WM_CHANGEUISTATE) return 0;
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_PREVWINDOW) return 0;
    // An allocation that fails ends its handler here: the exception never
    // reaches the system's dispatch, and the message goes no further.
    try {
        if (message == CUIEventHandler::kMessage)
            // None runs once an event has ended the studio and destroyed the window.
            while (m_hWnd && RunNextEvent()) {
            }
        else if (message == CAppEventQueue::kQueuedMessage)
            m_appEvents.Drain();
        else if (message == WM_COMMAND && HIWORD(wParam) == 0)
            RunMenuCommand(LOWORD(wParam));
        else
            HandlePrivateMessage(message, wParam, lParam);
        return CDialog::WindowProc(message, wParam, lParam);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
