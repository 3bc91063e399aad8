// The one road by which the views' panels track a popup menu. Tracking is
// modal and needs a user; tests put an answerer in its place that reads the
// menu and answers a command id (0 for none), as a user would.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "platform/Handles.h"
#include "platform/String.h"

// A menu of our own, destroyed with its owner (a submenu appended to it goes with it).
struct MenuTraits {
    using Type = HMENU;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type m) { return m != nullptr; }
    static void Close(Type m) { DestroyMenu(m); }
};
using UniqueMenu = UniqueResource<MenuTraits>;

// Tracks the menu with TPM_RETURNCMD added to the flags; answers the chosen
// command id, 0 when nothing was chosen.
int RunPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner);

using PopupMenuAnswerer = std::function<int(HMENU menu, UINT flags, POINT at, HWND owner)>;

// While one lives, RunPopupMenu asks it instead of tracking (the thread that
// runs the menu must be the one that set it, as menus are only run on the UI thread).
class ScopedPopupMenuAnswerer {
public:
    explicit ScopedPopupMenuAnswerer(PopupMenuAnswerer answerer);
    ~ScopedPopupMenuAnswerer();
    ScopedPopupMenuAnswerer(const ScopedPopupMenuAnswerer&) = delete;
    ScopedPopupMenuAnswerer& operator=(const ScopedPopupMenuAnswerer&) = delete;

private:
    PopupMenuAnswerer m_previous;
};

// One entry of a menu as a user sees it: its command id (0 for a separator or
// a submenu), text, and whether it is checked, greyed or a submenu.
struct PopupMenuEntry {
    UINT id = 0;
    CString text;
    bool checked = false, disabled = false, separator = false;
    std::vector<PopupMenuEntry> submenu;
};
std::vector<PopupMenuEntry> ReadPopupMenu(HMENU menu);
