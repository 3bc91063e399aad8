#include "common/Test.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "sources/PanoramaNavigate.h"
#include "sources/VideoSource.h"

TEST(PanoramaNavigate, AnswersTheBrowserInterfaceOnly)
{
    ComPtr<CPanoramaNavigate> navigate;
    ASSERT_EQ(S_OK, CPanoramaNavigate::Create(navigate));

    ComPtr<ICefBrowser> browser;
    EXPECT_EQ(S_OK, navigate->QueryInterface(__uuidof(ICefBrowser), browser.PutVoid()));
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(S_OK, browser->QueryInterface(IID_IUnknown, unknown.PutVoid()));
    ComPtr<IDispatch> dispatch;
    EXPECT_EQ(E_NOINTERFACE, browser->QueryInterface(IID_IDispatch, dispatch.PutVoid()));
    EXPECT_EQ(E_POINTER, browser->QueryInterface(IID_IUnknown, nullptr));
}

TEST(PanoramaNavigate, PageOperationsAreNotServed)
{
    ComPtr<CPanoramaNavigate> navigate;
    ASSERT_EQ(S_OK, CPanoramaNavigate::Create(navigate));
    ICefBrowser* browser = navigate.Get();
    const BStr url(L"https://example.invalid/");
    EXPECT_EQ(E_NOTIMPL, browser->LoadUrl(url));
    EXPECT_EQ(E_NOTIMPL, browser->LoadUrlWithHeaders(url, nullptr, nullptr));
    EXPECT_EQ(E_NOTIMPL, browser->LoadHtml(url, url));
    EXPECT_EQ(E_NOTIMPL, browser->LoadRequest(url, nullptr, nullptr, nullptr));
    EXPECT_EQ(E_NOTIMPL, browser->ExecuteScript(url));
    EXPECT_EQ(E_NOTIMPL, browser->Resize(10, 10));
    DWORD process = 0;
    EXPECT_EQ(E_NOTIMPL, browser->GetRenderProcessId(&process));
    EXPECT_EQ(E_NOTIMPL, browser->Reserved40());
}

namespace {

constexpr float kDegree = 0.017453292f;

LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// An item with "pan" set on a 360-degree picture of the given width.
struct PanoramaItem {
    explicit PanoramaItem(LONG width = 5370)
    {
        CreateVideoItem(item);
        item->m_source->m_nativeSize = {width, width / 2};
        item->m_pan = 1;
        item->UpdatePanoramaNavigator();
        navigate = item->m_panoramaNavigator.Get();
    }
    void Drag(int dx, int dy)
    {
        navigate->OnMouseMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(100, 100));
        navigate->OnMouseMessage(WM_MOUSEMOVE, MK_LBUTTON, Point(100 + dx, 100 + dy));
        navigate->OnMouseMessage(WM_LBUTTONUP, 0, Point(100 + dx, 100 + dy));
    }
    float& R() { return item->m_panConfig[0]; }
    float& La() { return item->m_panConfig[1]; }
    float& Fi() { return item->m_panConfig[2]; }
    ComPtr<CVideoItem> item;
    CPanoramaNavigate* navigate = nullptr;
};

} // namespace

TEST(PanoramaNavigate, DraggingTurnsTheViewByOneDegreePerPictureStepAtTheZoom)
{
    struct Case {
        LONG width;
        float zoom;
        int dx, dy;
        float la, fi;
    };
    const Case cases[] = {
        {5370, 1, 10, 0, -kDegree, 0},      // 10 px on 5370 px: one degree
        {5370, 2, 10, 0, -kDegree / 2, 0},  // zoomed in: half
        {5370, 1, 0, 10, 0, -10 * kDegree * 268 / 2685},  // 268 steps over the height
        {0, 1, 10, 0, -kDegree, 0},         // size unknown: 10 px per degree
    };
    for (const Case& c : cases) {
        PanoramaItem p(c.width);
        p.R() = c.zoom;
        p.Drag(c.dx, c.dy);
        EXPECT_NEAR(p.La(), c.la, 1e-6f) << c.width << " R=" << c.zoom;
        EXPECT_NEAR(p.Fi(), c.fi, 1e-6f) << c.width << " R=" << c.zoom;
    }
}

TEST(PanoramaNavigate, HorizontalAngleWrapsAtTheSeamAndVerticalStopsAtThePoles)
{
    PanoramaItem p;
    p.La() = 3.13f;
    p.Drag(-20, 0);  // two degrees to the left: past pi
    EXPECT_NEAR(p.La(), 3.13f + 2 * kDegree - 6.283185f, 1e-5f);
    EXPECT_LT(p.La(), 0);

    p.Drag(0, -30000);
    EXPECT_FLOAT_EQ(p.Fi(), 1.5707963f);
    p.Drag(0, 30000);
    EXPECT_FLOAT_EQ(p.Fi(), -1.5707963f);
}

TEST(PanoramaNavigate, WheelZoomsNoCloserThanOne)
{
    PanoramaItem p;
    p.navigate->OnMouseMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_FLOAT_EQ(p.R(), 1.0f);
    // Through the browser entry the view uses.
    EXPECT_EQ(S_OK, static_cast<ICefBrowser*>(p.navigate)->SendInputMessage(0, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0, 0));
    EXPECT_FLOAT_EQ(p.R(), 1.2f);
}

TEST(PanoramaNavigate, MovesWithoutAPressedButtonOrAfterReleaseChangeNothing)
{
    PanoramaItem p;
    p.navigate->OnMouseMessage(WM_MOUSEMOVE, 0, Point(50, 50));
    p.Drag(10, 10);
    const float la = p.La(), fi = p.Fi();
    p.navigate->OnMouseMessage(WM_MOUSEMOVE, 0, Point(400, 300));
    EXPECT_EQ(p.La(), la);
    EXPECT_EQ(p.Fi(), fi);
}

TEST(PanoramaNavigate, FollowsThePanFlagAndForgetsTheItemWhenLetGo)
{
    PanoramaItem p;
    ComPtr<CPanoramaNavigate> heldByView(p.navigate);
    EXPECT_EQ(heldByView->GetItem(), p.item.Get());
    EXPECT_EQ(S_OK, p.item->UpdatePanoramaNavigator());
    EXPECT_EQ(p.item->m_panoramaNavigator.Get(), p.navigate);  // kept while "pan" stays set

    p.item->m_pan = 0;
    EXPECT_EQ(S_OK, p.item->UpdatePanoramaNavigator());
    EXPECT_FALSE(p.item->m_panoramaNavigator);
    EXPECT_EQ(heldByView->GetItem(), nullptr);
    // A view that still forwards messages reaches no item.
    heldByView->OnMouseMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_FLOAT_EQ(p.R(), 1.0f);
}
