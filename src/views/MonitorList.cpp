#include "views/MonitorList.h"

#include <algorithm>
#include <new>

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT rect, LPARAM list)
{
    reinterpret_cast<std::vector<MonitorEntry>*>(list)->push_back({*rect, monitor});
    return TRUE;
}

bool Overlaps(const RECT& m, const RECT& r)
{
    return m.left < r.right && r.left < m.right && m.top < r.bottom && r.top < m.bottom;
}

bool HasArea(const RECT& r) { return r.left < r.right && r.top < r.bottom; }

} // namespace

HRESULT CMonitorList::Refresh()
{
    std::vector<MonitorEntry> monitors;
    try {
        ::EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, LPARAM(&monitors));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    const int x = ::GetSystemMetrics(SM_XVIRTUALSCREEN), y = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    return Build(std::move(monitors),
                 {x, y, x + ::GetSystemMetrics(SM_CXVIRTUALSCREEN), y + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)});
}

HRESULT CMonitorList::Build(std::vector<MonitorEntry> monitors, const RECT& virtualScreen)
{
    m_monitors = std::move(monitors);
    m_uncovered.clear();
    m_virtualScreen = virtualScreen;
    m_bounds = m_monitors.empty() ? virtualScreen : m_monitors.front().rect;
    for (const MonitorEntry& entry : m_monitors) ::UnionRect(&m_bounds, &m_bounds, &entry.rect);
    try {
        m_uncovered.push_back(m_bounds);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    for (const MonitorEntry& entry : m_monitors)
        if (const HRESULT hr = SubtractRect(m_uncovered, entry.rect); FAILED(hr)) return hr;
    return S_OK;
}

HRESULT CMonitorList::SubtractRect(std::vector<RECT>& uncovered, const RECT& m)
{
    try {
        for (size_t index = 0; index < uncovered.size();) {
            const RECT r = uncovered[index];
            if (!Overlaps(m, r)) {
                ++index;
                continue;
            }
            uncovered.erase(uncovered.begin() + ptrdiff_t(index));
            const RECT pieces[] = {
                {r.left, r.top, m.left, r.bottom},
                {std::max(m.right, r.left), r.top, r.right, r.bottom},
                {std::max(r.left, m.left), r.top, std::min(m.right, r.right), std::min(m.top, r.bottom)},
                {std::max(r.left, m.left), std::max(r.top, m.bottom), std::min(m.right, r.right), r.bottom},
            };
            for (const RECT& piece : pieces)
                if (HasArea(piece)) uncovered.push_back(piece);
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

const MonitorEntry* CMonitorList::MonitorAt(POINT point) const
{
    for (const MonitorEntry& entry : m_monitors)
        if (::PtInRect(&entry.rect, point)) return &entry;
    return nullptr;
}
