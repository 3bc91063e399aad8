// COverlayDlg: a top-most window that covers the client area of a window of
// another program and follows it: it moves with it, shows itself while that
// window is in front and hides otherwise, and tells the owner's subscribed pages
// through "OnOverlayShow(shown, flag);". All attached overlays share one
// system-wide WinEvent hook, which exists exactly while one is attached.
#pragma once

#include <windows.h>

#include <cstdint>

#include "interfaces/HudOverlay.h"
#include "platform/ComPtr.h"
#include "platform/Dialog.h"

class CCorvixMavrenEventHandlers;

class COverlayDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 203;
    // Added to the flags in every placement the listener is told of.
    static constexpr uint32_t kPlacementFlag = 8;

    // 'events': the owner's page subscriptions, told of every show and hide.
    explicit COverlayDlg(CCorvixMavrenEventHandlers* events = nullptr) : CDialog(kTemplateId), m_events(events) {}
    ~COverlayDlg() override;

    // Follows 'target' (attach) or nothing (detach, hidden). Before the window
    // exists the target is only stored: S_FALSE; its creation attaches.
    HRESULT SetTarget(HWND target);

    // What the system reports of a window, as the hook passes it on to every
    // attached overlay; only events of windows themselves count.
    static void DispatchEvent(DWORD event, HWND window, LONG objectId, LONG childId);
    static bool IsAttached(const COverlayDlg* overlay);

    HWND m_target = nullptr;
    // Told of every placement: its attach operation with the overlay's window,
    // the flags with kPlacementFlag, the width and the height.
    ComPtr<IHudOverlay> m_listener;
    uint32_t m_flags = 0;  // bit 0 is reported to the pages
    // The owner's page subscriptions (the empty event name), told of every show
    // and hide; none: nobody is told.
    CCorvixMavrenEventHandlers* m_events;

protected:
    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;

private:
    HRESULT Attach();
    // Out of the shared list; the hook goes with the last one.
    void Unlist();
    void Detach();
    HRESULT PlaceOverTarget();
    void HandleEvent(DWORD event, HWND window);
    // Shows without activation or hides, and tells the pages.
    void Show(bool shown);
    void ReportShown(bool shown);
    LRESULT OnDestroy(WPARAM wParam, LPARAM lParam);
};
