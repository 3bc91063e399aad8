// CBorderDlg: a resize frame for a window without a frame of its own. It is a
// transparent child window laid over the target's whole client area and shaped
// to a band along the edges; dragging the band resizes the target, never below
// a minimum size.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/Dialog.h"

class CBorderDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 200;
    // Hit codes: the sides a press grabs.
    enum : int { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

    CBorderDlg() : CDialog(kTemplateId) {}

    // Creates the frame over 'target' the first time (FALSE when that fails),
    // then fits it to the target's client area, shapes it to a band of
    // 'borderWidth' and raises it above the target's other children without
    // activating it. Called again, it refits.
    BOOL ShowAround(HWND target, int borderWidth);
    // Destroys the frame when it exists.
    void Close();

    // The sides a point of the frame's client area (of size 'client') grabs:
    // left or right within 'grabZone' of them, and top or bottom likewise.
    static int HitTest(POINT point, SIZE client, int grabZone);
    // The target's rectangle after the cursor moved by 'delta' from the press,
    // with the grabbed sides moved and never less than 'minimum'.
    static RECT DragRect(const RECT& start, int hit, POINT delta, SIZE minimum);

    int32_t m_borderWidth = 20;
    static constexpr int32_t kGrabZone = 40;  // pixels from a side within which a press grabs it
    HWND m_target = nullptr;
    SIZE m_minimum{320, 240};
    int32_t m_scaleMinimum = 0;  // the minimum size is scaled by the target monitor's DPI
    int32_t m_dragging = 0;
    int32_t m_hit = 0;
    RECT m_pressRect{};  // the target's window rectangle at the press, on the screen
    POINT m_pressPoint{};

protected:
    const MessageMap* GetMessageMap() const override;

private:
    void UpdateRegion();
    LRESULT OnSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBackground(WPARAM wParam, LPARAM lParam);
};
