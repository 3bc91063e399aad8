// Pages, controls and windows under the workspace take the mouse and keys in
// their own pixels: what the stand-in browsers, the windowless control and a
// document window of the test's own receive.
#include <exdisp.h>
#include <ocidl.h>

#include "WorkspaceMouseTesting.h"
#include "interfaces/RenderEngine.h"
#include "sources/VideoSource.h"
#include "views/VideoDlg.h"

namespace {

constexpr wchar_t kWebControlClass[] = L"{8856F961-340A-11D0-A96B-00C04FD705A2}";

struct Input {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// "SendInputMessage(time, message, wParam, lParam)" or "OnWindowMessage(message, wParam, lParam)" lines.
std::vector<Input> InputsOf(IUnknown* object, const wchar_t* operation)
{
    std::vector<Input> inputs;
    const CString prefix = CString(operation) + L"(";
    for (const CString& line : JournalOf(ControlOf(object).Get())) {
        if (line.Left(prefix.GetLength()) != prefix) continue;
        const wchar_t* text = static_cast<const wchar_t*>(line) + prefix.GetLength();
        wchar_t* end = nullptr;
        if (CString(operation) == L"SendInputMessage") {
            std::wcstoul(text, &end, 10);  // the message time
            text = end + 2;
        }
        Input input{};
        input.message = UINT(std::wcstoul(text, &end, 10));
        input.wParam = WPARAM(_wcstoui64(end + 2, &end, 10));
        input.lParam = LPARAM(_wcstoi64(end + 2, &end, 10));
        inputs.push_back(input);
    }
    return inputs;
}

std::vector<UINT> MessagesOf(const std::vector<Input>& inputs)
{
    std::vector<UINT> messages;
    for (const Input& input : inputs) messages.push_back(input.message);
    return messages;
}

bool Has(const std::vector<UINT>& messages, UINT message)
{
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// A window standing for a web-browser control's document: it keeps the mouse messages it is sent.
std::vector<UINT> g_documentMessages;
LRESULT CALLBACK DocumentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) g_documentMessages.push_back(message);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

class WorkspaceContent : public WorkspaceMouse {
protected:
    void SetUp() override
    {
        WorkspaceMouse::SetUp();
        ASSERT_EQ(m_host.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        ASSERT_EQ(m_engine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        dlg->m_pages.sourceMouseEventRate = 0;
        dlg->m_options.viewportShowSourceProperties = 0;  // no item page after right clicks
    }
    void TearDown() override
    {
        if (m_document) ::DestroyWindow(m_document);
        g_documentMessages.clear();
        WorkspaceMouse::TearDown();
    }
    // A web page of 800 x 600 pixels shown at the rectangle.
    ComPtr<CVideoItem> AddPage(Rect4 rect)
    {
        ComPtr<CVideoItem> item = AddContentItem(rect, kSourceWebPage);
        EXPECT_EQ(m_host->CreateBrowser(item->GetSource()->m_pageBrowser.Put()), S_OK);
        return item;
    }
    ComPtr<CVideoItem> AddContentItem(Rect4 rect, uint32_t type)
    {
        ComPtr<CVideoItem> item = AddItem(rect);
        CVideoSource& source = *item->GetSource();
        source.m_type = type;
        source.m_nativeSize = {800, 600};
        source.m_owner = dlg.get();
        const float placed[4] = {rect.l, rect.t, rect.r, rect.b};
        std::copy(placed, placed + 4, item->m_displayedRect);
        return item;
    }
    // An "activex" object of the render engine, hosting the web-browser control or nothing.
    ComPtr<IRenderEngineObject> CreateActiveX(const wchar_t* control)
    {
        CString xml;
        xml.Format(L"<object id=\"ax\" type=\"activex\"><data filename=\"%s\"/></object>", control);
        ComPtr<IRenderEngineObject> object;
        EXPECT_EQ(m_engine->CreateObject(BStr(xml), nullptr, object.Put()), S_OK);
        return object;
    }
    HWND CreateDocumentWindow()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DocumentProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"WorkspaceContentDocument";
        ::RegisterClassW(&windowClass);
        m_document = ::CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       windowClass.hInstance, nullptr);
        return m_document;
    }
    static std::vector<Input> PageInputs(CVideoItem& item)
    {
        return InputsOf(item.GetSource()->m_pageBrowser.Get(), L"SendInputMessage");
    }
    static void ClearJournal(IUnknown* object) { ControlOf(object)->ClearJournal(); }
    // The content point a hover at the client point hands the page.
    POINT HoverPoint(CVideoItem& item, int x, int y)
    {
        ClearJournal(item.GetSource()->m_pageBrowser.Get());
        Hover(x, y);
        for (const Input& input : PageInputs(item))
            if (input.message == WM_MOUSEMOVE) return {short(LOWORD(input.lParam)), short(HIWORD(input.lParam))};
        return {-1, -1};
    }

    ComPtr<IBrowserHost> m_host;
    ComPtr<IRenderEngine> m_engine;
    HWND m_document = nullptr;
};

TEST_F(WorkspaceContent, ACropOnTheLeftMovesTheItemsLeftEdgeIntoTheContent)
{
    const ComPtr<CVideoItem> page = AddPage({0, 0, 1, 1});
    page->GetCropRef()[0] = 0.25f;
    POINT point = HoverPoint(*page, 0, 0);
    EXPECT_EQ(point.x, 200) << "a quarter of 800";
    EXPECT_EQ(point.y, 0);
    point = HoverPoint(*page, 639, 359);
    EXPECT_EQ(point.x, 800);
    EXPECT_EQ(point.y, 600);
    // The hover hands the page the move, then the focus.
    EXPECT_EQ(MessagesOf(PageInputs(*page)), (std::vector<UINT>{WM_MOUSEMOVE, WM_SETFOCUS}));
}

TEST_F(WorkspaceContent, TheCanvasRotationTurnsTheContentUnderTheItem)
{
    const ComPtr<CVideoItem> page = AddPage({0, 0, 1, 1});
    // The workspace's top right corner, by rotation.
    const struct {
        int32_t canvas;
        POINT content;
    } cases[] = {{0, {800, 0}}, {90, {0, 0}}, {180, {0, 600}}, {270, {800, 600}}};
    for (const auto& c : cases) {
        page->m_rotateCanvas = c.canvas;
        POINT point{639, 0};
        ASSERT_TRUE(Video().MapPointToItemContent(page.Get(), point)) << c.canvas;
        EXPECT_EQ(point.x, c.content.x) << c.canvas;
        EXPECT_EQ(point.y, c.content.y) << c.canvas;
    }
}

TEST_F(WorkspaceContent, ItemsTurnedIn3DOrOfNoWidthTakeNoInput)
{
    const struct {
        const char* name;
        void (*change)(CVideoItem&);
    } cases[] = {
        {"rotate_x", [](CVideoItem& item) { item.GetRotateXRef() = 10; }},
        {"rotate_y", [](CVideoItem& item) { item.GetRotateYRef() = -10; }},
        {"rotate_z", [](CVideoItem& item) { item.m_rotateZ = 5; }},
        {"no width", [](CVideoItem& item) { item.m_displayedRect[2] = item.m_displayedRect[0]; }},
        {"no height", [](CVideoItem& item) { item.m_displayedRect[3] = item.m_displayedRect[1]; }},
    };
    for (const auto& c : cases) {
        const ComPtr<CVideoItem> page = AddPage({0.25f, 0.25f, 0.75f, 0.75f});
        c.change(*page);
        Video().SetHighlightedItem(page.Get());
        POINT point{320, 180};
        EXPECT_FALSE(Video().MapPointToItemContent(page.Get(), point)) << c.name;
        Video().RouteMouseToContent(WM_MOUSEMOVE, 0, MAKELPARAM(320, 180));
        Video().RouteMouseToContent(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(320, 180));
        EXPECT_TRUE(PageInputs(*page).empty()) << c.name;
        EXPECT_EQ(Video().m_mouse.contentCapture, 0u) << c.name;
        Scene()->m_items.clear();
        Video().SetHighlightedItem(nullptr);
    }
}

TEST_F(WorkspaceContent, RightClicksReachAPageOnlyWhenItsSettingsLetThem)
{
    const ComPtr<CVideoItem> page = AddPage({0, 0, 1, 1});
    for (int32_t rightClick : {0, 1}) {
        page->GetSource()->m_browserRightClick = rightClick;
        Hover(320, 180);
        ClearJournal(page->GetSource()->m_pageBrowser.Get());
        Send(WM_RBUTTONDOWN, MK_RBUTTON, 320, 180);
        EXPECT_EQ(Video().m_mouse.contentCapture, rightClick ? 2u : 0u);
        EXPECT_EQ(::GetCapture() == Window(), rightClick != 0) << "the page holds the mouse while pressed";
        Send(WM_RBUTTONUP, 0, 320, 180);
        const std::vector<UINT> messages = MessagesOf(PageInputs(*page));
        EXPECT_EQ(Has(messages, WM_RBUTTONDOWN), rightClick != 0);
        EXPECT_EQ(Has(messages, WM_RBUTTONUP), rightClick != 0);
        EXPECT_EQ(Video().m_mouse.contentCapture, 0u);
        EXPECT_FALSE(Video().m_mouse.contentItem);
        EXPECT_NE(::GetCapture(), Window());
    }
}

TEST_F(WorkspaceContent, ADocumentWindowNeverGetsRightClicksWhileAWindowlessControlDoes)
{
    // A web-browser control whose document has a window: that window takes the input.
    const ComPtr<CVideoItem> document = AddContentItem({0, 0, 1, 1}, kSourceWebPage);
    CVideoSource& control = *document->GetSource();
    const ComPtr<IRenderEngineObject> host = CreateActiveX(kWebControlClass);
    ASSERT_EQ(host->QueryInterface(IID_IWebBrowser2, control.m_webBrowser.PutVoid()), S_OK);
    ASSERT_EQ(host->QueryInterface(IID_IOleInPlaceObjectWindowless, control.m_webBrowserWindowless.PutVoid()), S_OK);
    CString handle;
    handle.Format(L"%I64d", int64_t(reinterpret_cast<INT_PTR>(CreateDocumentWindow())));
    ASSERT_EQ(ScriptStandin(FindStandin(L"webcontrol").Get(), L"documentwindow", handle), S_OK);
    control.m_browserRightClick = 1;
    Hover(320, 180);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, 320, 180);
    Send(WM_RBUTTONUP, 0, 320, 180);
    Send(WM_MBUTTONDOWN, MK_MBUTTON, 320, 180);
    Send(WM_MBUTTONUP, 0, 320, 180);
    EXPECT_EQ(control.m_browserWindow, m_document);
    EXPECT_EQ(g_documentMessages, (std::vector<UINT>{WM_MOUSEMOVE, WM_MBUTTONDOWN, WM_MBUTTONUP}));
    EXPECT_TRUE(InputsOf(host.Get(), L"OnWindowMessage").empty()) << "the window came first";

    // The next document has no window of its own: the last page's window gets nothing more.
    ASSERT_EQ(ScriptStandin(FindStandin(L"webcontrol").Get(), L"documentwindow", L"0"), S_OK);
    Send(WM_MBUTTONDOWN, MK_MBUTTON, 320, 180);
    Send(WM_MBUTTONUP, 0, 320, 180);
    EXPECT_EQ(control.m_browserWindow, nullptr);
    EXPECT_EQ(g_documentMessages, (std::vector<UINT>{WM_MOUSEMOVE, WM_MBUTTONDOWN, WM_MBUTTONUP}));

    // A windowless control alone (a movie) takes them.
    Scene()->m_items.clear();
    const ComPtr<CVideoItem> movie = AddContentItem({0, 0, 1, 1}, kSourceFlash);
    const ComPtr<IRenderEngineObject> player = CreateActiveX(L"");
    ASSERT_EQ(player->QueryInterface(IID_IOleInPlaceObjectWindowless, movie->GetSource()->m_flashWindowless.PutVoid()),
              S_OK);
    movie->GetSource()->m_browserRightClick = 1;
    Hover(320, 180);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, 320, 180);
    Send(WM_RBUTTONUP, 0, 320, 180);
    const std::vector<Input> inputs = InputsOf(player.Get(), L"OnWindowMessage");
    const std::vector<UINT> messages = MessagesOf(inputs);
    ASSERT_TRUE(Has(messages, WM_RBUTTONDOWN));
    EXPECT_TRUE(Has(messages, WM_RBUTTONUP));
    EXPECT_EQ(inputs.back().lParam, MAKELPARAM(401, 301)) << "in the movie's pixels: 320 / 639 x 800, 180 / 359 x 600";
}

TEST_F(WorkspaceContent, MovesAreLimitedPerSourceButButtonsAreNot)
{
    const ComPtr<CVideoItem> page = AddPage({0, 0, 1, 1});
    const auto movesAt = [&](float rate) {
        dlg->m_pages.sourceMouseEventRate = rate;
        page->GetSource()->m_moveAccepted = false;
        ClearJournal(page->GetSource()->m_pageBrowser.Get());
        for (uint64_t tick : {1000, 1050, 1100}) {
            dlg->m_timers.clock.Set(tick);
            Hover(320, 180);
        }
        const std::vector<UINT> messages = MessagesOf(PageInputs(*page));
        return std::count(messages.begin(), messages.end(), UINT(WM_MOUSEMOVE));
    };
    // What the page and the workspace held, for a failure that only shows on a busy machine.
    const auto state = [&] {
        std::string text;
        for (const CString& line : JournalOf(ControlOf(page->GetSource()->m_pageBrowser.Get()).Get())) {
            for (const wchar_t* c = line; *c; ++c) text += char(*c);
            text += '\n';
        }
        const CVideoDlg::MouseState& mouse = Video().m_mouse;
        return text + "highlighted page: " + std::to_string(View(0).m_highlightedItem.Get() == page.Get()) +
               ", tutorial: " + std::to_string(View(0).m_tutorialItem != nullptr) +
               ", capture: " + std::to_string(mouse.contentCapture) + ", dragging: " + std::to_string(mouse.dragging) +
               ", pending click: " + std::to_string(mouse.pendingClick);
    };
    EXPECT_EQ(movesAt(10), 2) << "one move per 100 ms\n" << state();
    EXPECT_EQ(movesAt(0.5f), 3) << "below one a second nothing is limited";

    dlg->m_pages.sourceMouseEventRate = 10;
    ClearJournal(page->GetSource()->m_pageBrowser.Get());
    Send(WM_MBUTTONDOWN, MK_MBUTTON, 320, 180);
    Send(WM_MBUTTONUP, 0, 320, 180);
    Send(WM_MBUTTONDBLCLK, MK_MBUTTON, 320, 180);
    Send(WM_MBUTTONUP, 0, 320, 180);
    EXPECT_EQ(MessagesOf(PageInputs(*page)),
              (std::vector<UINT>{WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_MBUTTONUP}));
}

TEST_F(WorkspaceContent, KeysReachTheOnlySelectedItemAndLeavingEndsTheHighlight)
{
    const ComPtr<CVideoItem> first = AddPage({0, 0, 0.5f, 1});
    const ComPtr<CVideoItem> second = AddPage({0.5f, 0, 1, 1});
    const auto typeA = [&] {
        MSG message{Window(), WM_CHAR, 'a', 1, 0, {}};
        CWnd::WalkPreTranslateTree(&message);
    };
    const auto chars = [](CVideoItem& item) {
        const std::vector<UINT> messages = MessagesOf(PageInputs(item));
        return std::count(messages.begin(), messages.end(), UINT(WM_CHAR));
    };
    Video().SelectItem(first.Get());
    typeA();
    EXPECT_EQ(chars(*first), 1);
    Video().AddToSelection(second.Get());
    typeA();
    EXPECT_EQ(chars(*first), 1) << "two selected: nobody types";
    EXPECT_EQ(chars(*second), 0);

    Hover(480, 180);
    ASSERT_EQ(View(0).m_highlightedItem.Get(), second.Get());
    ClearJournal(second->GetSource()->m_pageBrowser.Get());
    MSG leave{Window(), WM_MOUSELEAVE, 0, 0, 0, {}};
    CWnd::WalkPreTranslateTree(&leave);
    EXPECT_EQ(MessagesOf(PageInputs(*second)), (std::vector<UINT>{WM_MOUSELEAVE, WM_KILLFOCUS}));
    EXPECT_FALSE(View(0).m_highlightedItem);
}

TEST_F(WorkspaceContent, APanoramaItemZoomsByTheWheelAndLooksAroundByAHeldDoubleClick)
{
    // A 360-degree picture over the whole workspace, ten pixels to a degree across.
    const ComPtr<CVideoItem> pan = AddContentItem({0, 0, 1, 1}, kSourcePicture);
    pan->GetSource()->m_nativeSize = {5370, 2685};
    pan->m_pan = 1;
    ASSERT_EQ(pan->UpdatePanoramaNavigator(), S_OK);
    float(&config)[3] = pan->m_panConfig;  // R, la, fi
    Hover(320, 180);
    EXPECT_EQ(config[1], 0.0f) << "hovering turns nothing";

    POINT screen{320, 180};
    ::ClientToScreen(Window(), &screen);
    ::SendMessageW(Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    EXPECT_FLOAT_EQ(config[0], 1.2f);

    // A press that starts no item drag (the second of a double click) holds the view until the release.
    POINT from{320, 180}, to{330, 190};
    ASSERT_TRUE(Video().MapPointToItemContent(pan.Get(), from));
    ASSERT_TRUE(Video().MapPointToItemContent(pan.Get(), to));
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, 320, 180);
    EXPECT_EQ(Video().m_mouse.contentCapture, 1u);
    Hover(330, 190, MK_LBUTTON);
    constexpr float kDegree = 0.017453292f;
    EXPECT_NEAR(config[1], -float(to.x - from.x) * kDegree / (10.0f * 1.2f), 1e-6f);
    EXPECT_NEAR(config[2], -float(to.y - from.y) * kDegree / (2685.0f / 268 * 1.2f), 1e-6f);
    Send(WM_LBUTTONUP, 0, 330, 190);
    EXPECT_EQ(Video().m_mouse.contentCapture, 0u);
    const float la = config[1];
    Hover(400, 250);
    EXPECT_EQ(config[1], la) << "released: moves no longer turn the view";

    // Without "pan" the item has no navigator and the wheel reaches nothing.
    pan->m_pan = 0;
    ASSERT_EQ(pan->UpdatePanoramaNavigator(), S_OK);
    ::SendMessageW(Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    EXPECT_FLOAT_EQ(config[0], 1.2f);
}

} // namespace
