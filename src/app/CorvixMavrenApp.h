// CCorvixMavrenApp: the process's application object. InitInstance performs the
// whole start-up in a fixed order and decides the form the process runs in: the
// HTML index application (the default), the classic application (the main
// window shown, "no-htmlindex") or a window-less automation server; Run pumps
// the UI thread's messages until WM_QUIT; the process then serves the automation
// clients that still hold objects; ExitInstance undoes start-up.
#pragma once

#include <windows.h>

#include <memory>

#include "app/AppStartOptions.h"
#include "app/ElevatedRelaunch.h"
#include "app/KRCommandLine.h"
#include "app/SingleInstanceMutex.h"
#include "interfaces/BrowserHost.h"
#include "interfaces/ProcessTag.h"
#include "interfaces/ScriptPlugin.h"
#include "platform/ComPtr.h"
#include "platform/String.h"

class CCorvixMavrenDlg;
class CControlHtmlDlg;
class CCorvixHostContextCef;

// The module's full file name; empty when the system call fails.
CString GetModulePaths(HMODULE module);
// The module's folder with its last backslash followed by 'name'; the module path
// itself for no name; empty when the path has no backslash.
CString MakeExePath(HMODULE module, const wchar_t* name);

// The browser host's set-up document: the settings' browser options, the
// configuration text, logging, and the background and user agent that the
// host's version text decides (none when the host gave no version).
CString MakeBrowserStartupXml(const CString& version, bool versionRead, bool logging);
// "Chrome/a.b.c.d" with c at most 2987.
bool IsOldBrowserVersion(const CString& version);
// "width,height", both above 0.
bool ParseWindowSize(const CString& text, SIZE& size);
// The "browser_parameters" element inside the configuration's "appSettings".
CString BrowserParametersOf(const CString& configurationText);

// The outcome of the server switches: keep going, end start-up as a server
// without window, or end the process with an exit code.
struct ServerSwitchResult {
    enum Kind { Continue, Serve, Exit } kind;
    int exitCode;
};
ServerSwitchResult HandleServerSwitches(const CCommandLineInfo& info);

// "AlwaysRunAsAdmin" of the plug-in property bag: true when an elevated copy was
// started and this instance ends.
bool RelaunchWhenAskedTo(ICorvixScriptDllPropertyBag* bag, IElevationSystem& system = SystemElevation());

class CCorvixMavrenApp {
public:
    CCorvixMavrenApp() = default;
    ~CCorvixMavrenApp();
    CCorvixMavrenApp(const CCorvixMavrenApp&) = delete;
    CCorvixMavrenApp& operator=(const CCorvixMavrenApp&) = delete;

    // False ends the process with ExitCode(). The words are those of the
    // process's command line unless another is given.
    BOOL InitInstance(const wchar_t* commandLine = GetCommandLineW());
    // Offers each message to the main window first; the WM_QUIT code.
    int Run();
    // Once the user's loop ended: the user's windows and studio end, and while
    // automation clients hold objects the process serves them with the same
    // loop, ending with the last one (a COM server outlives no client's object
    // and ends no client's studio). In a start by COM and after the user's
    // studio alike, a create that reached the process as it stopped serving the
    // class still gets its studio, served until its client lets go.
    void ServeRemainingClients();
    int ExitInstance();
    int ExitCode() const { return m_exitCode; }

    CString m_programPath, m_programFolder, m_programName;
    // Why the settings file was not read (logged, then told in the start-up box); empty when it was.
    CString m_configurationProblem;
    CAppStartOptions m_options;
    CKRCommandLine m_commandLine;
    CCorvixMavrenDlg* MainWindow() const { return m_mainWindow.get(); }
    CControlHtmlDlg* IndexWindow() const { return m_indexWindow.get(); }

private:
    // One message of the loop: offered to the windows' own translation first.
    void Dispatch(MSG& message);
    // The messages waiting for this thread, while no object or lock is held;
    // a WM_QUIT among them is dropped.
    void DispatchWhileIdle();
    // The index window and the user's main window go.
    void EndUserStudio();
    void LoadConfiguration();
    void ApplyLogSettings(bool& logging);
    void CreateOutsideObjects();
    void StartBrowserHost(bool logging);
    HRESULT CreatePropertyBag();
    BOOL CreateMainWindow();
    BOOL StartIndexWindow();
    BOOL StartClassicWindow();

    int m_exitCode = 1;
    bool m_comStarted = false;
    bool m_servingAutomation = false;  // started by COM for automation clients only
    bool m_endsWithLastClient = false;  // served clients after the user's studio ended
    bool m_gdiplusStarted = false;
    bool m_mediaFoundationStarted = false;
    bool m_gameHooksInstalled = false;
    bool m_classObjectsRegistered = false;
    ComPtr<IUnknown> m_dragDropWrapper;
    ComPtr<IProcessTag> m_processTag;
    ComPtr<IBrowserHost> m_browserHost;
    SingleInstanceMutex m_singleInstance;
    ComPtr<ICorvixScriptDllPropertyBag> m_propertyBag;
    CString m_browserParameters;
    std::unique_ptr<CCorvixMavrenDlg> m_mainWindow;
    std::unique_ptr<CControlHtmlDlg> m_indexWindow;
    ComPtr<CCorvixHostContextCef> m_hostContext;
};

// The whole life of the process's application: start-up, the message loop and
// shut-down; the process's exit code (nonzero when start-up failed).
int RunApplication();
