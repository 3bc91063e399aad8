// Render duplicates: the engine object a description gives, the window and
// shared-texture elements, the bounds of a duplicate, its lifetime, duplicates
// of items and sources that follow their changes, and remixed workspaces.
#include "HtmlDialogTesting.h"
#include "app/DuplicationCtx.h"
#include "core/StringHelpers.h"
#include "interfaces/RenderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

class RenderDuplicate : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(owner.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        engine = ControlOf(owner.m_renderEngine.Get());
        if (owner.m_views.empty()) {
            owner.m_views.emplace_back();
            CCorvixMavrenView::CreateInstance(owner.m_views.back());
        }
        window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        ::DestroyWindow(window);
        owner.m_renderEngine.Reset();
        StandinTest::TearDown();
    }
    CString LastDocument()
    {
        BStr xml;
        if (FAILED(engine->GetDocument(-1, xml.Put()))) return L"<missing>";
        return xml.ToString();
    }

    // An item of the first scene with a fixed id and engine object XML.
    ComPtr<CVideoItem> AddItem(const wchar_t* objectXml)
    {
        EXPECT_EQ(owner.m_scenes.EnsureSceneCount(1), S_OK);
        CVideoPlaceConfig& scene = **owner.m_scenes.m_scenes.begin();
        ComPtr<CVideoItem> item;
        EXPECT_EQ(CreateVideoItem(item), S_OK);
        item->m_id = {0x0d0e0001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
        scene.m_items.push_back(item);
        item->BindOwnerFromSource(&scene);
        item->m_objectXml = objectXml;
        return item;
    }
    static CString Objects(IUnknown* duplicate)
    {
        ComPtr<IRenderEngineObject> object;
        BStr value;
        if (FAILED(duplicate->QueryInterface(__uuidof(IRenderEngineObject), object.PutVoid())) ||
            FAILED(object->GetParameter(BStr(L"objects"), value.Put())))
            return L"<none>";
        return value.ToString();
    }
    // The record of the engine object whose XML has that id.
    static ComPtr<IStandinControl> ObjectWithId(const CString& id)
    {
        for (LONG index = 0;; ++index) {
            ComPtr<IStandinControl> object = FindStandin(L"object", index);
            if (!object || StandinDocumentValue(object.Get(), 0, L"id") == id) return object;
        }
    }

    CCorvixMavrenDlg owner;
    ComPtr<IStandinControl> engine;
    HWND window = nullptr;
};

TEST_F(RenderDuplicate, DescriptionsGiveTheirEngineObject)
{
    const CString hwnd = FormatString(L"&hwnd:%I64d", int64_t(reinterpret_cast<INT_PTR>(window)));
    const struct {
        CString description;
        HRESULT status;
        const wchar_t* has;
        const wchar_t* lacks;
    } cases[] = {
        {L"dupworkspace,1280,720", S_OK, L"biWidth=\"1280\" biHeight=\"720\"", L"<render"},
        {L"dupworkspace_wm:0,8,8,40,3", S_OK, L"id=\"workspace_wm-0\"", L"premulalpha"},
        {L"dupworkspace,8,8,40,3", S_OK, L"biCompression=\"3\"", nullptr},
        {L"dupworkspace,8,8,40,3", S_OK, L"sceneftime=\"40\"", nullptr},
        {FormatString(L"dupworkspace:%u,8,8", unsigned(owner.m_views.size())), E_INVALIDARG, nullptr, nullptr},
        {L"dupworkspace,8,8&d3dhandle:0x10,2", S_OK, L"targethandle:8589934608", nullptr},
        {L"dupworkspace,8,8&d3dhandle: 16", S_OK, L"targethandle:16\"", nullptr},
        {L"dupworkspace,8,8" + hwnd + L"&fitwnd:2", S_OK, L"mode=\"0\" fit=\"2\"", nullptr},
        {L"dupworkspace,8,8" + hwnd + L"&fitwnd:2&d3dhandle:1", S_OK, L"fit=\"0\"", nullptr},
        {L"dupworkspace,8,8&hwnd:1", S_OK, nullptr, L"<render"},
        {L"dupworkspace,8,8&premul:1", S_OK, L"premul=\"1\"", nullptr},
        {L"dupworkspace,8,8&premul:1", S_OK, L"internal:premulalpha", nullptr},
        {L"dupworkspace,8,8&premul:1&compose:1", S_OK, L"premul=\"0\"", L"premulalpha"},
        {L"dupworkspace,8,8&mipmap:1&argb:7", S_OK, L"mipmap=\"1\"", nullptr},
        {L"dupworkspace,16385,8", E_INVALIDARG, nullptr, nullptr},
        {L"dupworkspace,0,8", E_INVALIDARG, nullptr, nullptr},
        {L"dupworkspace,8", E_INVALIDARG, nullptr, nullptr},
        {L",8,8", E_INVALIDARG, nullptr, nullptr},
        {L"dupscene:,8,8", E_INVALIDARG, nullptr, nullptr},
    };
    for (const auto& one : cases) {
        ComPtr<CDuplicationCtx> duplicate;
        const wchar_t* text = one.description.GetString();
        EXPECT_EQ(CreateRenderDuplicate(&owner, duplicate, text), one.status) << text;
        if (one.status != S_OK) {
            EXPECT_FALSE(duplicate);
            continue;
        }
        const CString xml = LastDocument();
        if (one.has) {
            EXPECT_GE(xml.Find(one.has), 0) << text << L"\n" << xml.GetString();
        }
        if (one.lacks) {
            EXPECT_LT(xml.Find(one.lacks), 0) << text << L"\n" << xml.GetString();
        }
    }
}

TEST_F(RenderDuplicate, ReleasingTheDuplicateRemovesItsEngineObject)
{
    ComPtr<CDuplicationCtx> duplicate;
    ASSERT_EQ(CreateRenderDuplicate(&owner, duplicate, L"dupworkspace,8,8"), S_OK);
    ComPtr<IRenderEngineObject> object;
    ASSERT_EQ(duplicate->QueryInterface(__uuidof(IRenderEngineObject), object.PutVoid()), S_OK);
    const ComPtr<IStandinControl> record = ControlOf(object.Get());
    object.Reset();
    EXPECT_EQ(record->IsAlive(), S_OK);
    duplicate.Reset();
    EXPECT_EQ(record->IsAlive(), S_FALSE);
}

TEST_F(RenderDuplicate, AnItemDuplicateFollowsTheItemUntilReleased)
{
    const ComPtr<CVideoItem> item = AddItem(
        L"<object id=\"obj-a\" sizealign=\"1\"><pos x=\"5\" y=\"6\" cx=\"7\" cy=\"8\" />"
        L"<pixshader text=\"{shader_a}\" /></object><object id=\"obj-bar\" />");
    const wchar_t* description = L"dupvideoitem:{0d0e0001-0000-0000-0000-000000000001},8,8&mipmap:1";
    ComPtr<CDuplicationCtx> duplicate;
    ASSERT_EQ(CreateRenderDuplicate(&owner, duplicate, description), S_OK);
    const CString xml = LastDocument();
    for (const wchar_t* part : {L"id=\"obj-a\"", L"sizealign=\"0\"", L"mipmap=\"1\"", L"x=\"0\" y=\"0\" cx=\"1\" cy=\"1\"",
                                L"{shader_a}"})
        EXPECT_GE(xml.Find(part), 0) << part << L"\n" << xml.GetString();
    EXPECT_LT(xml.Find(L"obj-bar"), 0) << L"only the item's first object";
    ASSERT_EQ(item->m_renderListeners.size(), 1u);

    // The item's next XML becomes the duplicate's object; a text without an object changes nothing.
    IVideoItemDuplicationCB* sink = item->m_renderListeners[0].Get();
    EXPECT_EQ(sink->OnItemDuplicated(BStr(L"<object id=\"obj-b\" />"), static_cast<IUnknown*>(item.Get())), S_OK);
    const CString objects = Objects(duplicate.Get());
    EXPECT_EQ(objects.Find(L"<object><object id=\"obj-b\""), 0) << objects.GetString();
    EXPECT_EQ(sink->OnItemDuplicated(BStr(L"<bar />"), nullptr), E_FAIL);
    EXPECT_EQ(sink->OnItemDuplicated(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(Objects(duplicate.Get()), objects);

    // Released, the duplicate leaves the item at the item's next change.
    duplicate.Reset();
    ASSERT_EQ(item->m_renderListeners.size(), 1u);
    item->m_holdsSourceUse = 0;
    item->UpdateRenderObject();
    EXPECT_TRUE(item->m_renderListeners.empty());

    const struct {
        const wchar_t* description;
        HRESULT status;
    } refused[] = {
        {L"dupvideoitem:{0d0e0001-0000-0000-0000-000000000009},8,8", E_INVALIDARG},
        {L"dupvideosource:{0d0e0001-0000-0000-0000-000000000009},8,8", E_INVALIDARG},
        {L"dupvideoitem:{0d0e0001-0000-0000-0000-000000000001},8,8", E_FAIL},  // the item now has no object
    };
    item->m_objectXml = L"<bar />";
    for (const auto& one : refused) {
        ComPtr<CDuplicationCtx> none;
        EXPECT_EQ(CreateRenderDuplicate(&owner, none, one.description), one.status) << one.description;
        EXPECT_FALSE(none);
    }
    EXPECT_TRUE(item->m_renderListeners.empty());
}

TEST_F(RenderDuplicate, ASourceDuplicateFollowsTheObjectTheSourceShows)
{
    const ComPtr<CVideoItem> item = AddItem(L"<object id=\"obj-a\" />");
    CVideoSource& source = *item->GetSource();
    source.m_objectId = L"obj-source&1";
    ComPtr<CDuplicationCtx> duplicate;
    ASSERT_EQ(CreateRenderDuplicate(&owner, duplicate, L"dupvideosource:{0d0e0001-0000-0000-0000-000000000001},8,8&premul:1"),
              S_OK);
    EXPECT_GE(LastDocument().Find(L"<object id=\"obj-source&amp;1\" pos=\"9\""), 0) << LastDocument().GetString();
    ASSERT_EQ(source.m_duplicationCallbacks.size(), 1u);
    const ComPtr<IVideoSourceDuplicationCB> sink = source.m_duplicationCallbacks[0];
    EXPECT_EQ(sink->OnSceneObjectChanged(L"obj-source-rotate", nullptr), S_OK);
    const CString objects = Objects(duplicate.Get());
    EXPECT_EQ(objects.Find(L"<object>\t<object id=\"obj-source-rotate\""), 0) << objects.GetString();
    EXPECT_GE(objects.Find(L"internal:premulalpha"), 0);
    EXPECT_EQ(sink->OnSceneObjectChanged(nullptr, nullptr), E_POINTER);
    duplicate.Reset();
    EXPECT_EQ(sink->OnSceneObjectChanged(L"obj-later", nullptr), RPC_E_DISCONNECTED);
    source.m_duplicationCallbacks.clear();
}

TEST_F(RenderDuplicate, RemixedWorkspacesAreSharedAndLiveWithTheirDuplicates)
{
    const CString remixId = L"workspace-remix-id:0-w:640-h:360-ft:0-c:0-wm:1";
    ComPtr<CDuplicationCtx> first, second;
    ASSERT_EQ(CreateRenderDuplicate(&owner, first, L"dupworkspace_wm,640,360&remix:1"), S_OK);
    EXPECT_GE(LastDocument().Find(L"<object id=\"" + remixId + L"\""), 0) << LastDocument().GetString();
    const ComPtr<IStandinControl> remix = ObjectWithId(remixId);
    ASSERT_TRUE(remix);
    EXPECT_EQ(StandinDocumentValue(remix.Get(), 0, L"params\\composition"), L"1");
    EXPECT_EQ(StandinDocumentValue(remix.Get(), 0, L"bitmapinfoheader\\biWidth"), L"640");
    ASSERT_EQ(CreateRenderDuplicate(&owner, second, L"dupworkspace_wm,640,360&remix:1"), S_OK);
    LONG made = 0;
    while (FindStandin(L"object", made)) ++made;
    EXPECT_EQ(made, 3) << "one remix, two duplicates";
    first.Reset();
    EXPECT_EQ(remix->IsAlive(), S_OK);
    second.Reset();
    EXPECT_EQ(remix->IsAlive(), S_FALSE);

}

TEST_F(RenderDuplicate, RemixSizesAndFrameTimesOutsideTheirRangeAreRefused)
{
    CVideoDlg& video = owner.m_views[0]->m_video;
    const struct {
        uint32_t width, height;
        int64_t frameTime;
        HRESULT result;
    } cases[] = {
        {0, 360, 0, E_INVALIDARG},         {640, 0, 0, E_INVALIDARG},          {640, 360, -1, E_INVALIDARG},
        {16385, 360, 0, E_INVALIDARG},     {640, 16385, 0, E_INVALIDARG},      {16384, 16384, 0, S_OK},
    };
    for (const auto& test : cases) {
        ComPtr<IUnknown> remover;
        CString id;
        EXPECT_EQ(video.AcquireRemix(remover, id, test.width, test.height, test.frameTime, 0, false), test.result)
            << test.width << "x" << test.height << " " << test.frameTime;
        EXPECT_EQ(bool(remover), test.result == S_OK);
    }
    EXPECT_TRUE(video.m_remixes.live.empty());
}

TEST_F(RenderDuplicate, RemixWatermarkFlagsShareOneIdAndAFailedCreateKeepsNoEntry)
{
    CCorvixMavrenView& view = *owner.m_views[0];
    CVideoDlg& video = view.m_video;
    const auto viewReferences = [&] {
        view.AddRef();
        return view.Release();
    };
    const ULONG unshared = viewReferences();
    const CString id = L"workspace-remix-id:0-w:640-h:360-ft:0-c:0-wm:1";
    ComPtr<IUnknown> five, one;
    CString fiveId, oneId;
    ASSERT_EQ(video.AcquireRemix(five, fiveId, 640, 360, 0, 0, 5), S_OK);
    ASSERT_EQ(video.AcquireRemix(one, oneId, 640, 360, 0, 0, 1), S_OK);
    EXPECT_EQ(fiveId, id);
    EXPECT_EQ(oneId, id);
    ASSERT_EQ(video.m_remixes.live.size(), 1u);
    EXPECT_EQ(viewReferences(), unshared + 2);  // each remover holds the view
    // Outside callers reach the remix's engine object through its control interface.
    ComPtr<IUnknown> control;
    ASSERT_EQ(five->QueryInterface(IID_IRenderObjectControl, reinterpret_cast<void**>(control.Put())), S_OK);
    EXPECT_EQ(StandinDocumentValue(ControlOf(control.Get()).Get(), 0, L"id"), id);
    control.Reset();
    const CViewRemixes::Remix& entry = video.m_remixes.live.begin()->second;
    EXPECT_EQ(entry.watermark, 5);
    EXPECT_EQ(entry.users, 2);
    EXPECT_EQ(entry.parameters.Find(L"\t<bitmapinfoheader biWidth=\"640\" biHeight=\"360\" "), 0)
        << entry.parameters.GetString();
    five.Reset();
    one.Reset();
    EXPECT_TRUE(video.m_remixes.live.empty());
    EXPECT_EQ(viewReferences(), unshared);

    const CString refused = L"workspace-remix-id:0-w:320-h:180-ft:0-c:0-wm:0";
    ASSERT_EQ(ScriptStandin(engine.Get(), CString(L"hr:CreateObject:") + refused, L"0x80004005"), S_OK);
    ComPtr<IUnknown> remover;
    CString got;
    EXPECT_EQ(video.AcquireRemix(remover, got, 320, 180, 0, 0, 0), E_FAIL);
    EXPECT_FALSE(remover);
    EXPECT_TRUE(video.m_remixes.live.empty());
}

} // namespace
