#include "common/Test.h"

#include <commctrl.h>

#include <utility>
#include <vector>

#include "DibCanvas.h"
#include "mainwindow/SimpleSliderCtrl.h"
#include "mainwindow/SliderVol.h"

namespace {

constexpr int kSliderId = 20;

// The sliders' parent: a window of ours, so it reflects WM_DRAWITEM, and the
// witness of the WM_HSCROLL codes the sliders post. Only posted ones count: the
// system trackbar sends a TB_ENDTRACK of its own when it loses the capture.
class SliderHost : public CWnd {
public:
    SliderHost()
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&controls);
        CreateEx(0, RegisterWindowClass(L"CorvixTestSliderHost"), L"host", WS_POPUP | WS_VISIBLE,
                 RECT{0, 0, 300, 200}, nullptr, 0);
    }
    HWND AddControl(const wchar_t* className, DWORD style, int width, int height)
    {
        return ::CreateWindowW(className, L"", WS_CHILD | WS_VISIBLE | style, 10, 10, width, height, m_hWnd,
                               reinterpret_cast<HMENU>(kSliderId), nullptr, nullptr);
    }
    // The (code, position) pairs posted since the last call.
    std::vector<std::pair<int, int>> Scrolls()
    {
        MSG message;
        while (::PeekMessageW(&message, m_hWnd, 0, 0, PM_REMOVE)) {
            m_posted = message.message == WM_HSCROLL;
            ::DispatchMessageW(&message);
            m_posted = false;
        }
        return std::exchange(m_scrolls, {});
    }
    void Click(HWND control, int x, int y)
    {
        ::SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

protected:
    const MessageMap* GetMessageMap() const override
    {
        static const MessageHandlerEntry entries[] = {OnMessage(WM_HSCROLL, &SliderHost::OnHScroll)};
        static const MessageMap map{CWnd::GetMessageMap(), entries};
        return &map;
    }

private:
    LRESULT OnHScroll(WPARAM wParam, LPARAM)
    {
        if (m_posted) m_scrolls.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return 0;
    }
    std::vector<std::pair<int, int>> m_scrolls;
    bool m_posted = false;
};

using Scrolls = std::vector<std::pair<int, int>>;

TEST(SimpleSlider, AClickJumpsThereAndReportsAsATrackbar)
{
    SliderHost host;
    CSimpleSliderCtrl slider;
    ASSERT_TRUE(slider.SubclassWindow(host.AddControl(TRACKBAR_CLASSW, TBS_HORZ, 120, 30)));
    slider.SetRange(0, 100, TRUE);
    RECT channel{};
    slider.SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    if ((channel.right - channel.left) % 2) {   // an even channel has a middle pixel at exactly one half
        slider.MoveWindow(10, 10, 121, 30);
        slider.SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    }
    const int middle = (channel.left + channel.right) / 2;

    host.Click(slider, middle, 10);
    EXPECT_EQ(slider.GetPos(), 50);
    EXPECT_EQ(host.Scrolls(), (Scrolls{{TB_THUMBTRACK, 50}, {TB_THUMBPOSITION, 50}, {TB_ENDTRACK, 50}}));
    EXPECT_EQ(::GetCapture(), nullptr);

    // The same place again moves nothing: only the end of the drag.
    host.Click(slider, middle, 10);
    EXPECT_EQ(host.Scrolls(), (Scrolls{{TB_ENDTRACK, 50}}));

    // A drag reports each move; the right click returns to the reset position only when asked.
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(channel.left, 10));
    slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(channel.right, 10));
    slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(channel.right, 10));
    EXPECT_EQ(host.Scrolls(), (Scrolls{{TB_THUMBTRACK, 0}, {TB_THUMBTRACK, 100}, {TB_THUMBPOSITION, 100},
                                       {TB_ENDTRACK, 100}}));
    slider.m_resetPosition = 30;
    slider.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(middle, 10));
    EXPECT_EQ(slider.GetPos(), 100);
    slider.m_resetEnabled = TRUE;
    slider.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(middle, 10));
    EXPECT_EQ(slider.GetPos(), 30);
    EXPECT_EQ(host.Scrolls(), (Scrolls{{TB_THUMBTRACK, 30}, {TB_THUMBPOSITION, 30}}));
}

// A volume slider 61 pixels wide: ten bars of five pixels from x = 1 to 60, bar k
// at 1 + 6k; with two meter rows the bars end at y = 20 and rise by 2 a bar.
struct VolumeSlider {
    static constexpr COLORREF kBackground = RGB(0, 0, 255), kChannel = 0x202020, kMeterBack = 0x303030;
    SliderHost host;
    CSliderVol slider;
    int width, height;

    explicit VolumeSlider(int w = 61, int h = 22) : width(w), height(h)
    {
        slider.SubclassWindow(host.AddControl(L"STATIC", SS_LEFT, w, h));
        slider.m_channelColour = kChannel;
        slider.m_meterBackColour = kMeterBack;
        slider.SetMeterRange(0, 100, 2, FALSE);
    }
    // Draws through the parent's WM_DRAWITEM into a fresh canvas.
    DibCanvas& Draw(DibCanvas& canvas)
    {
        DRAWITEMSTRUCT item{ODT_STATIC, kSliderId, 0, ODA_DRAWENTIRE, 0, slider.m_hWnd, canvas.Dc(),
                            {0, 0, width, height}, 0};
        EXPECT_EQ(host.SendMessage(WM_DRAWITEM, kSliderId, reinterpret_cast<LPARAM>(&item)), TRUE);
        return canvas;
    }
};

TEST(SliderVol, BarsShowThePositionAndThePartBeyondTheMark)
{
    VolumeSlider volume;
    CSliderVol& slider = volume.slider;
    EXPECT_EQ(::GetWindowLongPtrW(slider, GWL_STYLE) & (SS_TYPEMASK | SS_NOTIFY), SS_OWNERDRAW | SS_NOTIFY);
    slider.SetPos(120);
    EXPECT_EQ(slider.GetPos(), 100);
    {
        DibCanvas canvas(61, 22, VolumeSlider::kBackground);
        volume.Draw(canvas);
        EXPECT_EQ(canvas.At(57, 19), 0xFFFFFFu);   // the last bar is selected
        EXPECT_EQ(canvas.At(57, 0), 0xFFFFFFu);    // and the tallest
        EXPECT_EQ(canvas.At(3, 18), 0xFFFFFFu);    // the first is two pixels high
        EXPECT_EQ(canvas.At(3, 17), VolumeSlider::kBackground);
        EXPECT_EQ(canvas.At(6, 19), VolumeSlider::kBackground);   // the gap between bars
    }

    // Range 0-150, mark 100 (x = 40), position 130 (x = 52).
    slider.SetRange(150, 0, FALSE);
    slider.SetPos(130);
    slider.m_mark = 100;
    struct Case {
        BOOL markEnabled;
        COLORREF beforeMark, afterMark, wholeBarBeyond, beyondPosition;
    };
    for (const Case& c : {Case{TRUE, 0xFFFFFF, 0x80FF80, 0x80FF80, VolumeSlider::kChannel},
                          Case{FALSE, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, VolumeSlider::kChannel}}) {
        SCOPED_TRACE(c.markEnabled);
        slider.m_markEnabled = c.markEnabled;
        DibCanvas canvas(61, 22, VolumeSlider::kBackground);
        volume.Draw(canvas);
        EXPECT_EQ(canvas.At(3, 19), 0xFFFFFFu);
        EXPECT_EQ(canvas.At(39, 19), c.beforeMark);   // bar 6 holds the mark
        EXPECT_EQ(canvas.At(41, 19), c.afterMark);
        EXPECT_EQ(canvas.At(45, 19), c.wholeBarBeyond);
        EXPECT_EQ(canvas.At(51, 19), c.afterMark);    // bar 8 holds the position
        EXPECT_EQ(canvas.At(53, 19), c.beyondPosition);
        EXPECT_EQ(canvas.At(57, 19), VolumeSlider::kChannel);
    }
}

TEST(SliderVol, MeterRowsUnderTheBarsAndFullHeightWithout)
{
    VolumeSlider volume;
    CSliderVol& slider = volume.slider;
    const int levels[] = {50, 0};
    slider.SetMeterLevels(levels);
    {
        DibCanvas canvas(61, 22, VolumeSlider::kBackground);
        volume.Draw(canvas);
        EXPECT_EQ(canvas.At(1, 20), 0xFFFFFFu);
        EXPECT_EQ(canvas.At(29, 20), 0xFFFFFFu);   // half of 59 pixels
        EXPECT_EQ(canvas.At(31, 20), VolumeSlider::kMeterBack);
        EXPECT_EQ(canvas.At(1, 21), VolumeSlider::kMeterBack);
        EXPECT_EQ(canvas.At(0, 20), VolumeSlider::kBackground);
        EXPECT_EQ(canvas.At(3, 19), VolumeSlider::kChannel);
    }
    slider.SetMeterLevels(nullptr);
    EXPECT_EQ(slider.GetMeterLevels(), (std::vector<int>{0, 0}));
    slider.SetMeterRange(0, 100, 0, TRUE);
    EXPECT_TRUE(slider.GetMeterLevels().empty());
    DibCanvas canvas(61, 22, VolumeSlider::kBackground);
    volume.Draw(canvas);
    EXPECT_EQ(canvas.At(3, 21), VolumeSlider::kChannel);   // bars down to the bottom
    EXPECT_EQ(canvas.At(57, 0), VolumeSlider::kChannel);
}

TEST(SliderVol, EmptyRangesAndNoRoomForABarDivideByNothing)
{
    struct Case {
        int width;
        COLORREF bar, meter;  // the first bar's foot (1, 19) and the last meter row (1, 21)
    };
    for (const Case& c : {Case{3, VolumeSlider::kBackground, VolumeSlider::kBackground},
                          Case{61, VolumeSlider::kChannel, VolumeSlider::kMeterBack}}) {
        SCOPED_TRACE(c.width);
        VolumeSlider volume(c.width);
        CSliderVol& slider = volume.slider;
        slider.SetRange(5, 5, TRUE);
        slider.SetPos(9);
        slider.m_markEnabled = TRUE;
        slider.SetMeterRange(0, 0, 2, TRUE);
        DibCanvas canvas(61, 22, VolumeSlider::kBackground);
        volume.Draw(canvas);
        EXPECT_EQ(canvas.At(1, 19), c.bar);   // position and mark at the left
        EXPECT_EQ(canvas.At(1, 21), c.meter);

        volume.host.Click(slider, 1, 1);
        EXPECT_EQ(slider.GetPos(), 5);
        EXPECT_EQ(volume.host.Scrolls(), (Scrolls{{TB_ENDTRACK, 5}}));
    }
}

TEST(SliderVol, DragAndResetReportAsATrackbar)
{
    VolumeSlider volume;
    CSliderVol& slider = volume.slider;
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 5));
    slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 5));
    slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(30, 5));
    EXPECT_EQ(volume.host.Scrolls(),
              (Scrolls{{TB_THUMBTRACK, 100}, {TB_THUMBTRACK, 49}, {TB_THUMBPOSITION, 49}, {TB_ENDTRACK, 49}}));
    slider.m_resetEnabled = TRUE;
    slider.m_resetPosition = 250;
    slider.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(volume.host.Scrolls(), (Scrolls{{TB_THUMBTRACK, 100}, {TB_THUMBPOSITION, 100}}));
}

} // namespace
