// The controls of one panel that the "tooltips" text can give tooltips and
// labels, by control id, with the panel's tooltip window. The panels register
// their controls.
#pragma once

#include <windows.h>

#include <map>

#include "mainwindow/ToolTipCtrl.h"
#include "platform/Wnd.h"

class PanelControlTarget {
public:
    struct Control {
        IToolTipCtrl* toolTip;
        CWnd* window;
    };

    template <class TooltipControl> void Register(int id, TooltipControl& control) { controls[id] = {&control, &control}; }

    std::map<int, Control> controls;
    HWND toolTipWindow = nullptr;  // none: the panel shows no tooltips
};
