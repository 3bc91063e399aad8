// CButtonSkin: an owner-drawn button of the views' dialogs. It draws flat or
// shadowed (optionally rounded) rectangles in colours chosen by a two-bit state
// and by hover, an optional icon per state, and a caption that can be shortened
// around its last colon. Hover, leave, mouse and key messages go to the owner's
// IButtonSkinMouseHoverLeave; the button can carry a tooltip.
#pragma once

#include "mainwindow/ButtonSkinMouseHoverLeave.h"
#include "mainwindow/ToolTipCtrl.h"
#include "platform/Handles.h"
#include "platform/String.h"
#include "platform/Wnd.h"

// Fill, border and text colours.
struct ButtonColours {
    COLORREF fill;
    COLORREF border;
    COLORREF text;
};

class CButtonSkin : public CWnd, public IToolTipCtrl {
public:
    ButtonColours m_normal{0x767676, 0x272727, 0};
    ButtonColours m_normalHot{0xBDBDBD, 0x272727, 0};
    ButtonColours m_state1{0x1E85E4, 0x272727, 0};
    ButtonColours m_state1Hot{0x1E85E4, 0x272727, 0};
    // Owners set these when they use them. Until then the disabled colours read as
    // unset (see DrawItem) and the state-2 ones look like state 0.
    ButtonColours m_disabled{0x767676, 0x272727, 0};
    ButtonColours m_state2{0x767676, 0x272727, 0};
    ButtonColours m_state2Hot{0xBDBDBD, 0x272727, 0};
    BOOL m_roundedCorners = TRUE;
    BOOL m_doubleClicks = FALSE;
    BOOL m_pressedLook = TRUE;
    BOOL m_shortenCaption = FALSE;
    IButtonSkinMouseHoverLeave* m_owner = nullptr;

    // The seven looks at once, in the order of the members above (normal, hot,
    // state 1, state 1 hot, disabled, state 2, state 2 hot).
    void SetColours(const ButtonColours (&looks)[7]);
    // Stores the state; with 'redraw' the button is drawn again.
    void SetState(int state, BOOL redraw);
    int GetState() const { return m_state; }
    BOOL IsHovering() const { return m_hover; }
    BOOL IsAutoToggle() const { return m_autoToggle; }
    BOOL IsCheckBox() const { return m_checkBox; }

    // The button owns its icons: a different handle replaces and destroys the old one.
    void SetIcon(HICON icon);        // state 0
    void SetSecondIcon(HICON icon);  // state bit 0
    void SetThirdIcon(HICON icon);   // disabled
    void SetStateTwoIcon(HICON icon);

    void SetToolTip(HWND toolTip, const wchar_t* text) override;
    HWND GetToolTip() const { return m_toolTip.ToolTip(); }

    // Draws the item as the parent's WM_DRAWITEM asks.
    virtual void DrawItem(const DRAWITEMSTRUCT& item);

    // The caption as drawn in 'width' pixels of 'dc' when shortening is on.
    static CString ShortenCaption(HDC dc, const CString& text, int width);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    const MessageMap* GetMessageMap() const override;
    void PreSubclassWindow() override;
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    LRESULT OnLoseHover(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
    LRESULT OnRButtonDown(WPARAM wParam, LPARAM lParam);
    void OnReflectedCommand(WORD code);
    void SetHover(bool hover);
    void Invalidate() { ::InvalidateRect(m_hWnd, nullptr, FALSE); }
    int ControlId() const { return ::GetDlgCtrlID(m_hWnd); }
    const ButtonColours& ColoursFor(bool hot) const;
    HICON IconFor(bool& disabledLook) const;
    void DrawCaption(HDC dc, const RECT& itemRect, const ButtonColours& colours, bool pressed, bool disabledLook);

    BOOL m_hover = FALSE;
    int m_state = 0;
    BOOL m_autoToggle = FALSE;
    BOOL m_checkBox = FALSE;
    UniqueIcon m_icon, m_state1Icon, m_state2Icon, m_disabledIcon;
    ControlToolTip m_toolTip;
};
