// The input-hook threads of the game overlay. CCorvixTarvelloHookThr hooks
// keyboard and mouse system-wide (and the desktop switch), swallows what is
// meant for the overlay while a target is in front, and posts every event as
// thread message 1024 + code to up to two listener threads.
// CCorvixTarvelloHookMsgThr, one such listener, turns the events into page
// notifications and, while routing is active, hands mouse input to the main
// window's overlay layers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <set>
#include <vector>

#include "app/CorvixMavrenHookThr.h"
#include "app/ModifierKeys.h"
#include "core/AMThread2.h"
#include "core/KRConnWindow.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/String.h"

class CCorvixMavrenDlg;
class CCorvixMavrenOverlayLayer;

class CCorvixTarvelloHookThr : public CCorvixMavrenHookThr {
public:
    // Event codes besides the key, character and mouse messages.
    enum : UINT { kEventMouseWindow = 0, kEventForeground = 1, kEventReset = 2 };
    static constexpr UINT kEventBase = 1024;

    // Allowed hotkeys: Alt + Tab, Ctrl + Esc and the setting "hook_allowhotkeys".
    CCorvixTarvelloHookThr(BOOL keyboard = TRUE, BOOL mouse = TRUE);
    ~CCorvixTarvelloHookThr() override;

    // The window (or any window of the process) whose input the overlay takes;
    // 'captureAll' 1 swallows all mouse input while a target is set.
    void SetTarget(HWND window, DWORD processId, uint32_t captureAll);
    // The listener threads; each setter answers the previous id.
    DWORD SetPrimaryListener(DWORD thread);
    DWORD SetSecondaryListener(DWORD thread);
    DWORD GetSecondaryListener();
    // Whether the window's root window is the target, or belongs to the target process.
    bool IsTargetWindow(HWND window);
    // Posts 1024 + code with the values to each listener.
    void PostEvent(UINT code, WPARAM first, LPARAM second);

    static void CALLBACK WinEventProc(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child,
                                      DWORD thread, DWORD time);

    std::set<uint16_t> m_allowedHotkeys;  // (modifier bits << 8) | virtual key

protected:
    int HookKeyboard(UINT message, const KBDLLHOOKSTRUCT& record) override { return HandleKey(message, record); }
    int HookMouse(UINT message, const MSLLHOOKSTRUCT& record) override { return HandleMouse(message, record); }
    void OnEvent(UINT message, WPARAM first, LPARAM second) override { PostEvent(message, first, second); }
    void OnLoopStart() override;
    void OnLoopEnd() override;

    int HandleKey(UINT message, const KBDLLHOOKSTRUCT& record);
    int HandleMouse(UINT message, const MSLLHOOKSTRUCT& record);

private:
    struct DeadKey {
        bool pending = false;
        UINT virtualKey = 0;
        UINT scanCode = 0;
        BYTE state[256] = {};
        UINT menuFlag = 0;
        HKL layout = nullptr;
    };
    // Translates into 'text'; dead keys are kept pending for the foreground application.
    int TranslateKeepingDeadKeys(const KBDLLHOOKSTRUCT& record, UINT menuFlag, wchar_t* text, int capacity);
    void EndAltCode(DWORD keyValue);

    CriticalSection m_lock;  // the target and the listeners
    HWND m_targetWindow = nullptr;
    DWORD m_targetProcess = 0;
    uint32_t m_captureAll = 0;
    DWORD m_primaryListener = 0;
    DWORD m_secondaryListener = 0;

    DeadKey m_deadKey;
    uint8_t m_altCodeMode = 0;  // 0 none, 1 OEM code page, 2 ANSI code page
    uint32_t m_altCode = 0;
    uint32_t m_buttons = 0;
    HWINEVENTHOOK m_desktopHook = nullptr;
};

class CCorvixTarvelloHookMsgThr : public CAMThread2 {
public:
    explicit CCorvixTarvelloHookMsgThr(CCorvixMavrenDlg* owner);
    ~CCorvixTarvelloHookMsgThr() override;

    // Reads "secure_hotkeys", then starts the thread; returns once its queue
    // exists. E_FAIL when a thread runs already or cannot start.
    HRESULT Start();
    bool IsRunning() const { return ThreadRunning(); }
    // Clears the options and ends the thread.
    void Stop();
    // Routing is active while a window is given; mode 1 moves the movable overlay window.
    void SetRouting(LONG_PTR window, LONG mode);
    bool IsRoutingActive() const;
    DWORD ThreadProc() override;

    volatile uint32_t m_options = 0;  // 0x1 keys in secure mode, 0x2 mouse events

    // Whether the point (overlay-page coordinates out) lies on the layer; a
    // non-mouse message or a failing conversion counts as inside.
    static bool HitTestLayer(CCorvixMavrenOverlayLayer& layer, UINT message, LPARAM point, LPARAM& converted);

private:
    void HandleHookEvents(DWORD time, UINT code, WPARAM first, LPARAM second);
    void Route(DWORD time, UINT message, WPARAM first, LPARAM point);
    void Notify(const CString& script);

    CCorvixMavrenDlg* m_owner;
    UniqueHandle m_routingEvent;  // manual reset
    volatile LONG_PTR m_routingWindow = 0;
    volatile LONG m_routingMode = 0;
    CKRConnWindow m_connWindow;  // its window is never created by this thread
    CModifierState m_modifiers{true};
    bool m_secureHotkeys = false;
    std::vector<UINT> m_pressedKeys;
    UniqueHandle m_queueReady;
};
