#include "views/PanelLayoutTable.h"

#include <iterator>

namespace {

BOOL CALLBACK CaptureChild(HWND child, LPARAM context)
{
    auto& capture = *reinterpret_cast<std::pair<HWND, std::map<HWND, CPanelLayoutEntry>*>*>(context);
    if (::GetParent(child) != capture.first) return TRUE;  // only the panel's own controls
    CPanelLayoutEntry entry;
    ::GetWindowRect(child, &entry.rect);
    ::MapWindowPoints(nullptr, capture.first, reinterpret_cast<POINT*>(&entry.rect), 2);
    (*capture.second)[child] = entry;
    return TRUE;
}

} // namespace

void CPanelLayoutTable::Capture(HWND panel)
{
    m_entries.clear();
    std::pair<HWND, std::map<HWND, CPanelLayoutEntry>*> capture{panel, &m_entries};
    ::EnumChildWindows(panel, CaptureChild, reinterpret_cast<LPARAM>(&capture));
}

void CPanelLayoutTable::DropUnanchored()
{
    for (auto entry = m_entries.begin(); entry != m_entries.end();)
        entry = entry->second.Anchored() ? std::next(entry) : m_entries.erase(entry);
}

void CPanelLayoutTable::Apply(SIZE reference, SIZE client) const
{
    const LONG dw = client.cx - reference.cx, dh = client.cy - reference.cy;
    for (const auto& [window, entry] : m_entries) {
        RECT place = entry.rect;
        if (entry.leftFollowsWidth) place.left += dw;
        if (entry.topFollowsHeight) place.top += dh;
        if (entry.rightFollowsWidth) place.right += dw;
        if (entry.bottomFollowsHeight) place.bottom += dh;
        ::MoveWindow(window, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    }
}

void CPanelLayoutTable::ApplyVisibility() const
{
    for (const auto& [window, entry] : m_entries) ::ShowWindow(window, entry.visible ? SW_SHOWNA : SW_HIDE);
}
