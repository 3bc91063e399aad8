// Output views: the scene text that places a picture in an output's frame (read
// against golden texts in data/), the sharing of views by equal settings, and a
// view that follows the item it shows.
#include "outputs/StreamingOutput.h"

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

class OutputViews : public StandinTest {
protected:
    OutputViews() : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"views")) {}
    void SetUp() override
    {
        ASSERT_EQ(dlg.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    }
    // A view that has not been built yet, with a fixed scene object id.
    static ComPtr<CCorvixStreamingOutput> NewView(const CCorvixStreamingOutputSet& settings)
    {
        ComPtr<CCorvixStreamingOutput> view;
        EXPECT_EQ(CCorvixStreamingOutput::CreateInstance(view), S_OK);
        static_cast<CCorvixStreamingOutputSet&>(*view) = settings;
        view->m_sceneObjectId = L"workspace-resize-test";
        return view;
    }
    static CCorvixStreamingOutputSet Settings(int width, int height, const wchar_t* mode, uint32_t color = 0xFF000000)
    {
        CCorvixStreamingOutputSet settings;
        settings.name = L"workspace_wm-0";
        settings.width = width;
        settings.height = height;
        settings.aspectMode = mode;
        settings.padColor = color;
        return settings;
    }
    static CString Parameter(IRenderEngineObject* object, const wchar_t* name)
    {
        BStr value;
        if (!object || FAILED(object->GetParameter(BStr(name), value.Put()))) return L"<none>";
        return value.ToString();
    }

    CCorvixMavrenDlg dlg;
};

TEST_F(OutputViews, SceneTextsPlaceTheSourceByAspectMode)
{
    struct Case {
        const wchar_t* golden;
        SIZE source;  // the studio's render size, which a workspace has
        CCorvixStreamingOutputSet settings;
    };
    CCorvixStreamingOutputSet noise = Settings(320, 240, L"letterbox");
    noise.noise = 1;
    CCorvixStreamingOutputSet inset = Settings(1280, 720, L"letterbox", 0x00FF0000);
    inset.pad = {100, 20, 100, 20};
    CCorvixStreamingOutputSet hugePad = Settings(1280, 720, L"pad", 0x00FF0000);
    hugePad.pad = {900, 0, 900, 0};  // leaves no area: the whole picture is the target
    const Case cases[] = {
        {L"letterbox-1080p.xml", {1920, 1080}, Settings(1280, 720, L"letterbox")},
        {L"letterbox-vga-red.xml", {640, 480}, Settings(1280, 720, L"letterbox", 0x00FF0000)},
        {L"smart-vga.xml", {640, 480}, Settings(1280, 720, L"smart")},
        {L"pad-vga.xml", {640, 480}, Settings(1280, 720, L"pad")},
        {L"crop-vga.xml", {640, 480}, Settings(1280, 720, L"crop")},
        {L"odd-size.xml", {1280, 720}, Settings(1279, 719, L"stretch")},
        {L"inset-red.xml", {1280, 720}, inset},
        {L"pad-too-large.xml", {640, 480}, hugePad},
        {L"noise.xml", {1280, 720}, noise},
    };
    dlg.m_noiseSeeds[0] = 0.1f;
    dlg.m_noiseSeeds[1] = 0.5f;
    dlg.m_noiseSeeds[2] = 0.0f;
    dlg.m_noiseSeeds[3] = 0.25f;
    for (const Case& c : cases) {
        dlg.m_settings.m_renderWidth = uint32_t(c.source.cx);
        dlg.m_settings.m_renderHeight = uint32_t(c.source.cy);
        const ComPtr<CCorvixStreamingOutput> view = NewView(c.settings);
        CString text;
        ASSERT_EQ(dlg.BuildOutputViewSceneXml(*view, text), S_OK) << c.golden;
        const CString path = CString(L"data\\") + c.golden;
        const std::string expected = ReadFileBytes(path);
        if (expected.empty()) WriteFileBytes(CString(path + L".new"), ToUtf8(text));
        EXPECT_EQ(ToUtf8(text), expected) << c.golden;
    }
}

TEST_F(OutputViews, EqualSettingsShareAViewAndAnotherPadColourDoesNot)
{
    const CCorvixStreamingOutputSet settings = Settings(1280, 720, L"letterbox");
    CUsePtr first, second, third;
    ASSERT_EQ(dlg.GetOrCreateOutputView(&first, settings), S_OK);
    ASSERT_TRUE(first && first->m_sceneObject);
    // Only views that an output of either map holds are shared.
    dlg.m_outputs.vcams[L"cam"].outputView = first;
    EXPECT_EQ(first->m_useCount, 2);
    ASSERT_EQ(dlg.GetOrCreateOutputView(&second, settings), S_OK);
    EXPECT_EQ(second.Get(), first.Get());
    EXPECT_EQ(first->m_useCount, 3);

    CCorvixStreamingOutputSet red = settings;
    red.padColor = 0xFFFF0000;
    ASSERT_EQ(dlg.GetOrCreateOutputView(&third, red), S_OK);
    EXPECT_NE(third.Get(), first.Get());
    dlg.m_outputs.streams[L"red"].outputView = third;
    // Taking another view lets the old one go.
    ASSERT_EQ(dlg.GetOrCreateOutputView(&second, red), S_OK);
    EXPECT_EQ(second.Get(), third.Get());
    EXPECT_EQ(first->m_useCount, 2);
    EXPECT_EQ(third->m_useCount, 3);
    EXPECT_EQ(dlg.GetOrCreateOutputView(nullptr, red), E_POINTER);

    // A record copied into a map holds a use of its own, and gives it back.
    {
        const COutputChannel copy = dlg.m_outputs.streams[L"red"];
        EXPECT_EQ(third->m_useCount, 4);
    }
    EXPECT_EQ(third->m_useCount, 3);
}

TEST_F(OutputViews, NoisePicturesGetFreshNoiseEveryFrame)
{
    ComPtr<IRenderEngineObject> object;
    ASSERT_EQ(dlg.m_renderEngine->CreateObject(BStr(L"<object id=\"n\" type=\"scene\"/>"), nullptr, object.Put()),
              S_OK);
    dlg.m_outputs.noiseRegistry[L"view-1"] = object;
    dlg.m_noiseSeeds[0] = 0.0f;
    dlg.m_noiseSeeds[1] = 0.75f;
    {
        ScopedLock lock(dlg.m_videoThread.m_sceneLock);
        dlg.RefreshNoiseObjects();
    }
    const CString objects = Parameter(object.Get(), L"objects");
    EXPECT_EQ(objects.Find(L"<object>\t<object id=\"obj-randomnoise-view-1\" pos=\"9\""), 0);
    EXPECT_GE(objects.Find(L"regs=\"0,0.000000000e+00,7.500000000e-01,"), 0);
}

TEST_F(OutputViews, AnItemViewFollowsTheItemUntilNoOutputUsesIt)
{
    ASSERT_EQ(dlg.m_scenes.EnsureSceneCount(1), S_OK);
    CVideoPlaceConfig& scene = **dlg.m_scenes.m_scenes.begin();
    ComPtr<CVideoItem> item;
    ASSERT_EQ(CreateVideoItem(item), S_OK);
    item->m_id = {0x0e1e0001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    scene.m_items.push_back(item);
    item->BindOwnerFromSource(&scene);
    item->m_objectXml = L"<object id=\"obj-first\"><pixshader text=\"{shader_a}\" /></object>";
    dlg.m_settings.m_renderWidth = 1280;
    dlg.m_settings.m_renderHeight = 720;

    CCorvixStreamingOutputSet settings = Settings(1280, 720, L"letterbox");
    settings.kind = CCorvixStreamingOutputSet::kItem;
    FormatGuid(settings.name, item->m_id);
    CUsePtr view;
    ASSERT_EQ(dlg.GetOrCreateOutputView(&view, settings), S_OK);
    ASSERT_TRUE(view->m_sceneObject);
    EXPECT_EQ(view->m_attached, 1);
    const CString created = StandinDocumentValue(FindStandin(L"render").Get(), -1, L"object 0\\id");
    EXPECT_EQ(created, L"obj-first");

    // The item's next render object reaches the view's scene object.
    const BStr next(L"<object id=\"obj-second\"><pixshader text=\"{shader_b}\" /></object>");
    EXPECT_EQ(view->OnItemDuplicated(next, static_cast<IUnknown*>(item.Get())), S_OK);
    const CString objects = Parameter(view->m_sceneObject.Get(), L"objects");
    EXPECT_GE(objects.Find(L"id=\"obj-second\""), 0);
    EXPECT_GE(objects.Find(L"{shader_b}"), 0);

    // Without uses the view refuses and keeps what it had.
    const ComPtr<CCorvixStreamingOutput> held(view.Get());
    view.Attach(nullptr);
    EXPECT_EQ(held->OnItemDuplicated(BStr(L"<object id=\"obj-third\"/>"), static_cast<IUnknown*>(item.Get())),
              RPC_E_DISCONNECTED);
    EXPECT_EQ(held->m_itemObjectXml, next.ToString());

    // A view of the item's source follows the object the source's items draw.
    item->m_source->m_objectId = L"obj-source";
    item->m_source->m_nativeSize = {640, 480};
    settings.kind = CCorvixStreamingOutputSet::kItemSource;
    CUsePtr ofSource;
    ASSERT_EQ(dlg.GetOrCreateOutputView(&ofSource, settings), S_OK);
    EXPECT_EQ(ofSource->m_sourceObjectId, L"obj-source");
    EXPECT_EQ(ofSource->m_nativeWidth, 640);
    ASSERT_EQ(item->m_source->m_duplicationCallbacks.size(), 1u);
    EXPECT_EQ(item->m_source->m_duplicationCallbacks[0]->OnSceneObjectChanged(
                  L"obj-source-rotate", static_cast<IUnknown*>(item->m_source.Get())),
              S_OK);
    EXPECT_GE(Parameter(ofSource->m_sceneObject.Get(), L"objects").Find(L"id=\"obj-source-rotate\""), 0);
    item->m_source->m_duplicationCallbacks.clear();

    // An item that is not there, or a scene id that is not, builds nothing.
    settings.name = L"{00000000-0000-0000-0000-000000000009}";
    CUsePtr missing;
    EXPECT_EQ(dlg.GetOrCreateOutputView(&missing, settings), E_INVALIDARG);
    EXPECT_FALSE(missing->m_sceneObject);
    scene.m_items.clear();
}

} // namespace
