// An item's render-object rebuild that reaches the output view showing that item
// alone (the view rebuilds its scene text and sets it as "objects"), 1,000
// times, against a raw MSXML parse and serialisation of that scene text. The
// engine is a do-nothing object, so that only our own work is timed.
#include <objbase.h>

#include "BenchHarness.h"
#include "RawXml.h"
#include "NullRenderEngine.h"
#include "RenderedItem.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

constexpr int kRebuilds = 1000;

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CCorvixMavrenDlg dlg;
        UseNullEngineAt1080p(dlg);
        const ComPtr<CVideoItem> item = AddRenderedItem(dlg, {0xbe0c0001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}});
        CVideoPlaceConfig& scene = **dlg.m_scenes.m_scenes.begin();

        CCorvixStreamingOutputSet settings;
        settings.kind = CCorvixStreamingOutputSet::kItem;
        FormatGuid(settings.name, item->m_id);
        settings.width = 1280;
        settings.height = 720;
        settings.aspectMode = L"letterbox";
        settings.padColor = 0xFF202020;
        CUsePtr view;
        dlg.GetOrCreateOutputView(&view, settings);
        CString sceneText;
        dlg.BuildOutputViewSceneXml(*view.Get(), sceneText);

        const double rebuild = BestSeconds([&] {
            for (int i = 0; i < kRebuilds; ++i) item->UpdateRenderObject();
        }, 9);
        const double raw = BestSeconds([&] {
            for (int i = 0; i < kRebuilds; ++i) RawParseAndSerialise(sceneText);
        }, 9);
        ReportFigure("output_view_item_rebuild_1k", rebuild * 1e3, "ms", rebuild / raw);

        scene.m_items.clear();
    }
    CoUninitialize();
    return 0;
}
