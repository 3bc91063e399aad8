// CMonitorList: the display monitors as the screen-region picker and the main
// dialog read them: each monitor's rectangle and handle, the virtual screen, the
// bounding box of the monitors and the parts of that box no monitor covers.
#pragma once

#include <windows.h>

#include <vector>

struct MonitorEntry {
    RECT rect;  // in virtual-screen coordinates
    HMONITOR monitor;
};

class CMonitorList {
public:
    std::vector<MonitorEntry> m_monitors;  // in the system's enumeration order
    std::vector<RECT> m_uncovered;
    RECT m_virtualScreen{};
    RECT m_bounds{};  // the virtual screen when there is no monitor

    // Rebuilds the record from the system; S_OK, or the first failure of a subtraction.
    HRESULT Refresh();
    // Rebuilds the record from these monitors and this virtual screen.
    HRESULT Build(std::vector<MonitorEntry> monitors, const RECT& virtualScreen);
    // Removes 'monitor' from every uncovered rectangle it overlaps, which is
    // replaced by the non-empty strips left, right, above and below it.
    static HRESULT SubtractRect(std::vector<RECT>& uncovered, const RECT& monitor);
    // The first monitor whose rectangle holds the point, or null.
    const MonitorEntry* MonitorAt(POINT point) const;
};
