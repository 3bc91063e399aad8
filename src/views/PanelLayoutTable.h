// CPanelLayoutTable: where each child control of a panel goes, by its window,
// and which of its edges follow the panel's size. Layout code adjusts the
// entries through the small helpers below and then places the controls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>

struct CPanelLayoutEntry {
    RECT rect{};  // client pixels of the panel
    // Left, top, right and bottom follow the panel's width or height.
    int32_t leftFollowsWidth = 0, topFollowsHeight = 0, rightFollowsWidth = 0, bottomFollowsHeight = 0;
    int32_t visible = 1;

    void Move(LONG dx)
    {
        rect.left += dx;
        rect.right += dx;
    }
    void MoveToRight(LONG right) { Move(right - rect.right); }
    LONG Width() const { return rect.right - rect.left; }
    bool Anchored() const { return leftFollowsWidth || topFollowsHeight || rightFollowsWidth || bottomFollowsHeight; }
};

class CPanelLayoutTable {
public:
    // The entry of a window, made empty when it has none.
    CPanelLayoutEntry& operator[](HWND window) { return m_entries[window]; }
    const CPanelLayoutEntry* Find(HWND window) const
    {
        const auto found = m_entries.find(window);
        return found == m_entries.end() ? nullptr : &found->second;
    }
    void Clear() { m_entries.clear(); }
    // Every child window of 'panel' as it is placed now, visible, nothing anchored.
    void Capture(HWND panel);
    // The entries whose edges all stay put leave the table.
    void DropUnanchored();
    // Places every control for a client size: an anchored edge moves by the
    // difference to the reference size.
    void Apply(SIZE reference, SIZE client) const;
    // Shows or hides every control by its visible flag.
    void ApplyVisibility() const;

    std::map<HWND, CPanelLayoutEntry>::const_iterator begin() const { return m_entries.begin(); }
    std::map<HWND, CPanelLayoutEntry>::const_iterator end() const { return m_entries.end(); }

private:
    std::map<HWND, CPanelLayoutEntry> m_entries;
};
