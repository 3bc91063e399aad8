// CSliderBase: what both slider classes share. A click or a drag anywhere sets
// the position directly, a right click returns to the reset position, and the
// parent hears about it as from a horizontal trackbar (WM_HSCROLL). The slider
// can carry a tooltip.
#pragma once

#include "mainwindow/ToolTipCtrl.h"
#include "platform/Wnd.h"

class CSliderBase : public CWnd, public IToolTipCtrl {
public:
    BOOL m_resetEnabled = FALSE;  // a right click sets the reset position
    int m_resetPosition = 0;

    virtual int GetPos() const = 0;
    virtual void SetPos(int position) = 0;
    virtual void SetRange(int minimum, int maximum, BOOL redraw) = 0;
    // Moves the position to the point; true when it changed.
    virtual bool SetPosFromPoint(POINT point) = 0;
    // Posts WM_HSCROLL (code, current position) to the parent, for either orientation.
    void NotifyParent(int code);

    void SetToolTip(HWND toolTip, const wchar_t* text) override;
    bool IsDragging() const { return m_dragging != 0; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The position 'fraction' of the way from the minimum to the maximum, rounded.
    static int PositionAt(double fraction, int minimum, int maximum);

private:
    // Handles the mouse; true when the message is done and the default handling must not run.
    bool OnMouse(UINT message, LPARAM lParam);
    void MoveTo(LPARAM lParam);

    ControlToolTip m_toolTip;
    BYTE m_dragging = 0;
    BYTE m_moved = 0;  // the position changed during the current drag
};
