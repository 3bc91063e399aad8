// The preloaded sources' sync over many scenes whose items share a few cameras,
// against a raw PostMessage round trip on the same thread in the same run; a
// burst of source-graph messages against as many round trips; and the cost per
// item of a 2,000-item sync against a 100-item one.
#include <windows.h>

#include "BenchHarness.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "sources/SourceObjectXml.h"
#include "sources/VideoSource.h"

namespace {

constexpr int kRoundTrips = 2000;

ComPtr<CVideoSource> AddSource(CCorvixMavrenDlg& dlg, CVideoPlaceConfig& scene, uint32_t type, const CString& path)
{
    ComPtr<CVideoItem> item;
    ComPtr<CVideoSource> source;
    CreateVideoItem(item);
    CreateVideoSource(source);
    source->m_owner = &dlg;
    source->m_type = type;
    source->m_item = path;
    scene.m_items.push_back(item);
    item->BindOwnerFromSource(&scene);
    item->m_source = source;  // shown without connecting: the entries are the sync's to make
    return source;
}

// A main window with 'scenes' user scenes of 'items' items showing 'cameras'
// cameras in turn; the first sync makes the entries, which then run.
struct Studio {
    Studio(int scenes, int items, int cameras)
    {
        HRESULT result = S_OK;
        dlg = std::make_unique<CCorvixMavrenDlg>(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, L"preloadbench",
                                                 &result);
        dlg->m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER);
        dlg->m_scenes.EnsureSceneCount(scenes);
        int count = 0;
        for (ComPtr<CVideoPlaceConfig>& scene : dlg->m_scenes.m_scenes)
            for (int index = 0; index < items; ++index, ++count)
                AddSource(*dlg, *scene, 2, FormatString(L"@device:pnp:\\\\?\\usb#bench#%d", count % cameras));
        dlg->SyncPreloadedSources();
        for (auto& [id, entry] : dlg->m_preloadedSources) entry.m_state = 1;  // the steady state: all running
    }
    ~Studio()
    {
        for (ComPtr<CVideoPlaceConfig>& scene : dlg->m_scenes.m_scenes) scene->m_items.clear();
        dlg->m_preloadedSources.clear();
    }
    std::unique_ptr<CCorvixMavrenDlg> dlg;
};

double SyncSeconds(Studio& studio, int syncs)
{
    return BestSeconds([&] {
        for (int sync = 0; sync < syncs; ++sync) studio.dlg->SyncPreloadedSources();
    }, 3) / syncs;
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const double raw = RawPostMessageSeconds(kRoundTrips);
    {
        Studio studio(50, 40, 20);
        const double sync = SyncSeconds(studio, 3);
        ReportFigure("preloaded_sync_50_scenes_40_items_20_cameras", sync * 1e6, "us", sync / raw);
    }
    {
        // 100 graph messages for 10 media sources, handled as the window's loop would.
        Studio studio(1, 0, 1);
        CCorvixMavrenDlg& dlg = *studio.dlg;
        dlg.SubclassWindow(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
        std::vector<ComPtr<CVideoSource>> sources;
        for (int index = 0; index < 10; ++index) {
            sources.push_back(AddSource(dlg, *dlg.m_scenes.m_scenes.front(), 1, FormatString(L"C:\\clip%d.mp4", index)));
            sources.back()->m_sourceGraph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER);
        }
        const double burst = BestSeconds([&] {
            MSG message;
            for (int index = 0; index < 100; ++index)
                dlg.PostMessage(kSourceGraphMessage, WPARAM(sources[index % 10].Get()), 0);
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        });
        // Against as many raw round trips as messages.
        ReportFigure("source_graph_burst_100_messages_10_sources", burst * 1e6, "us", burst / (100 * raw));
        dlg.DestroyWindow();
    }
    double small = 0, large = 0;
    {
        Studio studio(1, 100, 20);
        small = SyncSeconds(studio, 20) / 100;
    }
    {
        Studio studio(1, 2000, 20);
        large = SyncSeconds(studio, 3) / 2000;
    }
    ReportFigure("preloaded_sync_per_item_2000", large * 1e9, "ns", large / small);
    CoUninitialize();
    return 0;
}
