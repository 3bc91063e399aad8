// Page menus: the menu XML read into records and the popup menu built from it.
#include <string>

#include "common/Test.h"
#include "html/MenuXML.h"

namespace {

MENUITEMINFOW ItemInfo(HMENU menu, UINT position, wchar_t* text = nullptr, UINT length = 0)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_STATE;
    info.dwTypeData = text;
    info.cch = length;
    EXPECT_TRUE(GetMenuItemInfoW(menu, position, TRUE, &info)) << position;
    return info;
}

CString Nested(int levels)
{
    std::wstring xml = L"<menu>";
    for (int i = 0; i < levels; ++i) xml += L"<item flags=\"16\" text=\"n\">";
    xml += L"<item id=\"5\" text=\"leaf\"/>";
    for (int i = 0; i < levels; ++i) xml += L"</item>";
    return CString(xml + L"</menu>");
}

TEST(MenuXML, ReadsTheMenuAndItsItemsWithZeroForWhatIsMissing)
{
    CMenuXML menu;
    ASSERT_TRUE(menu.Load(L"<menu flags=\"256\" y=\"-4\"><item text=\"A\"/><item flags=\"16\" text=\"S\">"
                          L"<item id=\"18446744073709551615\" text=\"deep\"/></item></menu>"));
    EXPECT_EQ(menu.m_flags, 256u);
    EXPECT_EQ(menu.m_x, 0);
    EXPECT_EQ(menu.m_y, -4);
    ASSERT_EQ(menu.m_items.size(), 2u);
    EXPECT_EQ(menu.m_items[0].m_id, 0u);
    EXPECT_EQ(menu.m_items[0].m_flags, 0u);
    EXPECT_EQ(menu.m_items[1].m_items[0].m_id, UINT64_MAX);

    CMenuXML none;
    EXPECT_FALSE(none.Load(L"<other/>"));
    EXPECT_FALSE(none.Load(L"<menu>"));
}

TEST(MenuXML, BuildsSeparatorsSubmenusAndPlainTextItems)
{
    CMenuXML menu;
    ASSERT_TRUE(menu.Load(L"<menu><item flags=\"2048\" text=\"ignored\"/><item flags=\"16\" text=\"empty\"/>"
                          L"<item flags=\"16\" text=\"one\"><item flags=\"16\" text=\"two\">"
                          L"<item id=\"77\" text=\"three\"/></item></item>"
                          L"<item flags=\"260\" id=\"9\" text=\"drawn\"/><item flags=\"1\" id=\"3\" text=\"grey\"/></menu>"));
    ASSERT_TRUE(BuildPopupMenu(menu.m_menu, menu.m_items));
    const HMENU root = menu.m_menu.Get();
    ASSERT_EQ(GetMenuItemCount(root), 5);
    EXPECT_TRUE(ItemInfo(root, 0).fType & MFT_SEPARATOR);

    const MENUITEMINFOW empty = ItemInfo(root, 1);
    ASSERT_NE(empty.hSubMenu, nullptr);
    EXPECT_EQ(GetMenuItemCount(empty.hSubMenu), 0);

    const HMENU one = ItemInfo(root, 2).hSubMenu;
    ASSERT_NE(one, nullptr);
    const HMENU two = ItemInfo(one, 0).hSubMenu;
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(ItemInfo(two, 0).wID, 77u);

    // Bitmap and owner-drawn flags are dropped: the item is its text.
    wchar_t text[16] = {};
    const MENUITEMINFOW drawn = ItemInfo(root, 3, text, 16);
    EXPECT_EQ(drawn.fType & (MFT_BITMAP | MFT_OWNERDRAW), 0u);
    EXPECT_STREQ(text, L"drawn");
    EXPECT_EQ(drawn.wID, 9u);
    EXPECT_TRUE(ItemInfo(root, 4).fState & MFS_GRAYED);
}

TEST(MenuXML, RefusesSubmenusNestedPastTheBound)
{
    CMenuXML deepest, tooDeep, absurd;
    EXPECT_TRUE(deepest.Load(Nested(CMenuXML::kMaxDepth - 1)));
    EXPECT_TRUE(BuildPopupMenu(deepest.m_menu, deepest.m_items));
    EXPECT_FALSE(tooDeep.Load(Nested(CMenuXML::kMaxDepth)));
    EXPECT_FALSE(absurd.Load(Nested(10000)));
}

} // namespace
