#include "views/MonitorList.h"

void CMonitorList::Refresh()
{
    m_monitors.clear();
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT rect, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<Monitor>*>(list)->push_back({monitor, *rect});
            return TRUE;
        },
        LPARAM(&m_monitors));
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    m_virtualScreen = {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}
