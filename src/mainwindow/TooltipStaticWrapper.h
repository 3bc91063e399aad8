// CTooltipStaticWrapper: a static control of the properties panel that carries a tooltip.
#pragma once

#include "mainwindow/ToolTipCtrl.h"
#include "platform/Wnd.h"

class CTooltipStaticWrapper : public CWnd, public IToolTipCtrl {
public:
    void SetToolTip(HWND toolTip, const wchar_t* text) override { m_toolTip.Set(m_hWnd, toolTip, text); }
    HWND GetToolTip() const { return m_toolTip.ToolTip(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        m_toolTip.Relay(m_hWnd, message, wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    ControlToolTip m_toolTip;
};
