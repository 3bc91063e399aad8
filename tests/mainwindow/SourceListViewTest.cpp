// The panel's list of sources on real windows: what its rows show and how they
// are painted, the cells, keys and label edits, the selection it reports, and
// rows whose item has gone.
#include <commctrl.h>

#include "SourcesListTesting.h"
#include "views/SourceColourHash.h"

namespace {

class SourceListView : public SourcesListFixture {
protected:
    LRESULT Notify(NMHDR& header, UINT code)
    {
        header.hwndFrom = List().m_hWnd;
        header.idFrom = CPropsDlg::kList;
        header.code = code;
        return ::SendMessageW(Panel().m_hWnd, WM_NOTIFY, CPropsDlg::kList, reinterpret_cast<LPARAM>(&header));
    }
    CString Text(int row, int column)
    {
        wchar_t text[300] = {};
        LVITEMW entry{};
        entry.iSubItem = column;
        entry.pszText = text;
        entry.cchTextMax = 300;
        List().SendMessage(LVM_GETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&entry));
        return text;
    }
    int Image(int row, int column)
    {
        NMLVDISPINFOW info{};
        info.item.mask = LVIF_IMAGE;
        info.item.iItem = row;
        info.item.iSubItem = column;
        Notify(info.hdr, LVN_GETDISPINFOW);
        return info.item.iImage;
    }
    void Key(WORD key)
    {
        NMLVKEYDOWN down{};
        down.wVKey = key;
        Notify(down.hdr, LVN_KEYDOWN);
    }
    // A click on the middle of a cell's part (LVIR_ICON or LVIR_LABEL), through the list's owner.
    int Click(int row, int column, int part, UINT keys = MK_LBUTTON)
    {
        RECT cell{part, column, 0, 0};
        List().SendMessage(LVM_GETSUBITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&cell));
        const POINT middle{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        return Panel().OnLButtonDown(&List(), keys, middle);
    }
    // The text and background a sub-item is painted with.
    std::pair<COLORREF, COLORREF> Paint(int row)
    {
        NMLVCUSTOMDRAW draw{};
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
        draw.nmcd.dwItemSpec = DWORD_PTR(row);
        draw.nmcd.uItemState = CDIS_SELECTED;
        Notify(draw.nmcd.hdr, NM_CUSTOMDRAW);
        EXPECT_FALSE(draw.nmcd.uItemState & CDIS_SELECTED);
        return {draw.clrText, draw.clrTextBk};
    }
    int ColumnWidth(int column) { return int(List().SendMessage(LVM_GETCOLUMNWIDTH, column)); }
};

TEST(SourceColourHash, GivesEachSourceIdItsOwnDarkColour)
{
    const struct {
        const wchar_t* id;
        COLORREF colour;
    } cases[] = {{L"{00000000-0000-0000-0000-000000000000}", 3543615},
                 {L"{12345678-9ABC-DEF0-1234-56789ABCDEF0}", 8273664}};
    const CSourceColourHash hash;
    for (const auto& c : cases) {
        GUID id{};
        ASSERT_EQ(IIDFromString(c.id, &id), S_OK);
        EXPECT_EQ(hash.ColourOf(id), c.colour) << c.id;
    }
}

TEST_F(SourceListView, RowsShowNamesImagesAndTheColumnsForGroups)
{
    const ComPtr<CVideoItem> a = Add(L"clip.mp4"), group = Add(L"group", nullptr, true);
    a->GetSource()->m_cname = L"Intro";
    a->m_lockMove = 1;
    a->m_visible = 0;
    Video().RefreshSourcesList(0);
    EXPECT_GT(ColumnWidth(0), 0);  // a group: the path column with its images
    EXPECT_EQ(ColumnWidth(1), 0);
    EXPECT_EQ(Text(0, 0), L"group");
    EXPECT_EQ(Text(1, 0), L"Intro");  // the label before the name
    const struct {
        int row, column, image;
    } images[] = {{0, 0, 3}, {0, 2, I_IMAGENONE}, {0, 3, 1}, {1, 0, I_IMAGENONE}, {1, 2, 2}, {1, 3, 0}};
    for (const auto& c : images) EXPECT_EQ(Image(c.row, c.column), c.image) << c.row << " " << c.column;
    group->m_expanded = 1;
    EXPECT_EQ(Image(0, 0), 4);

    scene->m_items.remove(group);
    Video().RefreshSourcesList(0);
    EXPECT_EQ(ColumnWidth(0), 0);
    EXPECT_GT(ColumnWidth(1), 0);
    EXPECT_EQ(Text(0, 1), L"Intro");
}

TEST_F(SourceListView, SelectedAndHighlightedRowsAndSharedSourcesHaveTheirColours)
{
    const ComPtr<CVideoItem> a = Add(L"a"), b = Add(L"b"), c = Add(L"c");
    // c shows a's source too: both draw in the source's colour.
    c->AttachSource(a->GetSource());
    Video().RefreshSourcesList(0);  // rows c, b, a
    const COLORREF shared = CSourceColourHash().ColourOf(a->GetSource()->CVideoSourcePlace::m_id);
    const COLORREF white = RGB(255, 255, 255), black = 0;
    EXPECT_EQ(Paint(0), std::make_pair(shared, white));
    EXPECT_EQ(Paint(1), std::make_pair(black, white));
    Video().SelectItem(b.Get());
    EXPECT_EQ(Paint(1), std::make_pair(white, RGB(0x02, 0x5D, 0x8C)));
    Video().SetHighlightedItem(b.Get());
    EXPECT_EQ(Paint(1), std::make_pair(black, RGB(0xBD, 0xBD, 0xBD)));
    Panel().m_listHover = 1;  // the hover comes from the list itself: the selection shows
    EXPECT_EQ(Paint(1), std::make_pair(white, RGB(0x02, 0x5D, 0x8C)));
    Panel().m_listHover = 0;
}

TEST_F(SourceListView, CellsUnlockShowHideAndExpand)
{
    const ComPtr<CVideoItem> a = Add(L"a"), group = Add(L"g", nullptr, true);
    Add(L"inner", NestedSceneOf(*group));
    Video().RefreshSourcesList(0);  // rows g, a

    EXPECT_EQ(Click(1, 2, LVIR_LABEL), 1);  // the Lock cell only unlocks
    EXPECT_EQ(a->m_lockMove, 0);
    a->m_lockMove = 1;
    EXPECT_EQ(Click(1, 2, LVIR_LABEL), 1);
    EXPECT_EQ(a->m_lockMove, 0);
    EXPECT_EQ(Click(1, 3, LVIR_LABEL), 1);
    EXPECT_EQ(a->GetVisibleRef(), 0);
    EXPECT_EQ(Click(1, 3, LVIR_LABEL), 1);
    EXPECT_EQ(a->GetVisibleRef(), 1);
    EXPECT_EQ(Click(1, 0, LVIR_LABEL), 0);  // the name: the list's own click

    // The group image, at the start of the row: a plain click also selects the
    // row, Shift keeps the selection.
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    List().SendMessage(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    const POINT image{row.left + 4, (row.top + row.bottom) / 2};
    EXPECT_EQ(Panel().OnLButtonDown(&List(), MK_LBUTTON, image), 0);
    EXPECT_EQ(group->m_expanded, 1);
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_NE(Panel().OnLButtonDown(&List(), MK_LBUTTON | MK_SHIFT, image), 0);
    EXPECT_EQ(group->m_expanded, 0);
    EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(SourceListView, KeysFlipVisibilityCopyAndRemove)
{
    const ComPtr<CVideoItem> c = Add(L"c"), b = Add(L"b"), a = Add(L"a");
    Video().RefreshSourcesList(0);  // rows a, b, c
    SelectRows({0, 1});
    Key(VK_SPACE);  // two rows: nothing
    EXPECT_EQ(a->GetVisibleRef(), 1);
    EXPECT_EQ(b->GetVisibleRef(), 1);
    SelectRows({1});
    Key(VK_SPACE);
    EXPECT_EQ(b->GetVisibleRef(), 0);

    SelectRows({0, 2});
    PressKey(VK_CONTROL, true);
    Key(L'C');
    PressKey(VK_CONTROL, false);
    CString copyA, copyC, pasted;
    ASSERT_EQ(a->PropertyCall(L"copy", copyA, 1, 255), S_OK);
    ASSERT_EQ(c->PropertyCall(L"copy", copyC, 1, 255), S_OK);
    dlg->GetPasteText(pasted);
    EXPECT_EQ(pasted, copyC + copyA);

    SelectRows({1});
    Key(VK_DELETE);
    EXPECT_EQ(Rows(), (std::vector<Row>{{a.Get(), 0}, {c.Get(), 0}}));
    EXPECT_EQ(scene->m_items.size(), 2u);
    EXPECT_EQ(std::count(scene->m_items.begin(), scene->m_items.end(), b), 0);
}

TEST_F(SourceListView, RenamingSetsOrClearsTheLabelAndEscapeKeepsIt)
{
    const ComPtr<CVideoItem> a = Add(L"C:\\clip.mp4");
    CVideoSource& source = *a->GetSource();
    Video().RefreshSourcesList(0);
    const struct {
        const wchar_t* text;  // none: cancelled
        const wchar_t* before;
        const wchar_t* label;
    } cases[] = {{L"Intro", L"", L"Intro"},       {nullptr, L"Intro", L"Intro"}, {L"C:\\clip.mp4", L"Intro", L""},
                 {L"", L"Intro", L""}};
    for (const auto& c : cases) {
        source.m_cname = c.before;
        NMLVDISPINFOW info{};
        info.item.iItem = 0;
        CString text(c.text);
        info.item.pszText = c.text ? const_cast<wchar_t*>(text.GetString()) : nullptr;
        Notify(info.hdr, LVN_ENDLABELEDITW);
        EXPECT_EQ(source.m_cname, c.label) << (c.text ? c.text : L"<cancelled>");
    }
}

TEST_F(SourceListView, TheSelectionOfOneRowInFiveIsCountedFromTheBottom)
{
    std::vector<ComPtr<CVideoItem>> items;
    for (const wchar_t* name : {L"e", L"d", L"c", L"b", L"a"}) items.push_back(Add(name));
    Video().RefreshSourcesList(0);
    app->Clear();
    SelectRows({1});  // b
    ASSERT_EQ(View(0).m_selection.size(), 1u);
    EXPECT_EQ(View(0).m_selection[0].Get(), items[3].Get());
    const std::vector<CString> scripts = app->Scripts();
    ASSERT_FALSE(scripts.empty());
    EXPECT_EQ(app->Scripts(L"Button:Settings").front(), L"AppOnShowSettings('Button:Settings:0:1');");
    EXPECT_EQ(app->Scripts(L"Button:Remove").front(), L"AppOnShowSettings('Button:Remove:0:1');");
    EXPECT_EQ(scripts.back(), L"AppOnEvent('VideoItemMultisel', '0', '1," + Id(items[3]) + L"');");
    EXPECT_EQ(app->Scripts(L"VideoItemSel:").back(), L"AppOnShowSettings('VideoItemSel:0:3');");
    // The buttons tell only of a change.
    app->Clear();
    Panel().OnSelectionChanged();
    EXPECT_TRUE(app->Scripts(L"Button:").empty());
}

// A row whose item has left a group's scene (another view's change) is never
// read: hover, paint, clicks, keys and a row drag pass it by.
TEST_F(SourceListView, RowsOfItemsThatHaveGoneAreLeftAlone)
{
    const ComPtr<CVideoItem> group = Add(L"g", nullptr, true);
    CVideoPlaceConfig& nested = *NestedSceneOf(*group);
    ComPtr<CVideoItem> gone = Add(L"gone", &nested);
    group->m_expanded = 1;
    Video().RefreshSourcesList(0);  // rows g, gone
    ASSERT_EQ(Rows().size(), 2u);
    CVideoItem* stale = gone.Get();
    nested.m_items.clear();
    gone.Reset();  // freed; its row still names it
    ASSERT_EQ(Rows()[1].first, stale);

    EXPECT_EQ(Text(1, 0), L"");
    EXPECT_EQ(Image(1, 3), I_IMAGENONE);
    EXPECT_EQ(Paint(1), std::make_pair(COLORREF(0), RGB(255, 255, 255)));
    RECT cell{LVIR_LABEL, 0, 0, 0};
    List().SendMessage(LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&cell));
    Panel().OnMouseMove(&List(), 0, POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    EXPECT_FALSE(View(0).m_highlightedItem);
    EXPECT_EQ(Click(1, 3, LVIR_LABEL), 0);
    SelectRows({1});
    EXPECT_TRUE(View(0).m_selection.empty());
    Key(VK_SPACE);
    PressKey(VK_CONTROL, true);
    Key(L'C');
    PressKey(VK_CONTROL, false);
    NMLVGETINFOTIPW tip{};
    wchar_t buffer[32] = L"untouched";
    tip.pszText = buffer;
    tip.cchTextMax = 32;
    tip.iItem = 1;
    Notify(tip.hdr, LVN_GETINFOTIPW);
    EXPECT_STREQ(buffer, L"untouched");
    int anchor = 1;
    EXPECT_EQ(Panel().OnDropItem(&List(), L"", IFileDropListCtrlCB::kRowsDragged, &anchor), 0);
    EXPECT_EQ(scene->m_items.size(), 1u);
    EXPECT_TRUE(nested.m_items.empty());
}

} // namespace
