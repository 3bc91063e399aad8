#include "common/Test.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "DibCanvas.h"
#include "mainwindow/ButtonSkin.h"

namespace {

constexpr int kButtonId = 10;

// The button's parent: a window of ours, so it reflects the button's messages,
// and the owner that hears hover, leave and mouse messages.
class CButtonHost : public CWnd, public IButtonSkinMouseHoverLeave {
public:
    int clicks = 0, hovers = 0, leaves = 0;
    std::vector<UINT> mouse;

    CButtonHost()
    {
        CreateEx(0, RegisterWindowClass(L"CorvixTestButtonHost"), L"host", WS_POPUP | WS_VISIBLE,
                 RECT{0, 0, 300, 200}, nullptr, 0);
    }
    HWND AddButton(DWORD style, const wchar_t* caption = L"Go")
    {
        return ::CreateWindowW(L"BUTTON", caption, WS_CHILD | WS_VISIBLE | style, 20, 20, 80, 30, m_hWnd,
                               reinterpret_cast<HMENU>(kButtonId), nullptr, nullptr);
    }

    void OnHover(int, HWND) override { ++hovers; }
    void OnLeave(int, HWND) override { ++leaves; }
    void OnMouseMessage(int, HWND, UINT message, WPARAM, LPARAM) override { mouse.push_back(message); }
    void OnKeyMessage(int, HWND, UINT, WPARAM, LPARAM) override {}

protected:
    const MessageMap* GetMessageMap() const override
    {
        static const MessageHandlerEntry entries[] = {OnMessage(WM_COMMAND, &CButtonHost::OnCommand)};
        static const MessageMap map{CWnd::GetMessageMap(), entries};
        return &map;
    }

private:
    LRESULT OnCommand(WPARAM wParam, LPARAM)
    {
        clicks += HIWORD(wParam) == BN_CLICKED;
        return 0;
    }
};

struct SkinnedButton {
    CButtonHost host;
    CButtonSkin button;

    explicit SkinnedButton(DWORD style = BS_PUSHBUTTON) { button.SubclassWindow(host.AddButton(style)); }
    void Hover()
    {
        RECT rect;
        button.GetWindowRect(&rect);
        ::SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        for (int i = 0; i < 10; ++i) button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 15));
    }
    void Draw(DibCanvas& canvas, UINT itemState, const RECT& rect)
    {
        DRAWITEMSTRUCT item{ODT_BUTTON, kButtonId, 0, ODA_DRAWENTIRE, itemState, button.m_hWnd, canvas.Dc(), rect, 0};
        EXPECT_EQ(host.SendMessage(WM_DRAWITEM, kButtonId, reinterpret_cast<LPARAM>(&item)), TRUE);
    }
    COLORREF DrawAndRead(DibCanvas& canvas, UINT itemState, int x, int y)
    {
        Draw(canvas, itemState, {0, 0, 40, 30});
        return canvas.At(x, y);
    }
};

TEST(ButtonSkin, CheckBoxStylesToggleAndPushButtonsKeepTheirState)
{
    struct Case {
        DWORD style;
        int afterFirst, afterSecond;
    };
    for (const Case& c : {Case{BS_AUTOCHECKBOX, 1, 0}, Case{BS_CHECKBOX, 0, 0}, Case{BS_PUSHBUTTON, 0, 0}}) {
        SCOPED_TRACE(c.style);
        SkinnedButton skinned(c.style);
        EXPECT_EQ(::GetWindowLongPtrW(skinned.button, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
        EXPECT_EQ(skinned.button.SendMessage(BM_GETCHECK), 0);
        skinned.button.SendMessage(BM_CLICK);
        EXPECT_EQ(skinned.button.SendMessage(BM_GETCHECK), c.afterFirst);
        skinned.button.SendMessage(BM_CLICK);
        EXPECT_EQ(skinned.button.SendMessage(BM_GETCHECK), c.afterSecond);
        EXPECT_EQ(skinned.host.clicks, 2);   // the owner still hears every click
    }
    SkinnedButton skinned;
    skinned.button.SendMessage(BM_SETCHECK, 3);
    EXPECT_EQ(skinned.button.GetState(), 3);
}

TEST(ButtonSkin, HoverAndLeaveReachTheOwnerOnceAndDoubleClicksClickTwice)
{
    SkinnedButton skinned;
    skinned.button.m_owner = &skinned.host;
    skinned.Hover();
    EXPECT_EQ(skinned.host.hovers, 1);
    EXPECT_TRUE(skinned.button.IsHovering());
    EXPECT_EQ(skinned.host.mouse.size(), 10u);
    skinned.button.SendMessage(WM_MOUSELEAVE);
    skinned.button.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(skinned.host.leaves, 1);
    EXPECT_FALSE(skinned.button.IsHovering());

    // With double clicks off the second press is a press again.
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        skinned.button.SendMessage(message, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(skinned.host.clicks, 2);
    // The owner sees what came.
    EXPECT_NE(std::find(skinned.host.mouse.begin(), skinned.host.mouse.end(), UINT(WM_LBUTTONDBLCLK)),
              skinned.host.mouse.end());
}

TEST(ButtonSkin, DrawsFaceShadowAndColoursByState)
{
    constexpr COLORREF kBackground = RGB(255, 255, 255);
    SkinnedButton skinned;
    skinned.button.m_roundedCorners = FALSE;
    skinned.button.SetWindowText(L"");
    {   // resting: shadow in the border colour, face in the fill
        DibCanvas canvas(40, 30, kBackground);
        EXPECT_EQ(skinned.DrawAndRead(canvas, 0, 39, 29), 0x272727u);
        EXPECT_EQ(canvas.At(10, 10), 0x767676u);
        EXPECT_EQ(canvas.At(1, 29), kBackground);
    }
    {   // disabled without a disabled triple keeps its colours
        DibCanvas canvas(40, 30, kBackground);
        EXPECT_EQ(skinned.DrawAndRead(canvas, ODS_DISABLED, 10, 10), 0x767676u);
        skinned.button.m_disabled = {0x112233, 0x272727, 0xFFFFFF};
        EXPECT_EQ(skinned.DrawAndRead(canvas, ODS_DISABLED, 10, 10), 0x112233u);
    }
    skinned.Hover();
    {   // pressed and hovered: no shadow, the face moved to (l + 2, t + 2, r, b)
        DibCanvas canvas(40, 30, kBackground);
        EXPECT_EQ(skinned.DrawAndRead(canvas, ODS_SELECTED, 39, 29), 0xBDBDBDu);
        EXPECT_EQ(canvas.At(2, 2), 0xBDBDBDu);
        EXPECT_EQ(canvas.At(1, 1), kBackground);
    }
    skinned.button.SetState(1, FALSE);
    {
        DibCanvas canvas(40, 30, kBackground);
        EXPECT_EQ(skinned.DrawAndRead(canvas, 0, 10, 10), 0x1E85E4u);
    }
}

// The caption sits by its alignment bits, the left one tested first: BS_CENTER,
// which holds both, draws on the left.
TEST(ButtonSkin, CaptionAlignmentFollowsTheLeftBitFirst)
{
    enum Side { kLeft, kCentre, kRight };
    const struct {
        DWORD style;
        Side side;
    } cases[] = {{0, kCentre}, {BS_LEFT, kLeft}, {BS_RIGHT, kRight}, {BS_CENTER, kLeft}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        SkinnedButton skinned(BS_PUSHBUTTON | c.style);
        DibCanvas canvas(200, 30, RGB(255, 255, 255));
        skinned.Draw(canvas, 0, {0, 0, 200, 30});
        // The columns of the face that the caption's pixels fall in.
        int first = 200, last = -1;
        for (int y = 3; y < 25; ++y)
            for (int x = 3; x < 196; ++x)
                if (canvas.At(x, y) != 0x767676u) first = std::min(first, x), last = std::max(last, x);
        ASSERT_LE(first, last);
        const int middle = (first + last) / 2;
        switch (c.side) {
        case kLeft: EXPECT_LT(first, 20); break;
        case kRight: EXPECT_GT(last, 176); break;
        case kCentre: EXPECT_NEAR(middle, 99, 10); break;
        }
    }
}

TEST(ButtonSkin, TheSameIconSetTwiceStaysAndIsDrawn)
{
    constexpr COLORREF kRed = RGB(255, 0, 0);
    DibCanvas image(8, 8, kRed);
    const UniqueGdiObject colour(::CreateCompatibleBitmap(::GetDC(nullptr), 8, 8));
    {
        const HDC dc = ::CreateCompatibleDC(nullptr);
        const HGDIOBJ old = ::SelectObject(dc, colour.Get());
        ::BitBlt(dc, 0, 0, 8, 8, image.Dc(), 0, 0, SRCCOPY);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
    }
    const BYTE zeros[16] = {};
    const UniqueGdiObject mask(::CreateBitmap(8, 8, 1, 1, zeros));
    ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.Get()), static_cast<HBITMAP>(colour.Get())};
    const HICON icon = ::CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);

    SkinnedButton skinned;
    skinned.button.SetWindowText(L"");
    skinned.button.SetIcon(icon);
    skinned.button.SetIcon(icon);
    ICONINFO check{};
    ASSERT_TRUE(::GetIconInfo(icon, &check));
    ::DeleteObject(check.hbmColor);
    ::DeleteObject(check.hbmMask);
    DibCanvas canvas(40, 30, RGB(255, 255, 255));
    EXPECT_EQ(skinned.DrawAndRead(canvas, 0, 19, 14), kRed);   // centred in the face (0, 0, 38, 28)
}

TEST(ButtonSkin, ShortenedCaptionKeepsThePartFromTheLastColon)
{
    DibCanvas canvas(10, 10, 0);
    const HDC dc = canvas.Dc();
    auto width = [dc](const wchar_t* text) {
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text, int(wcslen(text)), &size);
        return int(size.cx);
    };
    const CString withColon = CButtonSkin::ShortenCaption(dc, L"Camera number one: Live", width(L"Camera: Live..."));
    EXPECT_EQ(withColon.Left(3), L"Cam");
    EXPECT_EQ(withColon.Right(9), L"...: Live");
    EXPECT_EQ(CButtonSkin::ShortenCaption(dc, L"Camera number one is live", width(L"Camera n...")).Right(3), L"...");
    EXPECT_EQ(CButtonSkin::ShortenCaption(dc, L"A scene : Live", width(L"A...")), L"A scene : Live");   // no room
    EXPECT_EQ(CButtonSkin::ShortenCaption(dc, L"Short", 500), L"Short");
    const CString spaced = CButtonSkin::ShortenCaption(dc, L"Long scene name : Live", width(L"Long s... : Live"));
    EXPECT_EQ(spaced.Right(10), L"... : Live");
}

TEST(ButtonSkin, EmptyToolTipRemovesTheToolAndATextAddsItAgain)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    SkinnedButton skinned;
    const HWND toolTip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, skinned.host,
                                           nullptr, nullptr, nullptr);
    ASSERT_NE(toolTip, nullptr);
    auto tools = [toolTip] { return ::SendMessageW(toolTip, TTM_GETTOOLCOUNT, 0, 0); };
    skinned.button.SetToolTip(toolTip, L"first");
    skinned.button.SetToolTip(toolTip, L"second");
    EXPECT_EQ(tools(), 1);
    wchar_t text[32] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = skinned.host;
    tool.uId = reinterpret_cast<UINT_PTR>(skinned.button.m_hWnd);
    tool.lpszText = text;
    ::SendMessageW(toolTip, TTM_GETTEXTW, 32, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, L"second");
    skinned.button.SetToolTip(toolTip, L"");
    EXPECT_EQ(tools(), 0);
    EXPECT_EQ(skinned.button.GetToolTip(), nullptr);
    skinned.button.SetToolTip(toolTip, L"again");
    EXPECT_EQ(tools(), 1);
    ::DestroyWindow(toolTip);
}

} // namespace
