#include "common/StandinAccess.h"
#include "common/Test.h"
#include "interfaces/GraphBuilderEngine.h"
#include "interfaces/RenderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"
#include "sources/VideoSync.h"

namespace {

// A main window with a scene that holds a group item (showing an inner scene)
// and a plain item, and an inner item shown only through the group. The inner
// and the plain item share one source.
struct Workspace {
    Workspace()
    {
        CVideoPlaceConfig::CreateInstance(outer);
        CVideoPlaceConfig::CreateInstance(inner);
        CVideoPlaceConfig::CreateInstance(other);
        group = AddItem(outer);
        group->m_source->m_type = kSourceNestedScene;
        group->m_source->m_nestedScene = inner;
        plain = AddItem(outer);
        innerItem = AddItem(inner);
        innerItem->AttachSource(plain->GetSource());
        for (CVideoPlaceConfig* scene : {outer.Get(), inner.Get(), other.Get()}) scene->BindOwner(&dlg);
    }
    ComPtr<CVideoItem> AddItem(CVideoPlaceConfig* scene)
    {
        ComPtr<CVideoItem> item;
        CreateVideoItem(item);
        scene->m_items.push_back(item);
        item->BindOwnerFromSource(scene);
        return item;
    }
    CCorvixMavrenView& AddView(CVideoPlaceConfig* scene, bool shown = true)
    {
        // The window's own views first, then more.
        ComPtr<CCorvixMavrenView> view;
        if (addedViews < dlg.m_views.size()) {
            view = dlg.m_views[addedViews];
        } else {
            CCorvixMavrenView::CreateInstance(view);
            view->m_index = static_cast<int32_t>(dlg.m_views.size());
            dlg.m_views.push_back(view);
        }
        ++addedViews;
        view->m_created = 1;
        view->m_shown = shown;
        view->m_currentScene = scene;
        return *view;
    }
    CCorvixMavrenDlg dlg;
    size_t addedViews = 0;
    ComPtr<CVideoPlaceConfig> outer, inner, other;
    ComPtr<CVideoItem> group, plain, innerItem;
};

} // namespace

TEST(VideoItemViewQueries, WithoutViewsNothingIsOnScreen)
{
    Workspace w;
    EXPECT_EQ(w.plain->FindPreviewView(), nullptr);
    EXPECT_FALSE(w.plain->IsInPrimaryView());
    EXPECT_FALSE(w.plain->GetSource()->IsInPrimaryView());
    EXPECT_FALSE(w.plain->GetSource()->IsVisibleInPrimaryView());

    // A view whose windows were never made does not count either.
    w.AddView(w.outer).m_created = 0;
    ComPtr<CCorvixMavrenView> view;
    EXPECT_EQ(0, w.dlg.GetViewByIndex(view.Put(), 0));
    EXPECT_EQ(0, w.dlg.GetViewByIndex(view.Put(), 5));
    EXPECT_EQ(0, w.dlg.GetViewByIndex(nullptr, 0));
    EXPECT_FALSE(w.plain->IsInPrimaryView());
}

TEST(VideoItemViewQueries, AnItemInsideAGroupCountsWhereTheGroupIsShown)
{
    Workspace w;
    w.AddView(w.other);
    CCorvixMavrenView& hidden = w.AddView(w.outer, false);
    CCorvixMavrenView& second = w.AddView(w.outer);

    EXPECT_FALSE(w.innerItem->IsInPrimaryView());
    EXPECT_EQ(w.innerItem->FindPreviewView(), &second);  // the first shown view of its scene
    hidden.m_shown = 1;
    EXPECT_EQ(w.innerItem->FindPreviewView(), &hidden);
    EXPECT_EQ(w.group->FindPreviewView(), &hidden);

    w.dlg.m_views[0]->m_currentScene = w.outer;
    EXPECT_TRUE(w.innerItem->IsInPrimaryView());
    EXPECT_TRUE(w.group->IsInPrimaryView());
    w.dlg.m_views[0]->m_currentScene = w.inner;
    EXPECT_TRUE(w.innerItem->IsInPrimaryView());
    EXPECT_FALSE(w.plain->IsInPrimaryView());
}

TEST(VideoItemViewQueries, ASourceIsVisibleThroughAnyOfItsItemsAndTheirGroups)
{
    Workspace w;
    w.AddView(w.outer);
    CVideoSource& shared = *w.plain->GetSource();
    struct Case {
        int32_t plainVisible, innerVisible, groupVisible;
        bool visible;
    };
    const Case cases[] = {
        {1, 0, 0, true},   // directly
        {0, 1, 1, true},   // through a visible group
        {0, 1, 0, false},  // the group hides it
        {0, 0, 1, false},
    };
    for (const Case& c : cases) {
        w.plain->m_visible = c.plainVisible;
        w.innerItem->m_visible = c.innerVisible;
        w.group->m_visible = c.groupVisible;
        EXPECT_EQ(shared.IsVisibleInPrimaryView(), c.visible)
            << c.plainVisible << c.innerVisible << c.groupVisible;
        EXPECT_TRUE(shared.IsInPrimaryView());
    }
    w.dlg.m_views[0]->m_currentScene = nullptr;
    w.plain->m_visible = 1;
    EXPECT_FALSE(shared.IsVisibleInPrimaryView());
}

using SceneMedia = StandinTest;

// The plain item's media play in a sync group on a graph of their own; the inner
// item shows them only through the group.
TEST_F(SceneMedia, MediaStartOnLoadWhereThePrimaryViewShowsThemAndGoBackToTheirPlace)
{
    Workspace w;
    CVideoSource& media = *w.plain->GetSource();
    ComPtr<IRenderEngine> engine;
    ASSERT_EQ(engine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ASSERT_EQ(media.m_sourceGraph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    media.m_sourceGraph->BindNode(BStr(L"Graph:Clock"), engine.Get());
    ASSERT_EQ(media.JoinSyncGroup(nullptr), S_OK);
    CVideoSync& group = *media.m_syncGroup.Get();
    const auto running = [&] { return group.IsAnyRunning(); };

    // Shown and asked to start: it runs from the beginning when it keeps no position.
    w.AddView(w.outer);
    media.m_rememberPosition = 0;
    media.m_lastPosition = 5000000;
    w.outer->ApplyStartOnLoadAll();
    EXPECT_TRUE(running());
    EXPECT_EQ(media.m_lastRunState, 1);
    EXPECT_EQ(media.m_lastPosition, 0);

    // Not asked to start, or not shown: paused, also when only a group holds it.
    media.m_startOnLoad = 0;
    CVideoPlaceConfig::ApplyStartOnLoad(*w.group);
    EXPECT_FALSE(running());
    EXPECT_EQ(media.m_lastRunState, 0);
    media.m_startOnLoad = 1;
    w.dlg.m_views[0]->m_currentScene = w.other;
    w.outer->ApplyStartOnLoadAll();
    EXPECT_FALSE(running());
    EXPECT_EQ(media.m_lastRunState, 1);

    // Back to the stored state, reached through the group too.
    media.m_positionTracking = true;
    CVideoPlaceConfig::RestoreItemSyncPosition(*w.group);
    EXPECT_TRUE(running());
    media.m_lastRunState = 0;
    w.outer->RestoreAllSyncPositions();
    EXPECT_FALSE(running());
    media.m_syncGroup.Join(nullptr);
}
