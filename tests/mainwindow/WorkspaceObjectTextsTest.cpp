// The texts a view hands the render engine: its workspace with the selection
// frames, guides and picture-in-picture, the scaled workspace, the copy, the
// remix, the transition scene and the noise object (read against golden texts in data\workspace,
// each of which must parse); the output watermark's placement; and the light
// update that gives the workspaces and remixes their fresh texts.
#include <algorithm>

#include "CreatedMainDlg.h"
#include "common/TestFiles.h"
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenView.h"
#include "outputs/RandomNoiseObject.h"
#include "platform/BStr.h"
#include "sources/VideoSource.h"

namespace {

// The render line of the view's own window names this run's window and its
// size: golden texts show only where it goes.
CString WithWindowMarked(CString text, HWND window)
{
    const CString handle = FormatString(L"hwnd=\"%I64d\"", int64_t(reinterpret_cast<intptr_t>(window)));
    const int start = text.Find(L"\t<render ");
    const int end = start < 0 ? -1 : text.Find(L" />\r\n", start);
    if (end < 0 || text.Mid(start, end - start).Find(handle) < 0) return text;
    return text.Left(start) + L"\t<render window=\"this\"" + text.Mid(end);
}

int Count(const CString& text, const wchar_t* part)
{
    int count = 0;
    for (int at = text.Find(part); at >= 0; at = text.Find(part, at + 1)) ++count;
    return count;
}

class WorkspaceTexts : public CreatedMainDlg {
protected:
    void SetUp() override
    {
        CreatedMainDlg::SetUp();
        dlg->m_settings.m_renderWidth = 1280;
        dlg->m_settings.m_renderHeight = 720;
        scene = View(0).m_currentScene;
        ASSERT_TRUE(scene);
    }
    CVideoDlg& Video() { return View(0).m_video; }
    // An item of view 0's scene whose object text is only its name.
    ComPtr<CVideoItem> AddItem(const wchar_t* name, const float (&rect)[4])
    {
        ComPtr<CVideoItem> item;
        EXPECT_EQ(CreateVideoItem(item), S_OK);
        item->BindOwnerFromSource(scene.Get());
        item->m_objectXml = FormatString(L"\t<object id=\"%s\" />\r\n", name);
        std::copy(rect, rect + 4, item->m_displayedRect);
        scene->m_items.push_back(item);
        return item;
    }
    // The text parses, and equals the golden file (written as .new when missing).
    void ExpectGolden(const wchar_t* name, const CString& text)
    {
        CKRXMLParser2 parsed;
        EXPECT_EQ(parsed.LoadXml(text), S_OK) << name;
        const CString path = CString(L"data\\workspace\\") + name;
        const CString marked = WithWindowMarked(text, Video().m_hWnd);
        const std::string expected = ReadFileBytes(path);
        if (expected.empty()) WriteFileBytes(CString(path + L".new"), ToUtf8(marked));
        EXPECT_EQ(ToUtf8(marked), expected) << name;
    }
    CString Workspace()
    {
        CString object, parameters;
        EXPECT_EQ(Video().BuildWorkspaceXml(object, parameters, 0, 0), S_OK);
        return object;
    }

    ComPtr<CVideoPlaceConfig> scene;
};

TEST_F(WorkspaceTexts, SelectedItemsAreFramedOnceAndHiddenOnesNot)
{
    const ComPtr<CVideoItem> a = AddItem(L"a", {0.1f, 0.1f, 0.4f, 0.5f});
    const ComPtr<CVideoItem> hidden = AddItem(L"hidden", {0.5f, 0.5f, 0.9f, 0.9f});
    const ComPtr<CVideoItem> both = AddItem(L"selected-and-highlighted", {0, 0, 1, 1});
    AddItem(L"unselected", {0.2f, 0.2f, 0.3f, 0.3f});
    hidden->m_visible = 0;
    both->m_pixAlign = 1;
    View(0).m_selection = {a, hidden, both};
    View(0).m_highlightedItem = both;
    ExpectGolden(L"selection.xml", Workspace());

    // A highlighted item outside the selection gets a frame of its own, unless
    // it is hidden or the tutorial.
    CString frames;
    View(0).m_selection.clear();
    const struct {
        ComPtr<CVideoItem> highlighted;
        bool tutorial;
        int frames;
    } cases[] = {{a, false, 1}, {hidden, false, 0}, {a, true, 0}};
    for (const auto& c : cases) {
        View(0).m_highlightedItem = c.highlighted;
        View(0).m_tutorialItem = c.tutorial ? c.highlighted : ComPtr<CVideoItem>();
        frames.Empty();
        Video().BuildSelectionObjectsXml(frames, {1280, 720});
        EXPECT_EQ(Count(frames, L"type=\"rect\""), c.frames) << c.tutorial;
    }
    View(0).m_tutorialItem = nullptr;
    View(0).m_highlightedItem = nullptr;
}

TEST_F(WorkspaceTexts, WithoutASceneTheTransitionNoiseAndGuidesStay)
{
    AddItem(L"not-shown", {0, 0, 1, 1});
    View(0).m_selection = {scene->m_items.front()};
    View(0).m_currentScene = nullptr;
    View(0).m_displayed = 0;  // no render line
    Video().m_transition.m_shaderXml = L"\t<object id=\"transition\" />\r\n";
    const float seeds[4] = {0.1f, 0.5f, 0, 0.25f};  // made at random with the window
    std::copy(seeds, seeds + 4, dlg->m_noiseSeeds);
    BuildRandomNoiseObjectXml(*dlg, Video().m_noiseXml, L"0");
    // A snap to an item's right edge (white, on the edge) and to the centre line (pink).
    Video().m_snapGuides[0] = {1, 0.45f, {0.2f, 0.1f, 0.45f, 0.6f}};
    Video().m_snapGuides[1] = {3, 0.5f, {0, 0, 0, 0}};
    const CString text = Workspace();
    View(0).m_currentScene = scene;
    ExpectGolden(L"no-scene.xml", text);
    EXPECT_EQ(Count(text, L"color=\"4294920959\""), 1);
}

TEST_F(WorkspaceTexts, AScaledWorkspaceTakesTheMarksAndTheWindow)
{
    dlg->m_settings.m_renderWidth = 1920;
    dlg->m_settings.m_renderHeight = 1080;
    View(0).m_viewportSize = {1280, 720};
    View(0).m_selection = {AddItem(L"a", {0.25f, 0.25f, 0.75f, 0.75f})};
    Video().m_snapGuides[0] = {1, 0.25f, {0.25f, 0.25f, 0.75f, 0.75f}};
    Video().m_objects.scaledWorkspace = Video().m_objects.workspace;
    CString scaled;
    ASSERT_EQ(Video().BuildScaledWorkspaceXml(scaled), S_OK);
    ExpectGolden(L"under-scaled.xml", Workspace());
    ExpectGolden(L"scaled.xml", scaled);
    Video().m_objects.scaledWorkspace = nullptr;
    EXPECT_NE(Workspace().Find(L"\t<render "), -1);
}

TEST_F(WorkspaceTexts, TheCopyFollowsThePreviewWindowAndItsConfiguration)
{
    const CString window = L"<render left=\"0\" top=\"0\" right=\"640\" bottom=\"360\" hwnd=\"1234\" mode=\"0\" />";
    const struct {
        const wchar_t* preview;
        const wchar_t* config;
        const wchar_t* golden;  // null: no golden
        const wchar_t* width;   // empty: no copy
        const wchar_t* filter;
    } cases[] = {
        {window, L"<config targetsize=\"1\" msaasample=\"4\" mipmaps=\"1\" />", L"copy.xml", L"640", L"1"},
        {window, L"<config targetsize=\"0\" />", nullptr, L"1280", L"2"},
        {window, L"", nullptr, L"1280", L"2"},
        {L"<render left=\"0\" top=\"0\" right=\"1280\" bottom=\"720\" hwnd=\"99\" />", L"", nullptr, L"1280", L"1"},
        {L"<render left=\"0\" top=\"0\" right=\"640\" bottom=\"360\" hwnd=\"0\" />", L"", nullptr, L"", L""},
        {L"<target hwnd=\"1234\" />", L"", nullptr, L"", L""},
        {L"<render hwnd=", L"", nullptr, L"", L""},
        {L"", L"", nullptr, L"", L""},
    };
    for (const auto& c : cases) {
        Video().m_preview = c.preview;
        Video().m_previewConfig = c.config;
        CString text;
        ASSERT_EQ(Video().BuildWorkspaceCopyXml(text), S_OK) << c.preview;
        if (c.golden) ExpectGolden(c.golden, text);
        CKRXMLParser2 copy;
        if (!*c.width) {
            EXPECT_TRUE(text.IsEmpty()) << c.preview;
            continue;
        }
        ASSERT_EQ(copy.LoadXml(text), S_OK) << c.preview;
        EXPECT_EQ(copy.GetAttributeValue(L"bitmapinfoheader\\biWidth"), c.width) << c.preview << c.config;
        EXPECT_EQ(copy.GetAttributeValue(L"object\\minfilter"), c.filter) << c.preview << c.config;
    }
    EXPECT_EQ(View(0).m_mipmaps, 0) << "the last configuration read had none";
}

TEST_F(WorkspaceTexts, ThePictureInPictureShowsTheOtherViewInTheCorner)
{
    MainDlgPages& pages = dlg->m_pages;
    pages.mixPreviewView = 1;
    pages.mixPreviewScale = 0.25f;
    pages.mixPreviewBorder = 0x00FF00;
    const struct {
        float alpha;
        const wchar_t* color;
        const wchar_t* golden;
    } cases[] = {{0.5f, L"2147483647", L"picture-in-picture.xml"}, {2.0f, L"4294967295", nullptr},
                 {-1.0f, L"4294967295", nullptr}, {0, L"16777215", nullptr}};
    for (const auto& c : cases) {
        pages.mixPreviewAlpha = c.alpha;
        CString guides = L"<guides>";
        Video().BuildGuideObjectsXml(guides);
        guides += L"</guides>";
        if (c.golden) ExpectGolden(c.golden, guides);
        CKRXMLParser2 parsed;
        ASSERT_EQ(parsed.LoadXml(guides), S_OK);
        EXPECT_EQ(parsed.GetAttributeValue(L"object 0\\color"), c.color) << c.alpha;
    }
    // Only the primary view shows it, and only with a view to show.
    CString none;
    View(1).m_video.BuildGuideObjectsXml(none);
    pages.mixPreviewView = 0;
    Video().BuildGuideObjectsXml(none);
    EXPECT_TRUE(none.IsEmpty()) << none.GetString();
}

TEST_F(WorkspaceTexts, TheTransitionSceneAndTheRemixParse)
{
    scene->m_id = {0x1234abcd, 0x5678, 0x9abc, {0xde, 0xf0, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc}};
    ExpectGolden(L"transition-scene.xml", Video().m_transition.BuildTransitionSceneXml(scene.Get()));

    AddItem(L"a", {0, 0, 1, 1});
    CViewRemixes::Remix remix;
    remix.id = L"workspace-remix-id:0-w:640-h:360-ft:333333-c:1498831189-wm:0";
    remix.width = 640;
    remix.height = 360;
    remix.colorCode = 1498831189;
    CString text, parameters;
    ASSERT_EQ(Video().BuildRemixXml(text, remix, parameters), S_OK);
    ExpectGolden(L"remix.xml", text);
    EXPECT_EQ(text.Find(parameters), text.GetLength() - parameters.GetLength() - 9);
}

TEST_F(WorkspaceTexts, TheNoiseObjectDrawsTheBackbufferThroughTheNoiseShader)
{
    {
        // Each frame draws a new second seed: the composition thread waits while the text is made.
        ScopedLock frames(dlg->m_videoThread.m_sceneLock);
        const float seeds[4] = {0.25f, 0.5f, 0, 0};
        std::copy(seeds, seeds + 4, dlg->m_noiseSeeds);
        ASSERT_EQ(Video().StartNoise(), S_OK);
        ExpectGolden(L"noise-object.xml", Video().m_noiseXml);
        EXPECT_NE(Workspace().Find(Video().m_noiseXml), -1);
    }
    ASSERT_EQ(Video().StopNoise(), S_OK);
    EXPECT_EQ(Workspace().Find(L"randomnoise"), -1);
}

TEST_F(WorkspaceTexts, AnMlaaTextWithQuotesStillParses)
{
    dlg->m_mlaa = L"a\"b<&";
    CViewRemixes::Remix remix;
    remix.id = L"remix";
    remix.width = remix.height = 8;
    CString remixText, parameters;
    ASSERT_EQ(Video().BuildRemixXml(remixText, remix, parameters), S_OK);
    for (const CString& text : {Workspace(), remixText}) {
        CKRXMLParser2 parsed;
        ASSERT_EQ(parsed.LoadXml(text), S_OK) << text.GetString();
        EXPECT_EQ(parsed.GetAttributeValue(L"params\\mlaa"), L"a\"b<&");
    }
}

TEST_F(WorkspaceTexts, TheOutputWatermarkTakesTheLargestPictureThatFits)
{
    const SIZE builtIn[5] = {{181, 48}, {140, 39}, {139, 39}, {118, 34}, {99, 28}};
    for (size_t n = 0; n < 5; ++n) Video().m_watermarks.builtIn[n]->GetSource()->m_nativeSize = builtIn[n];
    ComPtr<CVideoItem> custom[2];
    for (ComPtr<CVideoItem>& item : custom) ASSERT_EQ(CreateVideoItem(item), S_OK);
    custom[0]->GetSource()->m_nativeSize = {400, 100};
    custom[1]->GetSource()->m_nativeSize = {40, 10};

    const struct {
        SIZE target;
        bool custom;
        const wchar_t* params;
        CVideoItem* chosen;
        RECT expected;  // pixels of the target
    } cases[] = {
        {{1280, 720}, false, L"", Video().m_watermarks.builtIn[0].Get(), {971, 600, 1152, 648}},
        {{320, 180}, false, L"", Video().m_watermarks.builtIn[4].Get(), {189, 134, 288, 162}},
        {{60, 40}, false, L"", Video().m_watermarks.builtIn[4].Get(), {0, 20, 60, 36}},
        // Custom pictures before any "watermarkparams": where the built-in one sits.
        {{1280, 720}, true, L"", custom[1].Get(), {1112, 638, 1152, 648}},
        {{1280, 720}, true, L"0,0,0.5,0", custom[0].Get(), {0, 0, 400, 100}},
        {{100, 100}, true, L"1,0.5,0.1,0.1", custom[1].Get(), {50, 45, 90, 55}},
    };
    dlg->m_options.outputWatermark = 1;
    for (const auto& c : cases) {
        Video().m_watermarks.custom.clear();
        if (c.custom) Video().m_watermarks.custom = {custom[0], custom[1]};
        if (*c.params) {
            ASSERT_EQ(dlg->SetProperty(L"watermarkparams", c.params, 255), S_OK);
        }
        Video().BuildWatermarkItemXml(int(c.target.cx), int(c.target.cy));
        const float* placed = c.chosen->GetPresetPos();
        const RECT pixels{LONG(placed[0] * float(c.target.cx) + 0.5f), LONG(placed[1] * float(c.target.cy) + 0.5f),
                          LONG(placed[2] * float(c.target.cx) + 0.5f), LONG(placed[3] * float(c.target.cy) + 0.5f)};
        EXPECT_TRUE(EqualRect(&pixels, &c.expected))
            << c.target.cx << "x" << c.target.cy << ": " << pixels.left << "," << pixels.top << "-" << pixels.right
            << "," << pixels.bottom;
    }
    Video().m_watermarks.custom.clear();
    dlg->m_options.outputWatermark = 0;
    EXPECT_TRUE(Video().BuildWatermarkItemXml(1280, 720).IsEmpty());
}

TEST_F(WorkspaceTexts, TheLightUpdateRenewsWorkspacesAndRemixesOnly)
{
    CVideoDlg& video = Video();
    ComPtr<IUnknown> remover;
    CString remixId;
    ASSERT_EQ(video.AcquireRemix(remover, remixId, 640, 360, 333333, 0, 0), S_OK);
    AddItem(L"added", {0, 0, 1, 1});
    View(0).m_viewportSize = {640, 360};
    ComPtr<IRenderEngineObject> scaled;
    ASSERT_EQ(video.GetRenderEngine()->CreateObject(BStr(L"<object id=\"workspace-scaled-0\" type=\"scene\" />"),
                                                    nullptr, scaled.Put()),
              S_OK);
    video.m_objects.scaledWorkspace = scaled;
    // Sizing the window synced every object once already; the light update leaves the watermark workspace alone.
    const CString watermarkBefore = ParameterOf(video.m_objects.watermarkWorkspace.Get(), L"objects");
    ASSERT_EQ(video.RebuildWorkspaceObjects(), S_OK);

    CString workspace, scaledText, remixText, parameters;
    video.BuildWorkspaceXml(workspace, parameters, 0, 0);
    video.BuildScaledWorkspaceXml(scaledText);
    video.BuildRemixXml(remixText, video.m_remixes.live.at(remixId), parameters);
    EXPECT_EQ(ParameterOf(video.m_objects.workspace.Get(), L"objects"), workspace);
    EXPECT_EQ(ParameterOf(scaled.Get(), L"objects"), scaledText);
    EXPECT_EQ(ParameterOf(video.m_remixes.live.at(remixId).object.Get(), L"objects"), remixText);
    EXPECT_NE(remixText.Find(L"<object id=\"added\" />"), -1);
    EXPECT_EQ(ParameterOf(video.m_objects.watermarkWorkspace.Get(), L"objects"), watermarkBefore);
    video.m_objects.scaledWorkspace = nullptr;

    const ComPtr<IRenderEngineObject> kept = video.m_objects.workspace;
    video.m_objects.workspace = nullptr;
    EXPECT_EQ(video.RebuildWorkspaceObjects(), E_UNEXPECTED);
    video.m_objects.workspace = kept;
}

} // namespace
