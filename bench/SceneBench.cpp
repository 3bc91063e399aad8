// A scene of 200 items: applying a preset that moves every item (with the primary
// view showing the scene, so the change is scheduled on the engine clock), and one
// change notification of the scene, each against building the scene's render XML
// once. The engine is a do-nothing object, so that only our own work is timed.
#include <objbase.h>

#include "BenchHarness.h"
#include "NullRenderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/SceneActivator.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

constexpr int kItems = 200;

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CCorvixMavrenDlg dlg;
        dlg.m_settings.m_renderWidth = 1920, dlg.m_settings.m_renderHeight = 1080;
        dlg.m_renderEngine.Attach(new CNullEngine);
        dlg.m_scenes.EnsureSceneCount(1);
        const ComPtr<CVideoPlaceConfig> scene = dlg.m_scenes.m_scenes.front();
        GUID presets[2] = {};
        scene->AddPreset(&presets[0]);
        scene->AddPreset(&presets[1]);
        scene->m_presetTransitionTime = 500;
        for (int i = 0; i < kItems; ++i) {
            ComPtr<CVideoItem> item;
            CreateVideoItem(item);
            item->BindOwnerFromSource(scene.Get());
            item->m_holdsSourceUse = 1;
            CVideoSource& source = *item->GetSource();
            source.m_objectId.Format(L"obj-video-%d", i);
            source.m_nativeSize = {1280, 720};
            source.m_engineObject.Attach(new CNullObject);
            for (int p = 0; p < 2; ++p) {
                ComPtr<CVideoItemPreset> values = item->FindOrCreatePreset(presets[p]);
                values->m_position[0] = 0.1f * p + 0.001f * i;
                values->m_position[2] = values->m_position[0] + 0.2f;
                values->m_position[3] = 0.3f;
                values->m_alpha = 200 + p;
            }
            scene->m_items.push_back(item);
            item->UpdateTransform();
        }
        const ComPtr<CCorvixMavrenView> view = dlg.m_views[0];
        view->m_created = 1;
        view->LoadScene(dlg.m_scenes, SceneKey(0, CString()));
        CVideoPlaceConfigActivator shown;
        shown.Set(scene.Get(), 1);

        const double baseline = BestSeconds([&] { scene->BuildSceneObjectsXml(); }, 20);
        int next = 0;
        const double apply = BestSeconds([&] {
            scene->ApplyPreset(presets[next]);
            next ^= 1;
        }, 10);
        const double notify = BestSeconds([&] { scene->NotifySceneChanged(); }, 20);
        ReportFigure("scene render xml of 200 items (baseline)", baseline * 1e3, "ms", 1.0);
        ReportFigure("apply preset to 200 items", apply * 1e3, "ms", apply / baseline);
        ReportFigure("scene changed notification, 200 items", notify * 1e3, "ms", notify / baseline);
        shown.Reset();
        view->LoadScene(dlg.m_scenes, SceneKey());
    }
    CoUninitialize();
    return 0;
}
