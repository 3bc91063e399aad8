// IToolTipCtrl: a control that can carry a tooltip, and ControlToolTip, the one
// tool registration each such control keeps.
#pragma once

#include <windows.h>

// One slot: SetToolTip(tooltip control, text).
class IToolTipCtrl {
public:
    // No text or an empty one removes the control's tool and forgets the tooltip
    // control; a text adds the tool the first time and afterwards updates it.
    virtual void SetToolTip(HWND toolTip, const wchar_t* text) = 0;

protected:
    ~IToolTipCtrl() = default;
};

class ControlToolTip {
public:
    void Set(HWND control, HWND toolTip, const wchar_t* text);
    // Passes the mouse messages the tooltip control needs to see.
    void Relay(HWND control, UINT message, WPARAM wParam, LPARAM lParam) const;
    HWND ToolTip() const { return m_toolTip; }

private:
    HWND m_toolTip = nullptr;
};
