// CControlHtmlDlgHook: the eyedropper of an HTML dialog. While it runs it sees
// the mouse and the keyboard everywhere and posts message 0x410 to the dialog:
// wParam 0 (the pointer moved, lParam the point), 1 (a point was picked) or 2
// (canceled, lParam 0). Points are packed as y in the high and x in the low 16
// bits, sign-extended.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/CorvixMavrenHookThr.h"
#include "mainwindow/MainDlgTimers.h"
#include "platform/CriticalSection.h"

class CControlHtmlDlgHook : public CCorvixMavrenHookThr {
public:
    static constexpr UINT kMessage = 0x410;
    // kRelease is the dialog's own: an eyedropper ended off the window's thread
    // lets go of the window's capture on it.
    enum : WPARAM { kMove = 0, kPick = 1, kCancel = 2, kRelease = 3 };
    // A button release this soon after the start is the click that started the eyedropper.
    static constexpr uint64_t kStartClickMs = 300;

    // 'clock' (the dialog's) gives the start tick and the time of each release.
    explicit CControlHtmlDlgHook(const TimerClock& clock) : CCorvixMavrenHookThr(TRUE, TRUE), m_clock(clock) {}
    // The hook thread calls into this object's members: it ends before they go.
    ~CControlHtmlDlgHook() override { Stop(); }

    void SetWindow(HWND window);
    // Stops a running hook, takes the start tick and starts anew.
    HRESULT Restart();

    int OnMouse(UINT message, DWORD flags, LPARAM point, const MSLLHOOKSTRUCT* raw) override;
    // A key press cancels; the key goes on to its window.
    int OnKey(UINT message, UINT virtualKey, LPARAM keyValue, const KBDLLHOOKSTRUCT* raw, UINT modifiers,
              const wchar_t* text, int length) override;

private:
    void Post(WPARAM what, LPARAM point);

    const TimerClock& m_clock;
    CriticalSection m_lock;
    HWND m_window = nullptr;
    uint64_t m_startTick = 0;
};
