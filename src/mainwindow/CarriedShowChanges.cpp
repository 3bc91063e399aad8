#include "mainwindow/CarriedShowChanges.h"

#include <algorithm>
#include <utility>

void CarriedShowChanges::BindTo(HWND window, UINT message)
{
    ScopedLock hold(m_lock);
    m_window = window;
    m_message = message;
}

void CarriedShowChanges::Unbind()
{
    ScopedLock hold(m_lock);
    m_window = nullptr;
    m_changes.clear();
}

void CarriedShowChanges::Carry(const ShowChange& change)
{
    ScopedLock hold(m_lock);
    if (!m_window) return;
    if (std::find(m_changes.begin(), m_changes.end(), change) == m_changes.end()) m_changes.push_back(change);
    if (m_posted) return;
    // A note that cannot be posted (the window going) leaves the next change to try.
    m_posted = ::PostMessageW(m_window, m_message, 0, 0) != FALSE;
}

std::vector<ShowChange> CarriedShowChanges::Take()
{
    ScopedLock hold(m_lock);
    m_posted = false;
    return std::exchange(m_changes, {});
}
