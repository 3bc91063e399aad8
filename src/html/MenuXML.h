// CMenuXML: a page's context menu described in XML (document element "menu",
// its "item" elements nested for submenus), and the popup menu built from it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/Handles.h"
#include "platform/PopupMenu.h"
#include "platform/String.h"

class CXMLSerializeContext;

class CMenuXML {
public:
    // Submenus deeper than this are refused when loading (the system's own
    // menus refuse to nest much deeper).
    static constexpr int kMaxDepth = 16;

    class CItem {
    public:
        CItem() = default;
        CItem(CItem&&) = default;
        CItem& operator=(CItem&&) = default;
        virtual ~CItem() = default;
        // "item" (child list), "flags", "id", "text"; false for a submenu nested
        // past kMaxDepth or a child that fails.
        virtual bool Serialize(CXMLSerializeContext& context);

        uint32_t m_flags = 0;
        uint64_t m_id = 0;
        CString m_text;
        std::vector<CItem> m_items;
        // The submenu until it is appended to its parent, which then owns it.
        UniqueMenu m_menu;
        int m_depth = 1;  // 1 for top-level items
    };

    virtual ~CMenuXML() = default;
    // "item" (child list), "flags", "x", "y".
    virtual bool Serialize(CXMLSerializeContext& context);
    // Reads the "menu" document element of 'xml'; false when it does not parse,
    // has no "menu" element or its exchange fails.
    bool Load(const wchar_t* xml);

    std::vector<CItem> m_items;
    UniqueMenu m_menu;
    uint32_t m_flags = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
};

// Attaches a new popup menu to 'menu' and appends 'items' in order, submenus
// built recursively; false at the first append that fails (nothing more is
// appended). Bitmap and owner-drawn flags are cleared: an item is always its text.
bool BuildPopupMenu(UniqueMenu& menu, std::vector<CMenuXML::CItem>& items);
