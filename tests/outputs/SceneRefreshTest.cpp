// Keeping the views' scene selections valid, refreshing the scenes of a source,
// rebuilding the output views' scenes, and laying out a view's windows.
#include <string>
#include <vector>

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

class SceneRefresh : public StandinTest {
protected:
    SceneRefresh() : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"refresh")) {}
    CVideoPlaceConfig& UserScene(size_t index) { return **std::next(dlg.m_scenes.m_scenes.begin(), ptrdiff_t(index)); }
    void AddView()
    {
        ComPtr<CCorvixMavrenView> view;
        ASSERT_EQ(CCorvixMavrenView::CreateInstance(view), S_OK);
        view->m_owner = &dlg;
        view->m_index = int32_t(dlg.m_views.size());
        dlg.m_views.push_back(view);
    }
    std::vector<int32_t> Selected() const
    {
        std::vector<int32_t> indexes;
        for (const ComPtr<CCorvixMavrenView>& view : dlg.m_views) indexes.push_back(view->m_sceneKey.index);
        return indexes;
    }

    CCorvixMavrenDlg dlg;
    TestWindows windows;
};

TEST_F(SceneRefresh, SelectionsStayOnUserScenesAndTwoViewsNeverShareOne)
{
    AddView();
    ASSERT_EQ(dlg.m_scenes.EnsureSceneCount(3), S_OK);
    dlg.m_views[0]->m_sceneKey = SceneKey(2, CString());
    dlg.m_views[1]->m_sceneKey = SceneKey(2, CString());
    dlg.m_views[2]->m_sceneKey = SceneKey(1, CString());
    dlg.m_scenes.m_scenes.pop_back();  // the last scene is deleted
    EXPECT_EQ(dlg.SyncSceneSelection(), 0);
    // The first view moved to scene 1, the second lost its scene; the third
    // repeats the first view's and is cleared too.
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, -1, -1}));

    dlg.m_views[1]->m_sceneKey = SceneKey(0, CString());
    dlg.m_views[2]->m_sceneKey = SceneKey(0, CString());
    dlg.m_views[0]->m_sceneKey = SceneKey::FromId(L"keyed");
    dlg.SyncSceneSelection();
    EXPECT_EQ(Selected(), (std::vector<int32_t>{SceneKey::kKeyed, 0, -1}));
    EXPECT_EQ(dlg.m_views[0]->m_sceneKey.id, L"keyed");

    dlg.m_scenes.m_scenes.clear();
    dlg.m_views[0]->m_sceneKey = SceneKey(0, CString());
    dlg.SyncSceneSelection();
    EXPECT_EQ(Selected(), (std::vector<int32_t>{-1, -1, -1}));
}

// Records the order in which scenes report a change.
struct SceneOrder : ISceneEvents {
    HRESULT OnSceneChanged(CVideoPlaceConfig* scene) override
    {
        order.push_back(scene);
        return S_OK;
    }
    std::vector<CVideoPlaceConfig*> order;
};

TEST_F(SceneRefresh, ASourceRefreshesEachSceneOnceAtItsLastPlace)
{
    ASSERT_EQ(dlg.m_scenes.EnsureSceneCount(2), S_OK);
    CVideoPlaceConfig &a = UserScene(0), &b = UserScene(1);
    ComPtr<CVideoSource> source;
    ASSERT_EQ(CreateVideoSource(source), S_OK);
    std::vector<ComPtr<CVideoItem>> items;
    for (CVideoPlaceConfig* scene : {&a, &b, &a}) {
        ComPtr<CVideoItem> item;
        ASSERT_EQ(CreateVideoItem(item), S_OK);
        item->m_scene = scene;
        source->m_itemList.push_back(item.Get());
        items.push_back(item);
    }
    SceneOrder order;
    a.AddListener(&order);
    b.AddListener(&order);
    CCorvixMavrenDlg::RefreshScenesOfSource(*source);
    EXPECT_EQ(order.order, (std::vector<CVideoPlaceConfig*>{&b, &a}));

    order.order.clear();
    EXPECT_EQ(CCorvixMavrenDlg::RefreshScenesOfItem(items[1].Get(), 0), 0);
    EXPECT_EQ(order.order, std::vector<CVideoPlaceConfig*>{&b});
    EXPECT_EQ(CCorvixMavrenDlg::RefreshScenesOfItem(nullptr, 0), E_POINTER);
    a.RemoveListener(&order);
    b.RemoveListener(&order);
    source->m_itemList.clear();
}

TEST_F(SceneRefresh, ARebuildReachesEveryOutputViewOnceAndNotAViewNoOutputUses)
{
    EXPECT_EQ(dlg.RebuildAllSceneObjects(), 0);  // no engine: nothing
    ASSERT_EQ(dlg.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    CCorvixStreamingOutputSet settings;
    settings.name = L"workspace_wm-0";
    settings.width = 640;
    settings.height = 360;
    CUsePtr view;
    ASSERT_EQ(dlg.GetOrCreateOutputView(&view, settings), S_OK);
    dlg.m_outputs.streams[L"a"].outputView = view;
    dlg.m_outputs.vcams[L"b"].outputView = view;
    const ComPtr<IStandinControl> scene = ControlOf(view->m_sceneObject.Get());
    scene->ClearJournal();
    EXPECT_EQ(dlg.RebuildAllSceneObjects(), 0);
    int rebuilt = 0;
    for (const CString& line : JournalOf(scene.Get())) rebuilt += line.Find(L"SetParameter(objects") == 0;
    EXPECT_EQ(rebuilt, 1);
}

// A viewport of its own stacks the video over the panel and makes the client
// size; a client size of its own takes the video fitted into it.
TEST_F(SceneRefresh, AViewportStacksTheVideoOverItsPanelAndAClientSizeFitsItIn)
{
    CCorvixMavrenView& view = *dlg.m_views[1];
    ViewLayout& layout = view.m_layout;
    layout.container = windows.New();
    view.m_window = windows.New();
    view.m_panelWindow = windows.New();
    layout.panelSize = {1400, 200};
    const auto property = [&](const wchar_t* name) {
        BStr value;
        EXPECT_EQ(dlg.GetProperty(name, value.Put(), 255), S_OK);
        return value.ToString();
    };
    const auto clientOf = [](HWND window) {
        RECT client{};
        GetClientRect(window, &client);
        return std::to_string(client.right) + "x" + std::to_string(client.bottom);
    };
    ASSERT_EQ(dlg.SetProperty(L"viewport:1", L"1280,720", 255), S_OK);
    EXPECT_EQ(clientOf(layout.container), "1400x920");
    EXPECT_EQ(property(L"client:1"), L"1400,920");
    EXPECT_EQ(RectText(layout.videoRect), "60, 0, 1340, 720");
    EXPECT_EQ(RectText(layout.panelRect), "0, 720, 1400, 920");
    EXPECT_EQ(clientOf(view.m_window), "1280x720");

    // No room above the panel.
    ASSERT_EQ(dlg.SetProperty(L"client:1", L"800,200", 255), S_OK);
    EXPECT_EQ(RectText(layout.videoRect), "-1, -1, 0, 0");
    EXPECT_EQ(property(L"viewport:1"), L"1,1");
    // With room, the studio's 16:9 picture centred above it.
    dlg.m_settings.m_renderWidth = 1280;
    dlg.m_settings.m_renderHeight = 720;
    ASSERT_EQ(dlg.SetProperty(L"client:1", L"800,600", 255), S_OK);
    EXPECT_EQ(clientOf(layout.container), "800x600");
    EXPECT_EQ(RectText(layout.panelRect), "0, 400, 1400, 600");
    EXPECT_EQ(RectText(layout.videoRect), "44, 0, 755, 400");
    EXPECT_EQ(property(L"viewport:1"), L"711,400");

    // A viewport again: stacked, the client size follows.
    ASSERT_EQ(dlg.SetProperty(L"viewport:1", L"640,360", 255), S_OK);
    EXPECT_EQ(property(L"client:1"), L"1400,560");
    EXPECT_EQ(clientOf(layout.container), "1400x560");
}

} // namespace
