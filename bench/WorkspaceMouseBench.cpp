// One mouse move that drags an item, snapping on, in a view showing a scene of
// 100 items: the item's transform, the snap search over the scene and one
// refresh of the scene and the view's workspace. Against the per-frame work of
// one animating item (a frame of 100 such items, divided by 100): moves come as
// often as frames and contend with them for the scene lock. The engine does nothing.
#include <objbase.h>

#include <cmath>
#include <cstdio>

#include "AnimatedItems.h"
#include "BenchHarness.h"
#include "RenderedItem.h"
#include "mainwindow/CorvixMavrenView.h"

namespace {

constexpr int kItems = 100;
constexpr int kMoves = 200;
constexpr int kClientWidth = 640, kClientHeight = 360;

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const HWND host = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                        nullptr, nullptr);
    {
        CCorvixMavrenDlg dlg;
        UseNullEngineAt1080p(dlg);
        dlg.m_settings.m_renderWidth = 1920, dlg.m_settings.m_renderHeight = 1080;
        dlg.m_pages.snapEnable = 1;
        // Ten rows of ten items, each 0.08 x 0.08 on a 0.1 grid.
        for (int n = 0; n < kItems; ++n) {
            const ComPtr<CVideoItem> item = AddRenderedItem(dlg, {0xbe0c2000u + unsigned(n), 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}});
            item->m_keepAr = 0;
            const float left = 0.1f * float(n % 10), top = 0.1f * float(n / 10);
            const float rect[4] = {left, top, left + 0.08f, top + 0.08f};
            std::copy(rect, rect + 4, item->GetPresetPos());
            item->UpdateTransform();
        }
        CVideoPlaceConfig& scene = **dlg.m_scenes.m_scenes.begin();
        CCorvixMavrenView& view = *dlg.m_views[0];
        view.m_owner = &dlg;
        view.m_currentScene = &scene;
        CVideoPlaceConfigActivator shown;  // shown and active, with its engine objects, as in a view
        shown.Set(&scene, 1);
        CVideoDlg& video = view.m_video;
        video.SetParentWindow(host);
        if (!video.Create(CVideoDlg::kTemplateId) || FAILED(video.m_initResult)) {
            std::printf("the workspace window could not be made\n");
            return 1;
        }
        view.m_created = 1;
        ::SetWindowPos(video.m_hWnd, nullptr, 0, 0, kClientWidth, kClientHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        BYTE keys[256] = {};
        ::SetKeyboardState(keys);

        // Press on the item of row 5, column 5 (centre 0.54, 0.54) and drag it to and fro by a pixel.
        CVideoItem& dragged = **std::next(scene.m_items.begin(), 55);
        const int x = int(0.54 * kClientWidth), y = int(0.54 * kClientHeight);
        video.SendMessage(WM_MOUSEMOVE, 0, At(x, y));
        video.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
        video.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(x + 4, y));  // past the click tolerance
        int step = 0;
        const double moves = BestSeconds([&] {
            for (int n = 0; n < kMoves; ++n, ++step)
                video.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(x + 4 + (step % 2 ? 3 : 0), y));
        });
        // Three pixels on, the item must have moved: else the steps timed were not drags.
        video.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(x + 4, y));
        const float back = dragged.GetPresetPos()[0];
        video.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(x + 7, y));
        const bool moved = dragged.GetPresetPos()[0] != back;
        video.SendMessage(WM_LBUTTONUP, 0, At(x + 7, y));
        if (!moved) std::printf("the item did not follow the mouse\n");

        ComPtr<CVideoPlaceConfig> animated;
        CVideoPlaceConfig::CreateInstance(animated);
        animated->BindOwner(&dlg);
        const std::vector<ComPtr<CVideoItem>> items = AddAnimatedItems(*animated, kItems);
        int frame = 0;
        const double perFrame = BestSeconds([&] { RunItemFrame(items, frame); }, 20);
        const double perMove = moves / kMoves, perItemFrame = perFrame / kItems;
        ReportFigure("workspace_drag_move_100_items", perMove * 1e6, "us", perMove / perItemFrame);

        video.DestroyWindow();
        shown.Reset();
        view.m_selection.clear();
        view.m_highlightedItem.Reset();
        view.m_currentScene.Reset();
        scene.m_items.clear();
    }
    ::DestroyWindow(host);
    CoUninitialize();
    return 0;
}
