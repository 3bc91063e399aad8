#include "app/CorvixMavrenApp.h"

#include <commctrl.h>
#include <mfapi.h>
#include <shlwapi.h>
#include <winsock2.h>

#include <mutex>
#include <vector>

#include "app/CorvixErrorLog.h"
#include "app/CorvixHostContextCef.h"
#include "app/CorvixMavrenAppXML.h"
#include "app/CorvixMavrenModule.h"
#include "app/CorvixMavrenProxy.h"
#include "app/CorvixScriptDllPropertyBag.h"
#include "app/DragDropWrapper.h"
#include "app/GameHookModule.h"
#include "app/KeptShowTool.h"
#include "core/GdiplusStartup.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "core/SystemVersion.h"
#include "html/ControlHtmlDlg.h"
#include "html/HtmlDialogHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/ClassFactory.h"
#include "platform/HResult.h"

namespace {

constexpr ULONG kMediaFoundationVersion = 0x20070;

// The key the studio's settings name ("registry"), else the studio's own.
CString StudioRegistryKey()
{
    CString root;
    GetAppSetting(L"registry", root);
    return root.IsEmpty() ? CString(CCorvixMavrenDlg::kDefaultRegistryRoot) : root;
}

// Windows Sockets 2.2, started once per process and kept only when granted exactly.
void StartSocketsOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data{};
        if (WSAStartup(MAKEWORD(2, 2), &data) == 0 && data.wVersion != MAKEWORD(2, 2)) WSACleanup();
    });
}

// The configuration text: the built-in resource 201 when it holds one.
CString BuiltInConfiguration()
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(201), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found) return CString();
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    return bytes ? DecodeText(static_cast<const BYTE*>(bytes), SizeofResource(module, found)) : CString();
}

// The thread whose message loop serves the automation objects.
DWORD g_serverLoopThread = 0;

// The last object or lock can go on any thread (an output's worker, a COM call
// thread), so the quit goes to the serving loop's thread, not the releasing one.
// On that thread the class stops being served at once, before the slow end of
// the process: the next client's create starts a new studio instead of reaching
// this one as it goes. (Revoking belongs to the registering thread; from another
// one the end of the loop revokes it.)
void EndServerLoop()
{
    if (::GetCurrentThreadId() == g_serverLoopThread) CCorvixMavrenModule::RevokeClassObjects();
    ::PostThreadMessageW(g_serverLoopThread, WM_QUIT, 0, 0);
}

// From now on the loop of this thread ends once the last object and lock are gone.
void EndLoopWhenIdle()
{
    g_serverLoopThread = ::GetCurrentThreadId();
    ComModuleLocks::SetIdleAction(EndServerLoop);
}

// A start by COM serves automation objects only: the settings' bag is never made,
// so the main windows they make get a bag in memory; the process ends once the
// last object and lock are gone.
void ServeAutomationObjects(const CString& folder, const CString& path)
{
    ComPtr<CCorvixScriptDllPropertyBagXml> bag;
    if (SUCCEEDED(CCorvixScriptDllPropertyBagXml::CreateInstance(bag)) && SUCCEEDED(bag->Load(nullptr))) {
        bag->SetIdentity(folder, path, AppConfigurationText());
        CCorvixMavrenProxy::SetStartupPropertyBag(bag.Get());
    }
    EndLoopWhenIdle();
}

} // namespace

CString GetModulePaths(HMODULE module)
{
    std::vector<wchar_t> buffer(512);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(module, buffer.data(), DWORD(buffer.size()));
        if (length == 0) return CString();
        if (length < buffer.size()) return CString(buffer.data());
        buffer.resize(buffer.size() * 2);
    }
}

CString MakeExePath(HMODULE module, const wchar_t* name)
{
    const CString path = GetModulePaths(module);
    if (!name || path.IsEmpty()) return path;
    const int slash = path.ReverseFind(L'\\');
    if (slash < 0) return CString();
    CString result;
    result.Format(L"%s%s", path.Left(slash + 1), name);
    return result;
}

ServerSwitchResult HandleServerSwitches(const CCommandLineInfo& info)
{
    HRESULT registered = CCorvixMavrenModule::RegisterClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE);
    if (FAILED(registered)) return {ServerSwitchResult::Exit, int(registered)};
    if (info.m_bRunEmbedded || info.m_bRunAutomated) return {ServerSwitchResult::Serve, 0};
    const bool unregister = info.m_nShellCommand == CCommandLineInfo::AppUnregister;
    if (!unregister && info.m_nShellCommand != CCommandLineInfo::AppRegister) return {ServerSwitchResult::Continue, 0};
    // Registration ends the process without a window, message or log line; only
    // the exit code tells whoever ran the switch that it failed (0 would say it
    // worked).
    const HRESULT result = CCorvixMavrenModule::UpdateServerRegistration(!unregister);
    return {ServerSwitchResult::Exit, FAILED(result) ? int(result) : 0};
}

bool RelaunchWhenAskedTo(ICorvixScriptDllPropertyBag* bag, IElevationSystem& system)
{
    BStr value;
    if (!bag || bag->GetValue(BStr(L"AlwaysRunAsAdmin"), value.Put()) != S_OK) return false;
    if (_wtoi(value.Get() ? value.Get() : L"") == 0) return false;
    return RelaunchElevated(system) == S_OK;
}

CCorvixMavrenApp::~CCorvixMavrenApp()
{
    if (m_mainWindow || m_indexWindow) ExitInstance();
}

void CCorvixMavrenApp::LoadConfiguration()
{
    CCorvixMavrenAppXML& configuration = AppConfiguration();
    configuration.m_baseFolder = m_programFolder;
    const CString builtIn = BuiltInConfiguration();
    const CString file = m_programPath + L".config";
    const CString problem = configuration.Load(builtIn, file, AppConfigurationText(), m_options.colourScheme);
    if (problem.IsEmpty()) return;
    m_configurationProblem.Format(
        L"The settings file %s could not be read: %s. Every setting has its default, the settings key among them.",
        builtIn.IsEmpty() ? EscapeControlChars(file).GetString() : L"built into the program", problem.GetString());
}

void CCorvixMavrenApp::ApplyLogSettings(bool& logging)
{
    auto& properties = m_options.properties;
    for (auto entry = properties.begin(); entry != properties.end();) {
        if (entry->first == L"global:logoutput") {
            OpenLogFile(entry->second);
            logging = true;
        } else if (entry->first == L"global:logenable") {
            const bool on = _wtoi(entry->second) != 0;
            CCorvixErrorLog::Instance().SetEnabled(on);
            logging = logging || on;
        } else {
            ++entry;
            continue;
        }
        entry = properties.erase(entry);
    }
}

void CCorvixMavrenApp::CreateOutsideObjects()
{
    if (SUCCEEDED(m_processTag.CreateInstance(CLSID_ProcessTag, nullptr, CLSCTX_ALL)))
        m_processTag->SetTag(BStr(FormatString(L"pid-%u", unsigned(GetCurrentProcessId()))));
    CoCreateInstance(CLSID_DragDropWrapper, nullptr, CLSCTX_ALL, IID_DragDropWrapper, m_dragDropWrapper.PutVoid());
    // The object answers IID_DragDropWrapper with the device helper's interface.
    SetProcessDragDropWrapper(static_cast<IDeviceHelper*>(m_dragDropWrapper.Get()));
}

void CCorvixMavrenApp::StartBrowserHost(bool logging)
{
    if (FAILED(m_browserHost.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_ALL))) return;
    BStr version;
    const bool versionRead = SUCCEEDED(m_browserHost->GetVersion(version.Put()));
    const CString xml = MakeBrowserStartupXml(version.Get(), versionRead, logging);
    m_browserHost->Initialize(BStr(xml));
    // Pages' cookie calls reach the browsers through this host.
    SetProcessBrowserHost(m_browserHost.Get());
    m_browserParameters = BrowserParametersOf(AppConfigurationText());
}

HRESULT CCorvixMavrenApp::CreatePropertyBag()
{
    CString key;
    if (GetAppSetting(L"dllpropreg", key)) {
        ComPtr<CCorvixScriptDllPropertyBagReg> bag;
        RETURN_IF_FAILED(CCorvixScriptDllPropertyBagReg::CreateInstance(bag));
        RETURN_IF_FAILED(bag->Open(key));
        bag->SetIdentity(m_programFolder, m_programPath, AppConfigurationText());
        m_propertyBag = bag.Get();
        return S_OK;
    }
    CString file;
    if (GetAppSetting(L"dllpropxml", file) && PathIsRelativeW(file)) file = m_programFolder + L"\\" + file;
    ComPtr<CCorvixScriptDllPropertyBagXml> bag;
    RETURN_IF_FAILED(CCorvixScriptDllPropertyBagXml::CreateInstance(bag));
    RETURN_IF_FAILED(bag->Load(file.IsEmpty() ? nullptr : file.GetString()));
    bag->SetIdentity(m_programFolder, m_programPath, AppConfigurationText());
    m_propertyBag = bag.Get();
    return S_OK;
}

BOOL CCorvixMavrenApp::InitInstance(const wchar_t* commandLine)
{
    m_programPath = GetModulePaths(nullptr);
    const int slash = m_programPath.ReverseFind(L'\\');
    m_programFolder = slash < 0 ? m_programPath : m_programPath.Left(slash);
    m_programName = slash < 0 ? m_programPath : m_programPath.Mid(slash + 1);
    ProcessVersionFlags();
    CCorvixErrorLog::Instance().RedirectStdErr();

    m_gdiplusStarted = EnsureGdiplusStarted();
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    m_comStarted = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    m_mediaFoundationStarted = SUCCEEDED(MFStartup(kMediaFoundationVersion, MFSTARTUP_FULL));
    StartSocketsOnce();

    LoadConfiguration();
    ParseCommandLine(m_commandLine, commandLine);
    for (const CCorvixMavrenAppXML_param& prop : AppConfiguration().m_props)
        m_options.ApplyProperty(prop.key, prop.value);
    CString gameSwitch;
    GetAppSetting(L"gs", gameSwitch, L"0");
    m_options.gameCapture = _wtoi(gameSwitch) != 0;
    if (RunKeptShowWord(m_commandLine.m_words, StudioRegistryKey(), m_exitCode)) return FALSE;
    if (!m_options.ApplyWords(m_commandLine.m_words)) return FALSE;
    bool logging = false;
    ApplyLogSettings(logging);
    // Once the log is open; the box follows when a window shows.
    if (!m_configurationProblem.IsEmpty()) WriteLogLine(m_configurationProblem);

    if (m_options.gameCapture) m_gameHooksInstalled = CGameHookModule::Instance().Install(GetCurrentProcessId());
    CreateOutsideObjects();
    StartBrowserHost(logging);

    CCommandLineInfo serverSwitches;
    ParseCommandLine(serverSwitches, commandLine);
    const ServerSwitchResult server = HandleServerSwitches(serverSwitches);
    m_classObjectsRegistered = true;
    if (server.kind != ServerSwitchResult::Continue) {
        m_exitCode = server.exitCode;
        m_servingAutomation = server.kind == ServerSwitchResult::Serve;
        if (m_servingAutomation) ServeAutomationObjects(m_programFolder, m_programPath);
        return server.kind == ServerSwitchResult::Serve;
    }

    CString name;
    if (m_options.htmlIndex && GetAppSetting(L"singleinstance", name) && !name.IsEmpty() &&
        m_singleInstance.Acquire(name) == 1) {
        CString title;
        if (GetAppSetting(L"index_title", title)) {
            if (HWND other = FindWindowW(CControlHtmlDlg::kIndexWindowClass, title)) {
                ShowWindow(other, IsIconic(other) ? SW_RESTORE : SW_SHOW);
                SetForegroundWindow(other);
            }
        }
        m_exitCode = 0;
        return FALSE;
    }
    if (FAILED(CreatePropertyBag())) return FALSE;
    CCorvixMavrenProxy::SetStartupPropertyBag(m_propertyBag.Get());
    if (RelaunchWhenAskedTo(m_propertyBag.Get())) {
        m_exitCode = 0;
        return FALSE;
    }
    if (!CreateMainWindow()) return FALSE;
    return m_options.htmlIndex ? StartIndexWindow() : StartClassicWindow();
}

int CCorvixMavrenApp::Run()
{
    MSG message;
    for (;;) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return int(message.wParam);
        if (got < 0) return 1;
        Dispatch(message);
    }
}

void CCorvixMavrenApp::Dispatch(MSG& message)
{
    // The message's own windows first (an HTML dialog takes the keys of its
    // off-screen page), then the main window, unless it was among them.
    if (CWnd::WalkPreTranslateTree(&message)) return;
    if (m_mainWindow && ::GetAncestor(message.hwnd, GA_ROOT) != m_mainWindow->m_hWnd &&
        m_mainWindow->PreTranslateMessage(&message))
        return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

void CCorvixMavrenApp::EndUserStudio()
{
    // What the loop's last messages let go of and left for a next message (a
    // page's dialog, a client's main window) goes now, while what it refers to is
    // still there: no message comes any more to delete it, and what it keeps
    // (its page's browser) would outlive the browser host.
    CWnd::DeleteUnwoundNow();
    if (m_hostContext) m_hostContext->SetTarget(nullptr);  // the shell it asks goes now
    m_indexWindow.reset();
    if (m_mainWindow) {
        m_mainWindow->DestroyWindow();
        m_mainWindow.reset();
    }
}

void CCorvixMavrenApp::ServeRemainingClients()
{
    if (!m_servingAutomation) {
        EndUserStudio();
        EndLoopWhenIdle();
        if (ComModuleLocks::Get() > 0) {
            LogPrintf(L"CorvixMavren: the user's studio ended; serving automation clients until the last one lets go");
            m_singleInstance.Release();  // the user may start the studio again meanwhile
        }
    }
    for (;;) {
        // A quit that came before the last object went (one of an earlier idle
        // moment, or one that a create overtook) ends no client's studio.
        while (ComModuleLocks::Get() > 0) {
            m_endsWithLastClient = true;
            Run();
        }
        // The class is no longer served (already, when the last object went on
        // this thread); a create that reached this thread before still makes its
        // studio, which is served until its client lets go.
        CCorvixMavrenModule::RevokeClassObjects();
        DispatchWhileIdle();
        if (ComModuleLocks::Get() == 0) return;
    }
}

void CCorvixMavrenApp::DispatchWhileIdle()
{
    MSG message;
    while (ComModuleLocks::Get() == 0 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        if (message.message != WM_QUIT) Dispatch(message);  // a quit of an idle moment, as this one
}

int CCorvixMavrenApp::ExitInstance()
{
    EndUserStudio();
    if (m_gameHooksInstalled) CGameHookModule::Instance().Uninstall(), m_gameHooksInstalled = false;
    SetProcessDragDropWrapper(nullptr);
    m_dragDropWrapper.Reset();
    if (m_gdiplusStarted) ShutdownGdiplusForGood(), m_gdiplusStarted = false;
    if (m_classObjectsRegistered) CCorvixMavrenModule::RevokeClassObjects(), m_classObjectsRegistered = false;
    m_processTag.Reset();
    SetProcessBrowserHost(nullptr);
    if (m_browserHost) m_browserHost->Shutdown(), m_browserHost.Reset();
    m_hostContext.Reset();
    CCorvixMavrenProxy::SetStartupPropertyBag(nullptr);
    m_propertyBag.Reset();
    if (m_mediaFoundationStarted) MFShutdown(), m_mediaFoundationStarted = false;
    // A server that ends with its last client leaves its apartment to the end of
    // the process: a client's call ending just as the apartment is torn down can
    // leave CoUninitialize waiting for ever (a race in the RPC layer under Wine),
    // and the server would then never go.
    if (m_comStarted && !m_servingAutomation && !m_endsWithLastClient) ::CoUninitialize();
    m_comStarted = false;
    CCorvixErrorLog::Instance().RestoreStdErr();
    return 0;
}

int RunApplication()
{
    CCorvixMavrenApp app;
    if (!app.InitInstance()) {
        app.ExitInstance();
        return app.ExitCode();
    }
    LogPrintf(L"CorvixMavren: running%s", app.IndexWindow() && app.IndexWindow()->GetSafeHwnd()
                                             ? L" as the HTML shell" : L"");
    const int code = app.Run();
    app.ServeRemainingClients();
    LogPrintf(L"CorvixMavren: ending (%d)", code);
    const int exitCode = app.ExitInstance();
    return code ? code : exitCode;
}
