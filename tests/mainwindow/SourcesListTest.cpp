// A view's sources list on real windows: the selection and its notices to the
// pages that follow the list, the panel's rows, the item order pages send, and
// where an item's page opens.
#include <commctrl.h>
#include <shlwapi.h>

#include <utility>
#include <vector>

#include "CreatedMainDlg.h"
#include "SourcesListTesting.h"
#include "app/CorvixMavrenProxy.h"
#include "common/AutomationWitness.h"
#include "common/LogCapture.h"
#include "common/ModalWindowDriver.h"
#include "common/RecordingSink.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "core/TextList.h"

namespace {

class SourcesList : public SourcesListFixture {
protected:
    CString SelectScript(const std::vector<const ComPtr<CVideoItem>*>& items)
    {
        CString ids;
        for (const ComPtr<CVideoItem>* item : items) AppendToList(ids, Id(*item));
        return FormatString(L"SourcesListSelect(0, \"%s\");", ids);
    }
};

TEST_F(SourcesList, SelectionChangesReachThePagesAndTheRowsOnce)
{
    const ComPtr<CVideoItem> a = Add(L"a"), b = Add(L"b");
    Video().RefreshSourcesList(0);
    FollowList();

    ASSERT_EQ(Video().SelectItem(a.Get()), S_OK);
    ASSERT_EQ(Video().SelectItem(a.Get()), S_OK);  // the only selected one already: nothing sent
    EXPECT_EQ(page->Scripts(L"SourcesListSelect"), std::vector<CString>{SelectScript({&a})});
    EXPECT_EQ(SelectedRowItems(), std::vector<CVideoItem*>{a.Get()});

    page->Clear();
    EXPECT_EQ(Video().SelectItemsById(Id(a) + L"," + L"{00000000-0000-0000-0000-0000000000AB}"), E_INVALIDARG);
    EXPECT_TRUE(page->Scripts(L"SourcesListSelect").empty());
    ASSERT_EQ(View(0).m_selection.size(), 1u);

    ASSERT_EQ(Video().SelectItemsById(Id(b) + L"," + Id(a)), S_OK);
    ASSERT_EQ(View(0).m_selection.size(), 2u);
    EXPECT_EQ(View(0).m_selection[0].Get(), b.Get());  // the text's order
    EXPECT_EQ(SelectedRowItems(), (std::vector<CVideoItem*>{b.Get(), a.Get()}));  // rows: top-most first
    ASSERT_EQ(Video().SelectItemsById(L""), S_OK);
    EXPECT_EQ(page->Scripts(L"SourcesListSelect"),
              (std::vector<CString>{SelectScript({&b, &a}), L"SourcesListSelect(0, \"\");"}));
    EXPECT_TRUE(SelectedRowItems().empty());

    // An item leaving the scene leaves the selection and the highlight.
    Video().AddToSelection(a.Get());
    Video().SetHighlightedItem(a.Get());
    EXPECT_EQ(Video().SetHighlightedItem(a.Get()), S_FALSE);
    Video().ForgetItem(a.Get());
    EXPECT_TRUE(View(0).m_selection.empty());
    EXPECT_FALSE(View(0).m_highlightedItem);
}

// A press on the empty workspace while the tutorial is under the cursor selects
// it for the press and empties the selection again; the pages hear both.
TEST_F(SourcesList, APressOnTheTutorialSelectsItAndEmptiesTheSelectionAgain)
{
    // The tutorial movie comes from "respath": a movie header with an empty frame.
    ScratchFolder scratch;
    WriteFileBytes(scratch.File(L"tutorial.swf"), std::string("FWS\x0a\x12\0\0\0\0\0\x18\x01\0\0\0\0\0\0", 18));
    dlg->m_panelSettings[L"respath"] = scratch.Path();
    ASSERT_EQ(Video().ShowTutorial(), S_OK);
    const ComPtr<CVideoItem> tutorial = View(0).m_tutorialItem;
    ASSERT_TRUE(tutorial);
    FollowList();
    ::SendMessageW(Video().m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    ASSERT_EQ(View(0).m_highlightedItem.Get(), tutorial.Get());
    ::SendMessageW(Video().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageW(Video().m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(page->Scripts(L"SourcesListSelect"),
              (std::vector<CString>{SelectScript({&tutorial}), L"SourcesListSelect(0, \"\");"}));
    EXPECT_TRUE(View(0).m_selection.empty());
}

TEST_F(SourcesList, NoticesAreBuiltOnlyForListenersAndTheUpdateCarriesTheScene)
{
    const ComPtr<CVideoItem> a = Add(L"a");
    // A refresh ends with the hover at the cursor, which stays off the workspace.
    RECT window{};
    ::GetWindowRect(Video().m_hWnd, &window);
    ::SetCursorPos(window.right + 50, window.bottom + 50);
    // No page follows the view, and the view's own page has no window.
    ASSERT_FALSE(View(0).HasEventHandlers(L""));
    ASSERT_FALSE(View(0).m_html.m_hWnd);
    Video().SelectItem(a.Get());
    Video().SetHighlightedItem(a.Get());
    Video().RefreshSourcesList(0);
    EXPECT_FALSE(View(0).m_highlightedItem) << "the hover found nothing under the cursor";

    CPageListener late{View(0)};
    EXPECT_TRUE(late.Scripts().empty());  // nothing was kept for it
    Video().SetHighlightedItem(a.Get());
    Video().SelectItem(nullptr);
    a->GetSource()->m_dllGrant = L"0123456789abcdef";  // a credential: never in what pages hear
    Video().RefreshSourcesList(0);
    const std::vector<CString> scripts = late.Scripts();
    ASSERT_EQ(scripts.size(), 4u);
    EXPECT_EQ(scripts[0], L"SourcesListHighlight(0, \"" + Id(a) + L"\");");
    EXPECT_EQ(scripts[1], L"SourcesListSelect(0, \"\");");
    EXPECT_EQ(scripts[3], L"SourcesListHighlight(0, \"\");");
    const CString prefix = L"SourcesListUpdate(0, \"";
    ASSERT_EQ(scripts[2].Left(prefix.GetLength()), prefix);
    CString escaped = scripts[2].Mid(prefix.GetLength(), scripts[2].GetLength() - prefix.GetLength() - 3);
    DWORD length = DWORD(escaped.GetLength() + 1);
    std::wstring text(length, L'\0');
    ASSERT_EQ(UrlUnescapeW(const_cast<wchar_t*>(escaped.GetString()), text.data(), &length, 0), S_OK);
    text.resize(length);
    EXPECT_EQ(text.find(L"<placement"), 0u) << text;
    EXPECT_NE(text.find(Id(a).GetString()), std::wstring::npos);
    EXPECT_EQ(text.find(L"DllGrant"), std::wstring::npos) << text;
}

// A source's new name reaches the pages that follow a list that shows it, and
// nothing else of the view changes: the frame counts of its scene's sources stay.
TEST_F(SourcesList, ANewNameIsSentToTheListsPagesAlone)
{
    const ComPtr<CVideoItem> a = Add(L"a"), b = Add(L"b");
    dlg->m_presentationReady = 1;
    FollowList();
    b->GetSource()->m_statsFramesRendered = 7;
    ASSERT_EQ(a->GetSource()->SetProperty(L"prop:name", L"renamed", 255), S_OK);
    const std::vector<CString> scripts = page->Scripts();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].Find(L"SourcesListUpdate(0, \""), 0) << scripts[0].GetString();
    EXPECT_GE(scripts[0].Find(L"renamed"), 0);
    EXPECT_EQ(b->GetSource()->m_statsFramesRendered, 7);
}

TEST_F(SourcesList, RowsFollowTheSceneTopMostFirstWithExpandedGroups)
{
    const ComPtr<CVideoItem> c = Add(L"c"), b = Add(L"b"), a = Add(L"a");  // a on top
    Video().RefreshSourcesList(0);
    EXPECT_EQ(Rows(), (std::vector<Row>{{a.Get(), 0}, {b.Get(), 0}, {c.Get(), 0}}));
    EXPECT_EQ(a->m_zOrder, 2);
    EXPECT_EQ(b->m_zOrder, 1);
    EXPECT_EQ(c->m_zOrder, 0);

    // A selected row stays selected wherever its item goes.
    Video().SelectItem(b.Get());
    const ComPtr<CVideoItem> group = Add(L"g", nullptr, true);
    CVideoPlaceConfig& nested = *NestedSceneOf(*group);
    const ComPtr<CVideoItem> y = Add(L"y", &nested), x = Add(L"x", &nested);
    Video().RefreshSourcesList(0);
    EXPECT_EQ(Rows(), (std::vector<Row>{{group.Get(), 0}, {a.Get(), 0}, {b.Get(), 0}, {c.Get(), 0}}));
    EXPECT_EQ(SelectedRowItems(), std::vector<CVideoItem*>{b.Get()});

    group->m_expanded = 1;
    Video().RefreshSourcesList(0);
    EXPECT_EQ(Rows(), (std::vector<Row>{{group.Get(), 0}, {x.Get(), 1}, {y.Get(), 1}, {a.Get(), 0}, {b.Get(), 0},
                                        {c.Get(), 0}}));
    EXPECT_EQ(SelectedRowItems(), std::vector<CVideoItem*>{b.Get()});

    // Rows past the scene's go: six to two.
    scene->m_items.remove(a);
    scene->m_items.remove(b);
    scene->m_items.remove(c);
    group->m_expanded = 0;
    const ComPtr<CVideoItem> d = Add(L"d");
    Video().RefreshSourcesList(0);
    EXPECT_EQ(Rows(), (std::vector<Row>{{d.Get(), 0}, {group.Get(), 0}}));
}

TEST_F(SourcesList, OrderTextsReorderTheSceneAndTheNamedGroups)
{
    const ComPtr<CVideoItem> a = Add(L"a"), g = Add(L"g", nullptr, true);
    CVideoPlaceConfig& nested = *NestedSceneOf(*g);
    const ComPtr<CVideoItem> y = Add(L"y", &nested), x = Add(L"x", &nested);  // x above y
    const auto order = [](const CVideoItemList& items) {
        std::vector<CVideoItem*> list;
        for (const ComPtr<CVideoItem>& item : items) list.push_back(item.Get());
        return list;
    };
    // The lowest layer first, in the text and in the scene's list.
    ASSERT_EQ(Video().ReorderItems(FormatString(L" #%s , #%s, +%s, %s", Id(y), Id(x), Id(g), Id(a))), S_OK);
    EXPECT_EQ(order(scene->m_items), (std::vector<CVideoItem*>{g.Get(), a.Get()}));
    EXPECT_EQ(order(nested.m_items), (std::vector<CVideoItem*>{y.Get(), x.Get()}));  // "+" leaves it
    ASSERT_EQ(Video().ReorderItems(FormatString(L" #%s , #%s, -%s,, %s", Id(x), Id(y), Id(g), Id(a))), S_OK);
    EXPECT_EQ(order(nested.m_items), (std::vector<CVideoItem*>{x.Get(), y.Get()}));
    EXPECT_EQ(order(scene->m_items), (std::vector<CVideoItem*>{g.Get(), a.Get()}));
    EXPECT_EQ(Rows(), (std::vector<Row>{{a.Get(), 0}, {g.Get(), 0}}));  // the rows follow

    const ComPtr<CVideoPlaceConfig> shown = View(0).m_currentScene;
    View(0).m_currentScene.Reset();
    EXPECT_EQ(Video().ReorderItems(Id(a)), E_UNEXPECTED);
    View(0).m_currentScene = shown;
    // The composition thread reads the engine under the scene lock.
    const ComPtr<IRenderEngine> engine = dlg->m_renderEngine;
    {
        ScopedLock lock(dlg->m_videoThread.m_sceneLock);
        dlg->m_renderEngine.Reset();
    }
    EXPECT_EQ(Video().ReorderItems(Id(a)), E_POINTER);
    {
        ScopedLock lock(dlg->m_videoThread.m_sceneLock);
        dlg->m_renderEngine = engine;
    }
    EXPECT_EQ(order(scene->m_items), (std::vector<CVideoItem*>{g.Get(), a.Get()}));
}

TEST_F(SourcesList, PagesArePlacedNextToThePointWithinTheWorkArea)
{
    const RECT page{0, 0, 300, 200};
    const struct {
        uint32_t flags;
        int x, y;
        POINT corner;
    } cases[] = {{0, 5, 5, {0, 0}}, {0, 500, 500, {490, 490}}, {CVideoDlg::kPageAbovePoint, 500, 500, {490, 310}}};
    for (const auto& c : cases) {
        const POINT corner = CVideoDlg::PlaceItemPage(page, c.flags, c.x, c.y);
        EXPECT_EQ(corner.x, c.corner.x) << c.x << " " << c.flags;
        EXPECT_EQ(corner.y, c.corner.y) << c.x << " " << c.flags;
    }
}

// The page opens for automation clients first; a client that fails keeps it
// closed. Without one the control panel shows the item's source.
TEST_F(SourcesList, ItemPagesAskAutomationFirstThenShowTheControlPanel)
{
    const ComPtr<CVideoItem> a = Add(L"camera one");
    CCorvixMavrenProxy automation;
    ComPtr<CRecordingSink> sink;
    ASSERT_EQ(AdviseRecordingSink(automation, sink), S_OK);
    dlg->m_appEvents.SetConsumer(&automation);
    sink->m_answer = E_FAIL;
    Video().ShowItemPageForScript(Id(a), 0, 100, 100);
    ASSERT_EQ(sink->calls.size(), 1u);
    EXPECT_EQ(sink->calls[0].dispid, CProxy_ICorvixMavrenEvents::kOnShowSourceSettings);
    EXPECT_FALSE(Video().m_control.m_item);

    sink->m_answer = S_OK;
    Video().ShowItemPageForScript(Id(a), 0, 100, 100);
    dlg->m_appEvents.SetConsumer(nullptr);
    ASSERT_TRUE(Video().m_control.m_item);
    EXPECT_EQ(Video().m_control.m_item.Get(), a.Get());
    EXPECT_TRUE(::GetWindowLongPtrW(Video().m_control.m_hWnd, GWL_STYLE) & WS_VISIBLE);
    wchar_t name[64] = {};
    ::GetDlgItemTextW(Video().m_control.m_hWnd, CControlDlg::kSourceName, name, 64);
    EXPECT_STREQ(name, L"camera one");
    Video().m_control.m_item.Reset();
    Video().ShowItemPageForScript(L"{00000000-0000-0000-0000-0000000000AB}", 0, 1, 1);  // no such item: nothing
    EXPECT_FALSE(Video().m_control.m_item);
}

// "OpenPropertiesDialog" opens the page in the first view that shows the item;
// an item no view shows gets none, an item of no scene is refused.
TEST_F(SourcesList, OpenPropertiesDialogShowsThePageInTheViewShowingTheItem)
{
    const ComPtr<CVideoItem> a = Add(L"camera one");
    ASSERT_EQ(a->PropertySet(L"OpenPropertiesDialog", L"", 255), S_OK);
    EXPECT_EQ(Video().m_control.m_item.Get(), a.Get());
    EXPECT_TRUE(::GetWindowLongPtrW(Video().m_control.m_hWnd, GWL_STYLE) & WS_VISIBLE);
    Video().m_control.m_item.Reset();

    ComPtr<CVideoPlaceConfig> unshown;
    ASSERT_EQ(dlg->m_scenes.GetScene(unshown, SceneKey(2, CString()), false), S_OK);
    const ComPtr<CVideoItem> b = Add(L"b", unshown.Get());
    EXPECT_EQ(b->PropertySet(L"OpenPropertiesDialog", L"", 255), S_OK);
    EXPECT_FALSE(Video().m_control.m_item);
    unshown->m_items.clear();
    b->m_scene = nullptr;
    EXPECT_EQ(b->PropertySet(L"OpenPropertiesDialog", L"", 255), E_FAIL);
}

// The embedded item page of a view with view option bit 1 takes the item, but
// not while its page handles a close.
TEST_F(SourcesList, TheEmbeddedItemPageTakesTheItemUnlessItIsClosing)
{
    ASSERT_EQ(dlg->SetProperty(L"viewhtml:1", L"2", 255), S_OK);
    CVideoDlg& video = View(1).m_video;
    ASSERT_TRUE(video.m_html.m_hWnd);
    const ComPtr<CVideoItem> a = Add(L"a");
    video.m_html.m_closePending = 1;
    video.ShowItemPage(a.Get(), 0, 100, 100);
    EXPECT_FALSE(video.m_html.m_slots[0].GetObject());
    EXPECT_FALSE(::GetWindowLongPtrW(video.m_html.m_hWnd, GWL_STYLE) & WS_VISIBLE);

    video.m_html.FireClose();  // a close that has run leaves nothing pending
    EXPECT_EQ(video.m_html.m_closePending, 0);
    video.ShowItemPage(a.Get(), 0, 100, 100);
    EXPECT_EQ(video.m_html.m_slots[0].GetObject().Get(), a.Get());
    EXPECT_TRUE(::GetWindowLongPtrW(video.m_html.m_hWnd, GWL_STYLE) & WS_VISIBLE);
    video.m_html.DetachItems();
}

// With Shift, "experimental:srcpropnewdlg" and a source file, the source's own
// page opens modally with the file's escaped address and the movie's size.
TEST_F(SourcesList, ShiftOpensTheSourceFilesOwnPage)
{
    ::CreateDirectoryW(L"C:\\m", nullptr);
    const CString movie = L"C:\\m\\Tom & Jerry+1.swf";
    // "FWS", version 10, a frame of 11000 x 8000 twips (15-bit fields), rate and count.
    WriteFileBytes(movie, std::string("FWS\x0a\x1e\x00\x00\x00\x78\x00\x05\x5f\x00\x00\x0f\xa0\x00\x00\x00\x00\x00", 21));
    const ComPtr<CVideoItem> a = Add(L"movie");
    a->GetSource()->m_item = movie;
    {
        ScopedLock lock(dlg->m_pages.lock);
        dlg->m_pages.html[L"videoitemshow"] = L"http://me:pw@pages.test/show.html";
    }
    dlg->m_options.sourcePropertiesNewDialog = 1;
    PressKey(VK_SHIFT, true);
    std::vector<HWND> before = TopWindows();
    const auto isNewDialog = [&before](HWND window) {
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, 16);
        return CString(name) == L"#32770" && std::find(before.begin(), before.end(), window) == before.end();
    };
    LONG modelessWhileOpen = 0;
    ModalWindowDriver closer(isNewDialog, [&](HWND window) {
        modelessWhileOpen = dlg->m_modelessCount;  // the pages' windows are held meanwhile
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    });
    LogCapture log;
    Video().ShowItemPage(a.Get(), 0, 50, 50);
    PressKey(VK_SHIFT, false);
    EXPECT_TRUE(closer.Acted());
    EXPECT_EQ(modelessWhileOpen, -1);
    EXPECT_EQ(dlg->m_modelessCount, 0);
    EXPECT_NE(log.Text().find(L"http://pages.test/show.html?config=file:///C:/m/Tom%20%26%20Jerry%2B1.swf&width=550"
                              L"&height=400"),
              std::wstring::npos)
        << log.Text();
    EXPECT_EQ(log.Text().find(L"me:pw"), std::wstring::npos) << "the logged address keeps no credentials";
    EXPECT_FALSE(Video().m_control.m_item);  // the embedded pages stay closed
    ::DeleteFileW(movie);
    ::RemoveDirectoryW(L"C:\\m");
}

} // namespace
