// CMonitorList: the display monitors (in EnumDisplayMonitors order) with their
// rectangles, and the virtual screen's rectangle.
#pragma once

#include <windows.h>

#include <vector>

class CMonitorList {
public:
    struct Monitor {
        HMONITOR handle;
        RECT rect;
    };

    // Reads the monitors and the virtual screen again.
    void Refresh();

    const std::vector<Monitor>& Monitors() const { return m_monitors; }
    const RECT& VirtualScreen() const { return m_virtualScreen; }

private:
    std::vector<Monitor> m_monitors;
    RECT m_virtualScreen{};
};
