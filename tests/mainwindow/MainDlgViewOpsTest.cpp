// The main window's small operations: views by index and host, the pages that
// embedded browsers ask for, host calls, skin colours, the keyboard hook and
// the clipboard.
#include <commctrl.h>

#include <cstring>
#include <thread>
#include <vector>

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"
#include "scenes/VideoItem.h"

namespace {

class MainDlgViewOps : public StandinTest {
protected:
    MainDlgViewOps() : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"viewops")) {}
    HWND NewWindow(const wchar_t* windowClass = L"STATIC") { return windows.New(windowClass); }
    // The view exists with a window of its own.
    CCorvixMavrenView& CreatedView(int index)
    {
        CCorvixMavrenView& view = *dlg.m_views[index];
        view.m_created = 1;
        view.m_window = NewWindow();
        return view;
    }
    CCorvixMavrenDlg dlg;
    TestWindows windows;
};

TEST_F(MainDlgViewOps, ViewsAreHandedOutOnlyWhenCreatedAndByTheirHost)
{
    CCorvixMavrenView& view = CreatedView(1);
    const ComPtr<CCorvixMavrenView> previous = dlg.m_views[0];
    for (int index : {-1, 0, 2}) {  // before the views, one never created, the view count
        ComPtr<CCorvixMavrenView> out = previous;
        EXPECT_FALSE(dlg.GetViewRef(out, index)) << index;
        EXPECT_EQ(out.Get(), previous.Get());
    }
    ComPtr<CCorvixMavrenView> out;
    EXPECT_TRUE(dlg.GetViewRef(out, 1));
    EXPECT_EQ(out.Get(), &view);

    // A view in its own window: its window stands for it, and there is nothing to give back.
    const HWND host = NewWindow(), other = NewWindow();
    EXPECT_TRUE(dlg.GetViewByHost(out, 1, view.m_window));
    EXPECT_FALSE(dlg.GetViewByHost(out, 1, host));
    EXPECT_FALSE(dlg.DetachView(1, view.m_window));

    ASSERT_TRUE(dlg.AttachView(1, host));
    EXPECT_TRUE(dlg.GetViewByHost(out, 1, host));
    EXPECT_FALSE(dlg.GetViewByHost(out, 1, view.m_window));
    EXPECT_FALSE(dlg.GetViewByHost(out, 1, nullptr));
    EXPECT_FALSE(dlg.DetachView(1, other));
    EXPECT_EQ(view.m_host, host);
    EXPECT_TRUE(dlg.DetachView(1, host));
    EXPECT_EQ(view.m_host, nullptr);
    EXPECT_NE(GetAncestor(view.m_window, GA_PARENT), host);
}

TEST_F(MainDlgViewOps, DialogsForAViewAreOwnedByTheOutsideHostOnlyWhenTheWindowIsHosted)
{
    CCorvixMavrenView& view = CreatedView(1);
    const HWND given = NewWindow(), outside = NewWindow();
    struct Case {
        HWND embedded;
        int index;
        HWND window;
        HWND target;
    };
    const Case cases[] = {
        {nullptr, 1, given, given},
        {nullptr, 1, nullptr, view.m_window},
        {nullptr, 0, nullptr, dlg.m_hWnd},
        {nullptr, 7, nullptr, dlg.m_hWnd},
        {outside, 1, given, view.m_window},
        {outside, 0, given, outside},
        {outside, -1, nullptr, outside},
    };
    for (const Case& c : cases) {
        dlg.m_embeddedHost = c.embedded;
        EXPECT_EQ(CCorvixMavrenDlg::GetViewTarget(&dlg, c.index, c.window), c.target) << c.index;
    }
    dlg.m_embeddedHost = nullptr;
    EXPECT_EQ(CCorvixMavrenDlg::GetViewTarget(nullptr, 1, given), given);
}

TEST_F(MainDlgViewOps, ResetViewsShowsABlankSceneInEveryValidView)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    ASSERT_EQ(dlg.m_scenes.EnsureSceneCount(1), S_OK);
    CCorvixMavrenView& view = CreatedView(0);
    view.m_currentScene = dlg.m_scenes.m_scenes.front();
    ASSERT_TRUE(view.m_props.m_sourceList.SubclassWindow(NewWindow(WC_LISTVIEWW)));
    LVITEMW row{};
    row.mask = LVIF_TEXT;
    row.pszText = const_cast<wchar_t*>(L"source");
    ListView_InsertItem(view.m_props.m_sourceList, &row);
    ASSERT_EQ(ListView_GetItemCount(view.m_props.m_sourceList), 1);
    const ComPtr<CVideoPlaceConfig> untouched = dlg.m_scenes.m_scenes.front();
    dlg.m_views[1]->m_currentScene = untouched;  // never created: left alone

    CCorvixMavrenDlg::ResetViews(&dlg);
    ASSERT_TRUE(view.m_currentScene);
    EXPECT_TRUE(view.m_currentScene->m_blank);
    EXPECT_TRUE(view.m_currentScene->m_items.empty());
    EXPECT_EQ(ListView_GetItemCount(view.m_props.m_sourceList), 0);
    EXPECT_EQ(dlg.m_views[1]->m_currentScene.Get(), untouched.Get());
    CCorvixMavrenDlg::ResetViews(nullptr);
}

TEST_F(MainDlgViewOps, TheItemOfAViewIsFoundByItsIdAndHighlighted)
{
    CCorvixMavrenView& view = *dlg.m_views[0];
    ComPtr<CVideoItem> item, found;
    ASSERT_EQ(CreateVideoItem(item), S_OK);
    ASSERT_EQ(dlg.m_scenes.EnsureSceneCount(1), S_OK);
    CVideoPlaceConfig* scene = dlg.m_scenes.m_scenes.front().Get();
    scene->m_items.push_back(item);
    EXPECT_FALSE(FindItemInView(&view, item->m_id, false, found));  // the view shows no scene
    view.m_currentScene = scene;
    EXPECT_TRUE(FindItemInView(&view, item->m_id, false, found));
    EXPECT_EQ(found.Get(), item.Get());
    EXPECT_FALSE(FindItemInView(&view, GUID_NULL, true, found));
    EXPECT_FALSE(found);

    EXPECT_EQ(HighlightItemInView(&view, item->m_id), S_OK);
    EXPECT_EQ(view.m_highlightedItem.Get(), item.Get());
    EXPECT_EQ(HighlightItemInView(&view, GUID_NULL), S_OK);  // no such item: nothing highlighted
    EXPECT_FALSE(view.m_highlightedItem);
    EXPECT_EQ(dlg.ResetSceneObjects(nullptr), E_POINTER);
    EXPECT_EQ(dlg.ResetSceneObjects(scene), S_OK);
    view.m_currentScene.Reset();
    scene->m_items.clear();
}

TEST_F(MainDlgViewOps, PagesForEmbeddedBrowsersComeFromTheHtmlPropertyOrTheirAddress)
{
    ASSERT_EQ(dlg.SetProperty(L"html:Panel", L"<p>panel</p>", 255), S_OK);
    ASSERT_EQ(dlg.SetProperty(L"htmlurl:Panel", L"https://pages.invalid/panel", 255), S_OK);
    struct Case {
        const wchar_t* address;
        HRESULT result;
        const wchar_t* content;
    };
    const Case cases[] = {
        {L"html:Panel", S_OK, L"<p>panel</p>"},
        {L"https://pages.invalid/panel", S_OK, L"<p>panel</p>"},
        {L"https://pages.invalid/none", E_FAIL, L""},
    };
    for (const Case& c : cases) {
        BStr mime, content;
        EXPECT_EQ(dlg.GetSourceHtmlResource(BStr(c.address), mime.Put(), content.Put()), c.result) << c.address;
        EXPECT_EQ(content.ToString(), c.content) << c.address;
        EXPECT_EQ(mime.ToString(), c.result == S_OK ? L"text/html" : L"") << c.address;
    }
    BStr mime;
    EXPECT_EQ(dlg.GetSourceHtmlResource(BStr(L"html:Panel"), mime.Put(), nullptr), E_POINTER);
    EXPECT_EQ(dlg.GetSourceHtmlResource(nullptr, mime.Put(), mime.Put()), E_POINTER);
}

// A host context that journals its calls and sees whether the host lock is free meanwhile.
class CJournalHost final : public ICorvixHostContext {
public:
    explicit CJournalHost(CriticalSection& hostLock) : m_hostLock(hostLock) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_IUnknown && iid != __uuidof(ICorvixHostContext)) return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_references); }
    STDMETHODIMP_(ULONG) Release() override { return InterlockedDecrement(&m_references); }  // on the stack
    STDMETHODIMP Call(BSTR function, BSTR* parameters, UINT count, ICorvixScriptDllContext*) override
    {
        bool free = false;
        std::thread other([&] {
            free = m_hostLock.TryLock();
            if (free) m_hostLock.Unlock();
        });
        other.join();
        CString line = FormatString(L"%s(%u)%s", function, count, free ? L"" : L" under the lock");
        for (UINT index = 0; index < count; ++index) line += L" " + CString(parameters[index]);
        calls.push_back(line);
        return S_FALSE;
    }
    std::vector<CString> calls;
    volatile LONG m_references = 1;

private:
    CriticalSection& m_hostLock;
};

TEST_F(MainDlgViewOps, HostCallsGoThroughTheHostContextOutsideTheHostLock)
{
    BStr a(L"a");
    BSTR parameters[] = {a};
    EXPECT_EQ(dlg.CallHostFunc(BStr(L"Ping"), parameters, 1, nullptr), E_UNEXPECTED);
    CJournalHost host(dlg.m_plugins.hostLock);
    dlg.SetHostContext(&host);
    EXPECT_EQ(host.m_references, 2);
    EXPECT_EQ(dlg.CallHostFunc(BStr(L"Ping"), parameters, 1, nullptr), S_FALSE);
    EXPECT_EQ(host.calls, std::vector<CString>{L"Ping(1) a"});
    dlg.SetHostContext(nullptr);
    EXPECT_EQ(host.m_references, 1);
    EXPECT_EQ(dlg.CallHostFunc(BStr(L"Ping"), parameters, 1, nullptr), E_UNEXPECTED);
}

TEST_F(MainDlgViewOps, SmallerDialogsGetTheSkinBrushAndStaticTextItsColours)
{
    const HBRUSH fallback = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBRUSH brush = dlg.SkinCtlColor(fallback, dc, nullptr, CTLCOLOR_STATIC);
    EXPECT_NE(brush, fallback);
    EXPECT_EQ(GetTextColor(dc), COLORREF(0xE6E6E6));
    EXPECT_EQ(GetBkColor(dc), COLORREF(0x353535));
    EXPECT_EQ(dlg.SkinCtlColor(fallback, dc, nullptr, CTLCOLOR_DLG), brush);  // made once
    EXPECT_EQ(dlg.SkinCtlColor(fallback, dc, nullptr, CTLCOLOR_BTN), brush);
    EXPECT_EQ(dlg.SkinCtlColor(fallback, dc, nullptr, CTLCOLOR_EDIT), fallback);
    DeleteDC(dc);
}

TEST_F(MainDlgViewOps, TheKeyboardHookPostsKeyEventsToTheMainWindow)
{
    const HWND window = NewWindow();
    CCorvixMavrenDlg::s_keyboardHookWindow = window;
    CCorvixMavrenDlg::KeyboardHookProc(HC_ACTION, 'A', 0x1E0001);
    CCorvixMavrenDlg::KeyboardHookProc(HC_NOREMOVE, 'B', 0);
    CCorvixMavrenDlg::s_keyboardHookWindow = nullptr;
    CCorvixMavrenDlg::KeyboardHookProc(HC_ACTION, 'C', 0);
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, window, 0x40D, 0x40D, PM_REMOVE));
    EXPECT_EQ(message.wParam, WPARAM('A'));
    EXPECT_EQ(message.lParam, LPARAM(0x1E0001));
    EXPECT_FALSE(PeekMessageW(&message, window, 0x40D, 0x40D, PM_REMOVE));
}

TEST_F(MainDlgViewOps, ClipboardTextEndsAtItsFirstNulAndIsWrittenWithItsTerminator)
{
    const UINT format = RegisterClipboardFormatW(L"CorvixMavrenTests.ViewOps");
    EXPECT_EQ(dlg.SetClipboardText(L"copied", format), S_OK);
    ASSERT_TRUE(OpenClipboard(nullptr));
    const HANDLE data = GetClipboardData(format);
    ASSERT_TRUE(data);
    ASSERT_GE(GlobalSize(data), sizeof L"copied");
    EXPECT_EQ(std::memcmp(GlobalLock(data), L"copied", sizeof L"copied"), 0);
    GlobalUnlock(data);
    // Data with a NUL inside.
    EmptyClipboard();
    const wchar_t inner[] = L"before\0after";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof inner);
    std::memcpy(GlobalLock(block), inner, sizeof inner);
    GlobalUnlock(block);
    SetClipboardData(format, block);
    CloseClipboard();

    CString text = L"stale";
    EXPECT_TRUE(dlg.GetClipboardText(text, format));
    EXPECT_EQ(text, L"before");
    EXPECT_EQ(dlg.SetClipboardText(nullptr, format), S_FALSE);  // nothing happens
    EXPECT_TRUE(dlg.GetClipboardText(text, format));
    EXPECT_EQ(text, L"before");
}

} // namespace
