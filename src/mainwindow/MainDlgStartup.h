// What start-up leaves behind for the rest of the window's life: the outcome,
// the hooks it installed (removed with the record) and the windows of views that
// have a window of their own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "mainwindow/CorvixMavrenSkype.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"

class CCorvixMavrenDlg;

// What start-up (or a save) could not do as the user left it.
struct StudioNotice {
    CString text;       // the words of the box and the log: the key, files and commands that mend it
    CString keptValue;  // the full name of the value a show was kept in, or empty
    CString forPages;   // the words without paths or keys, for pages below full access
};

struct MainDlgStartup {
    ~MainDlgStartup();
    // Enters the dialog's foreground hook into the process-wide map and removes it again.
    void RegisterForegroundHook(HWINEVENTHOOK hook, CCorvixMavrenDlg* dialog);
    static CCorvixMavrenDlg* FindDialogOfHook(HWINEVENTHOOK hook);

    HRESULT result = E_PENDING;       // Initialize's; E_PENDING until it ran
    bool storedPresentationRead = false;  // the presentation kept in the settings was read
    std::vector<CString> notices;     // told in one box once a window shows (AddStartupNotice)
    // Notices given before the window was made, with their kept values: the
    // window tells its client of them once it is there.
    std::vector<StudioNotice> untoldNotices;
    HWND noticeWindow = nullptr;  // the window the studio shows in, when not its own (the HTML shell's)
    bool noticeBoxShown = false;  // a notice box is up: later notices follow it
    CriticalSection noticesLock;      // the show's writer adds notices from its thread
    // Under noticesLock: the window from its start to its destruction, where the
    // writer's thread posts its notices (it never reads the window's own handle).
    HWND noticesWindow = nullptr;
    uint32_t nextCommandId = 32804;   // the first id no menu entry took
    HHOOK keyboardHook = nullptr;
    HWINEVENTHOOK foregroundHook = nullptr;  // the key of the process-wide map
};

