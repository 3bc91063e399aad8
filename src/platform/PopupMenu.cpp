#include "platform/PopupMenu.h"

#include <utility>

namespace {

PopupMenuAnswerer& CurrentAnswerer()
{
    static PopupMenuAnswerer answerer;
    return answerer;
}

}  // namespace

int RunPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner)
{
    if (const PopupMenuAnswerer& answerer = CurrentAnswerer()) return answerer(menu, flags | TPM_RETURNCMD, {x, y}, owner);
    return int(::TrackPopupMenu(menu, flags | TPM_RETURNCMD, x, y, 0, owner, nullptr));
}

ScopedPopupMenuAnswerer::ScopedPopupMenuAnswerer(PopupMenuAnswerer answerer)
    : m_previous(std::exchange(CurrentAnswerer(), std::move(answerer)))
{
}

ScopedPopupMenuAnswerer::~ScopedPopupMenuAnswerer() { CurrentAnswerer() = std::move(m_previous); }

std::vector<PopupMenuEntry> ReadPopupMenu(HMENU menu)
{
    std::vector<PopupMenuEntry> entries;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = UINT(std::size(text));
        if (!GetMenuItemInfoW(menu, UINT(i), TRUE, &info)) continue;
        PopupMenuEntry& entry = entries.emplace_back();
        entry.separator = (info.fType & MFT_SEPARATOR) != 0;
        entry.checked = (info.fState & MFS_CHECKED) != 0;
        entry.disabled = (info.fState & MFS_DISABLED) != 0;
        entry.text = text;
        if (info.hSubMenu)
            entry.submenu = ReadPopupMenu(info.hSubMenu);
        else if (!entry.separator)
            entry.id = info.wID;
    }
    return entries;
}
