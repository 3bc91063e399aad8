// What the game-capture control keeps of the main window: the connected game, the
// window under control, the cursor settings, the auxiliary windows, the outside
// control component and the raw-input usages the sweep removes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "interfaces/GameSourceControl.h"
#include "interfaces/HudOverlay.h"
#include "mainwindow/CorvixGameSourceControlCB.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"
#include "views/FakeCursor.h"
#include "views/HideCursor.h"
#include "views/OverlayDlg.h"

class CCorvixMavrenDlg;
class CGlobalScriptContext;
struct MainDlgPlugins;

struct MainDlgGameControl {
    // The connected game, as "game:connect" last set it.
    uint32_t type = 0;  // 1: shown through an overlay window that follows the game
    uint32_t processId = 0;
    uint64_t window = 0;
    int64_t controlled = 0;          // "game:control": the window under control; 0 none
    uint32_t pluginHookThread = 0;   // the thread registered with the hotkey plug-ins; 0 none

    CriticalSection cursorLock;      // the hook threads read the cursor settings
    uint32_t cursorId = 0x7F00;  // the system arrow until a page sets another
    int32_t systemCursor = 1;
    CString cursorModule;

    // Windows of the studio's thread, placed under the overlay lock (made and
    // pointed at the game outside it, as they tell the pages): the drawn cursor,
    // the cursor-hiding window, the two windows that follow the game in front and
    // one overlay window per overlay layer.
    CFakeCursor cursorWindow;
    CHideCursor hideWindow;
    COverlayDlg followWindows[2], layerWindows[2];

    ComPtr<IGameSourceControl> control;
    ComPtr<CCorvixGameSourceControlCB> callback;

    struct Usage {
        USHORT page, usage;
    };
    // Raw-input registrations the sweep removes: the keyboard.
    std::vector<Usage> watchedUsages{{1, 6}};
};

// The window's end: the control lets go of the game and of the callback, and a
// call of the component's already under way finds no window.
void DisconnectGameSourceControl(MainDlgGameControl& game);

// Offers a call to the plug-ins of one context, with the eye-tracker callback as
// context; whether one answered. 0 without a context.
int CallContextPlugins(MainDlgPlugins& plugins, CGlobalScriptContext* context, const wchar_t* name,
                       std::initializer_list<CString> arguments);
// The public default context first, then the internal one when nobody answered,
// with the eye-tracker callback as context.
int CallDefaultPlugins(CCorvixMavrenDlg& dlg, const wchar_t* name, std::initializer_list<CString> arguments);
