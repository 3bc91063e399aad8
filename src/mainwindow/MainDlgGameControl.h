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

class CCorvixMavrenDlg;

class CGlobalScriptContext;
struct MainDlgPlugins;

// A borderless tool window of the game control: the drawn cursor, the
// cursor-hiding window and the windows that follow the game in front. Input
// passes through it while it is transparent. Destroyed with its holder.
class CGameControlWindow {
public:
    CGameControlWindow() = default;
    ~CGameControlWindow();
    CGameControlWindow(const CGameControlWindow&) = delete;
    CGameControlWindow& operator=(const CGameControlWindow&) = delete;

    // Creates the window when missing; the Win32 failure as HRESULT.
    HRESULT Create();
    HWND Get() const { return m_window; }
    void SetInputTransparent(bool transparent);
    // Moves (no size change, no activation) and shows, hides and shows again.
    void ShowAt(int x, int y, const SIZE* size = nullptr);
    void Hide();

    HWND target = nullptr;               // the window it follows
    ComPtr<IHudOverlay> overlay;         // the layer's overlay component it carries
    uint32_t flags = 0;

private:
    HWND m_window = nullptr;
};

struct MainDlgGameControl {
    // The connected game, as "game:connect" last set it.
    uint32_t type = 0;  // 1: shown through an overlay window that follows the game
    uint32_t processId = 0;
    uint64_t window = 0;
    int64_t controlled = 0;          // "game:control": the window under control; 0 none
    uint32_t pluginHookThread = 0;   // the thread registered with the hotkey plug-ins; 0 none

    CriticalSection cursorLock;      // the hook threads read the cursor settings
    uint32_t cursorId = 0;
    int32_t systemCursor = 0;
    CString cursorModule;

    // Under the overlay lock.
    CGameControlWindow cursorWindow, hideWindow, followWindows[2], layerWindows[2];

    ComPtr<IGameSourceControl> control;
    ComPtr<CCorvixGameSourceControlCB> callback;

    struct Usage {
        USHORT page, usage;
    };
    // Raw-input registrations the sweep removes: the keyboard.
    std::vector<Usage> watchedUsages{{1, 6}};
};

// Offers a call to the plug-ins of one context, with the eye-tracker callback as
// context; whether one answered. 0 without a context.
int CallContextPlugins(CGlobalScriptContext* context, const wchar_t* name, std::initializer_list<CString> arguments);
// The main window's public default context first, then the internal one when
// nobody answered (CCorvixMavrenDlg::CallScriptPlugin).
int CallDefaultPlugins(CCorvixMavrenDlg& dlg, const wchar_t* name, std::initializer_list<CString> arguments);
