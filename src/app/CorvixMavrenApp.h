// CCorvixMavrenApp: the process's application object. InitInstance starts the
// process's services and creates the main window; Run pumps the UI thread's
// messages until WM_QUIT; ExitInstance undoes start-up.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/String.h"

class CCorvixMavrenDlg;

// The module's full file name; empty when the system call fails.
CString GetModulePaths(HMODULE module);
// The module's folder with its last backslash followed by 'name'; the module path
// itself for no name; empty when the path has no backslash.
CString MakeExePath(HMODULE module, const wchar_t* name);

class CCorvixMavrenApp {
public:
    CCorvixMavrenApp() = default;
    ~CCorvixMavrenApp();
    CCorvixMavrenApp(const CCorvixMavrenApp&) = delete;
    CCorvixMavrenApp& operator=(const CCorvixMavrenApp&) = delete;

    // False ends the process; the reason is in the log.
    BOOL InitInstance();
    // Offers each message to the main window first; the WM_QUIT code.
    int Run();
    int ExitInstance();

    CString m_programPath, m_programFolder, m_programName;
    uint32_t m_engineFlags = 0;
    CCorvixMavrenDlg* MainWindow() const { return m_mainWindow.get(); }

private:
    bool m_comStarted = false;
    bool m_gdiplusStarted = false;
    std::unique_ptr<CCorvixMavrenDlg> m_mainWindow;
};

// The whole life of the process's application: start-up, the message loop and
// shut-down; the process's exit code (nonzero when start-up failed).
int RunApplication();
