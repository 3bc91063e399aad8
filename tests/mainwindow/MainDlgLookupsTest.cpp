#include "mainwindow/CorvixMavrenDlg.h"

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "core/StringHelpers.h"
#include "mainwindow/MainDlgTesting.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"

namespace {

class MainDlgLookups : public StandinTest {
protected:
    MainDlgLookups() : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"lookups")) {}
    ComPtr<CVideoItem> AddItem(CVideoPlaceConfig& scene, const GUID& id)
    {
        ComPtr<CVideoItem> item;
        CreateVideoItem(item);
        item->m_id = id;
        scene.m_items.push_back(item);
        item->BindOwnerFromSource(&scene);
        return item;
    }
    HWND NewWindow() { return windows.New(); }
    CCorvixMavrenDlg dlg;
    TestWindows windows;
};

TEST_F(MainDlgLookups, ItemsAreFoundByGuidTextInUserScenesBeforeNestedOnes)
{
    const GUID id = {0x5eed0001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    ComPtr<CVideoPlaceConfig> nested;
    ASSERT_EQ(dlg.m_scenes.CreateScene(nested), S_OK);
    dlg.m_scenes.AddNestedScene(nested);
    const ComPtr<CVideoItem> inNested = AddItem(*nested, id);
    ASSERT_EQ(dlg.m_scenes.EnsureSceneCount(2), S_OK);
    const ComPtr<CVideoItem> inSecond = AddItem(**std::next(dlg.m_scenes.m_scenes.begin()), id);

    CString text;
    FormatGuid(text, id);
    ComPtr<CVideoItem> found;
    EXPECT_TRUE(dlg.FindItemByGuidText(found, text));
    EXPECT_EQ(found.Get(), inSecond.Get());
    (*std::next(dlg.m_scenes.m_scenes.begin()))->m_items.clear();
    EXPECT_TRUE(dlg.FindItemByGuidText(found, text));
    EXPECT_EQ(found.Get(), inNested.Get());
    EXPECT_FALSE(dlg.FindItemByGuidText(found, L"abc"));
    EXPECT_FALSE(found);
    dlg.m_scenes.RemoveNestedScene(nested);
}

TEST_F(MainDlgLookups, AViewStaysWithTheFirstHostThatTakesIt)
{
    CCorvixMavrenView& view = *dlg.m_views[0];
    const HWND a = NewWindow(), b = NewWindow();
    EXPECT_FALSE(dlg.AttachView(0, a));  // no window yet
    view.m_window = NewWindow();
    EXPECT_FALSE(dlg.AttachView(2, a));
    EXPECT_FALSE(dlg.AttachView(0, nullptr));
    EXPECT_TRUE(dlg.AttachView(0, a));
    EXPECT_EQ(GetAncestor(view.m_window, GA_PARENT), a);
    EXPECT_FALSE(dlg.AttachView(0, b));
    EXPECT_EQ(view.m_host, a);
    EXPECT_TRUE(dlg.AttachView(0, a));
}

TEST_F(MainDlgLookups, InlinePagesAreFoundByTheirRegisteredAddress)
{
    ASSERT_EQ(dlg.SetProperty(L"html:Intro", L"<p>intro</p>", 255), S_OK);
    ASSERT_EQ(dlg.SetProperty(L"htmlurl:Intro", L"https://pages.invalid/intro", 255), S_OK);
    ASSERT_EQ(dlg.SetProperty(L"html:outro", L"https://pages.invalid/outro.html", 255), S_OK);
    ASSERT_EQ(dlg.SetProperty(L"htmlurl:outro", L"https://pages.invalid/outro", 255), S_OK);
    struct Case {
        const wchar_t* url;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"https://pages.invalid/intro", L"<p>intro</p>"},
        {L"https://pages.invalid/outro", L"unchanged"},  // its page is no inline HTML
        {L"https://pages.invalid/other", L"unchanged"},
        {L"", L"unchanged"},
    };
    for (const Case& c : cases) {
        CString text = L"unchanged";
        dlg.FindInlineHtmlForUrl(text, c.url);
        EXPECT_EQ(text, c.text) << c.url;
    }
}

TEST_F(MainDlgLookups, StreamDropsComeFromTheFileWriterWithoutAStreamCorrection)
{
    COutputChannel& output = dlg.m_outputs.streams[L"Stream 1"];
    ASSERT_EQ(output.graph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ASSERT_EQ(ScriptStandin(ControlOf(output.graph.Get()).Get(), L"node:FileWriter", L""), S_OK);
    dlg.m_outputs.streams[L"Stream 2"];

    ComPtr<IUnknown> node;
    ASSERT_EQ(dlg.GetOutputDuplicationObject(L"Stream 1", node.Put()), S_OK);
    ComPtr<IUnknown> writer;
    output.graph->GetNode(BStr(L"FileWriter"), writer.Put());
    EXPECT_EQ(node.Get(), writer.Get());
    EXPECT_EQ(dlg.GetOutputDuplicationObject(L"stream 1", node.Put()), E_INVALIDARG);
    EXPECT_EQ(dlg.GetOutputDuplicationObject(L"Stream 2", node.Put()), E_UNEXPECTED);
    EXPECT_EQ(dlg.GetOutputSourceCtx(L"Stream 1", node.Put()), E_UNEXPECTED);
}

TEST_F(MainDlgLookups, FrameStatisticsNeedAViewWithAScene)
{
    EXPECT_EQ(dlg.ResetViewFrameStats(2, 1), S_FALSE);
    EXPECT_EQ(dlg.ResetViewFrameStats(0, 1), E_FAIL);
    ASSERT_EQ(dlg.m_scenes.EnsureSceneCount(1), S_OK);
    dlg.m_views[0]->m_currentScene = dlg.m_scenes.m_scenes.front();
    EXPECT_EQ(dlg.ResetViewFrameStats(0, 1), S_OK);
    dlg.m_views[0]->m_currentScene.Reset();
}

TEST_F(MainDlgLookups, AQuitMessageEndsAnAutomaticDialogAndStaysForTheThreadsLoop)
{
    ComPtr<CCorvixMavrenDlgUIEvent> event;
    ASSERT_EQ(CCorvixMavrenDlgUIEvent::CreateInstance(event), S_OK);
    event->m_kind = CCorvixMavrenDlgUIEvent::kOpenItemDialog;
    event->m_auto = 1;
    event->m_text = L"<p>auto</p>";
    PostQuitMessage(5);
    EXPECT_EQ(dlg.OnDlgUIEvent(event), 0);
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 5u);
}

} // namespace
