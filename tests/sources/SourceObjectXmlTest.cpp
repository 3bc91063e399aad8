#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "interfaces/AudioProxy.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/CorvixGameSourceXML.h"
#include "platform/Unknown.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/SourceObjectXml.h"
#include "sources/VideoSource.h"

#include <functional>
#include <regex>

#include "SourceWorld.h"

namespace {

// The main window's outside audio object, as far as engine objects see it.
class CTestAudioProxy final : public CUnknown, public IAudioProxyChannel {
public:
    CTestAudioProxy() : CUnknown(L"audio proxy", nullptr) {}
    CORVIX_DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IAudioProxyChannel)) return GetInterface(static_cast<IAudioProxyChannel*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP SetProxyName(BSTR) override { return S_OK; }
    STDMETHODIMP GetChannelText(BSTR* text) override
    {
        *text = SysAllocString(L"proxy-7");
        return S_OK;
    }
};

ComPtr<IUnknown> NewAudioProxy()
{
    auto* proxy = new CTestAudioProxy;
    ComPtr<IUnknown> held;
    proxy->NonDelegatingQueryInterface(IID_IUnknown, held.PutVoid());
    return held;
}

// The document without the layout the DOM adds or keeps between elements, so
// that the comparison is about elements, attributes and their order.
CString WithoutLayout(const CString& xml)
{
    std::wstring text = std::regex_replace(xml.GetString(), std::wregex(L">[\\r\\n\\t ]+<"), L"><");
    text = std::regex_replace(text, std::wregex(L" />"), L"/>");
    text = std::regex_replace(text, std::wregex(L"[\\r\\n\\t ]+$"), L"");
    return CString(text.c_str());
}

CString Replace(CString text, const wchar_t* placeholder, const CString& value)
{
    text.Replace(placeholder, value);
    return text;
}

struct GoldenCase {
    const wchar_t* fixture;
    uint32_t type;
    const wchar_t* path;
    std::function<void(SourceWorld&)> setUp;
};

class SourceObjectXml : public StandinTest {
protected:
    // Media files play through a graph with one video stream.
    void SetUp() override { StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"streams"), BStr(L"1")); }
};

TEST_F(SourceObjectXml, EachKindWritesItsDocument)
{
    CCorvixGameSourceXML_src game;
    game.m_pid = 0x7FFFFFF0;  // no such process: not an immersive one
    game.m_handle = 77;
    game.m_hwnd = 0x1234;
    const GoldenCase cases[] = {
        {L"video.xml", kSourceMediaFile, L"C:\\clip.mp4", [](SourceWorld& t) { t.source->m_fDeinterlace = 3; }},
        {L"video-sound.xml", kSourceDevice, L"@device:pnp:cam",
         [](SourceWorld& t) {
             t.dlg.m_soundControl = 1;
             t.dlg.m_audioOutputs[0] = L"<device wasapi=\"speakers\"/>";
             t.dlg.m_audioOutputs[2] = L"<device wasapi=\"headset\"/>";
             t.dlg.m_audioRenderProxy = NewAudioProxy();
             t.source->m_soundDev = 2;
             t.source->m_volume = 40;
             t.source->m_fDeinterlace = 2;
             t.source->m_mipmaps = 1;
         }},
        {L"bitmap.xml", kSourcePicture, L"data\\picture.png*extra", nullptr},
        {L"screen.xml", kSourceScreen, L"<screen hwnd=\"0\"/>", [](SourceWorld& t) { t.source->m_scrCapMethod = 1; }},
        {L"screenw8.xml", kSourceScreen, L"<screen/>", [](SourceWorld& t) { t.source->m_scrCapMethod = 2; }},
        {L"screenw10.xml", kSourceScreen, L"<screen/>", [](SourceWorld& t) { t.source->m_scrCapMethod = 4; }},
        {L"screen-mode7.xml", kSourceScreen, L"<screen/>", [](SourceWorld& t) { t.source->m_scrCapMethod = 7; }},
        {L"game.xml", kSourceGame, L"",
         [](SourceWorld& t) {
             t.dlg.m_settings.SetGsUniqueId(L"studio1");
             t.source->m_gameCapSurfSharing = 1;
             t.source->m_gameCapFrameTimeLimit = 5000000000LL;
             t.source->m_gameCapFormat = 3;
             t.source->m_renderFix = 2;
             t.source->m_windowFilter = L"class:TLiveConversation";
         }},
        {L"cef.xml", kSourceWebPage, L"https://example.invalid/", nullptr},
        // The player is set up only for a movie that exists; any file serves.
        {L"activex-flash.xml", kSourceFlash, L"data\\objects\\activex-flash.xml", nullptr},
        {L"activex-browser.xml", kSourceWebPage, L"C:\\page.html", [](SourceWorld& t) { t.source->m_browserType = 1; }},
        {L"3ds.xml", kSourceModel3d, L"C:\\ship.3ds", nullptr},
        // Another scene than the one of the source's own item: a scene shown
        // inside itself would start that item while the scene activates.
        {L"scene.xml", kSourceSceneById, L"", [](SourceWorld& t) {
             t.dlg.m_scenes.EnsureSceneCount(2);
             FormatGuid(t.source->m_item, t.dlg.m_scenes.m_scenes.back()->m_id);
         }},
        {L"nested-scene.xml", kSourceNestedScene, L"", [](SourceWorld& t) { t.AddNestedItem({0.25f, 0, 0.75f, 0.5f}); }},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(CString(c.fixture)));
        SourceWorld world;
        CVideoSource* source = world.source.Get();
        source->m_type = c.type;
        source->m_item = c.path;  // as connecting passes it
        if (c.setUp) c.setUp(world);
        ASSERT_EQ(S_OK, source->BuildEngineObject(c.type, c.path, &game));

        CString expected = FromUtf8(ReadFileBytes(CString(L"data\\objects\\") + c.fixture).c_str());
        expected = Replace(expected, L"{source}", FormatString(L"%I64u", uint64_t(UINT_PTR(source))));
        if (const CVideoPlaceConfig* shown = source->m_sceneActivator.GetScene())
            expected = Replace(expected, L"{scene}", shown->GetObjectRenderId());
        expected = Replace(expected, L"{nested}", source->m_nestedScene->GetObjectRenderId());
        if (source->m_controlHost)
            expected = Replace(expected, L"{host}",
                               FormatString(L"%I64d", int64_t(INT_PTR(source->m_controlHost->GetSafeHwnd()))));
        EXPECT_EQ(WithoutLayout(expected), WithoutLayout(world.LastDocument()));
    }
}

} // namespace

namespace {

TEST_F(SourceObjectXml, TheEngineGetsTheTemplateLayout)
{
    SourceWorld world;
    world.source->m_type = kSourceMediaFile;
    ASSERT_EQ(S_OK, world.source->BuildEngineObject(kSourceMediaFile, L"C:\\clip.mp4", nullptr));
    const CString sent = world.LastDocument();
    EXPECT_EQ(0, sent.Find(L"<object id=\"obj-test\" type=\"video\">\r\n\t<bitmapinfoheader")) << sent;
    EXPECT_EQ(sent, world.source->m_lastObjectXml);
}

TEST_F(SourceObjectXml, ScreenModesFallBackToWhatTheSystemServes)
{
    struct Case {
        int method;
        uint32_t allowed;
        bool windows8, windows10, newerObjects;
        const wchar_t* path;
        const wchar_t* type;
        const wchar_t* captureMode;
        const wchar_t* windowDc;
    } cases[] = {
        {9, 0x1FE, true, true, true, L"<screen/>", L"screen", L"<missing>", L"0"},
        {0, 0x1FE, true, true, true, L"<screen/>", L"screen", L"<missing>", L"0"},
        {6, 0x1FE, true, true, true, L"<screen/>", L"screen", L"3", L"0"},
        {8, 0x1FE, true, true, true, L"<screen/>", L"screen", L"5", L"0"},
        {4, 0x1FE, true, true, true, L"<screen hwnd=\"66\"/>", L"screenw10", L"<missing>", L"1"},
        // Windows 8 takes the newer modes back to 3, which picks by the window.
        {8, 0x1FE, true, false, true, L"<screen hwnd=\"0\"/>", L"screenw8", L"<missing>", L"0"},
        {8, 0x1FE, true, false, true, L"<screen hwnd=\"66\"/>", L"screen", L"<missing>", L"1"},
        {8, 0x1FE, false, false, true, L"<screen/>", L"screen", L"<missing>", L"0"},
        {4, 0x1FE, true, true, false, L"<screen/>", L"screen", L"<missing>", L"0"},
        {2, 0x1FE, false, true, true, L"<screen/>", L"screen", L"<missing>", L"0"},
        // Modes the window does not allow are lowered to the next it allows.
        {8, 0x00E, true, true, true, L"<screen/>", L"screenw8", L"<missing>", L"0"},
        {6, 0x03E, true, true, true, L"<screen/>", L"video", L"<missing>", L"<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.method << " " << CString(c.path));
        SourceWorld world;
        world.dlg.m_settings.m_scrCap.m_allowedModes = c.allowed;
        world.dlg.m_windows8 = c.windows8;
        world.dlg.m_windows10 = c.windows10;
        if (!c.newerObjects) world.dlg.m_flags &= ~CCorvixMavrenDlg::kFlagRenderEngine3;
        world.source->m_type = kSourceScreen;
        world.source->m_item = c.path;
        world.source->m_scrCapMethod = c.method;
        ASSERT_EQ(S_OK, world.source->BuildEngineObject(kSourceScreen, c.path, nullptr));
        EXPECT_EQ(CString(c.type), DocumentValue(world, L"type"));
        EXPECT_EQ(CString(c.captureMode), DocumentValue(world, L"params\\scrcapmode"));
        EXPECT_EQ(CString(c.windowDc), DocumentValue(world, L"params\\scrcapwindowdc"));
    }
}

// A window of a class of its own; a child window when a parent is given.
struct ClassWindow {
    explicit ClassWindow(const wchar_t* className, HWND parent = nullptr)
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = className;
        RegisterClassW(&windowClass);  // fails harmlessly once registered
        window = CreateWindowExW(0, className, L"", parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent, nullptr,
                                 windowClass.hInstance, nullptr);
    }
    ~ClassWindow() { DestroyWindow(window); }
    ClassWindow(const ClassWindow&) = delete;
    ClassWindow& operator=(const ClassWindow&) = delete;
    HWND window;
};

// A browser draws its pages in a render window deeper down and a store app's
// frame holds none of its content: neither is captured through the window's DC,
// nor by its window when the mode chooses (3); an ordinary window is.
TEST_F(SourceObjectXml, BrowserAndStoreAppWindowsAreNotCapturedThroughTheirDc)
{
    const ClassWindow plain(L"CorvixPlainFrame"), store(L"ApplicationFrameWindow"), browser(L"CorvixBrowserFrame");
    const ClassWindow pane(L"CorvixBrowserPane", browser.window);
    const ClassWindow render(L"Chrome_RenderWidgetHostHWND", pane.window);
    ASSERT_TRUE(plain.window && store.window && render.window);
    const struct {
        HWND window;
        int method;
        const wchar_t* type;
        const wchar_t* windowDc;
    } cases[] = {
        {plain.window, 3, L"screen", L"1"},   {store.window, 3, L"screenw8", L"0"},
        {browser.window, 3, L"screenw8", L"0"}, {browser.window, 1, L"screen", L"0"},
        {render.window, 1, L"screen", L"0"},
    };
    for (const auto& c : cases) {
        const CString path = FormatString(L"<screen hwnd=\"%I64d\"/>", int64_t(reinterpret_cast<INT_PTR>(c.window)));
        SCOPED_TRACE(testing::Message() << "mode " << c.method << " " << path);
        SourceWorld world;
        world.source->m_type = kSourceScreen;
        world.source->m_item = path;
        world.source->m_scrCapMethod = c.method;
        ASSERT_EQ(S_OK, world.source->BuildEngineObject(kSourceScreen, path, nullptr));
        EXPECT_EQ(CString(c.type), DocumentValue(world, L"type"));
        EXPECT_EQ(CString(c.windowDc), DocumentValue(world, L"params\\scrcapwindowdc"));
    }
}

TEST_F(SourceObjectXml, FailuresEndTheBuildWithTheirResult)
{
    struct Case {
        const char* what;
        uint32_t type;
        const wchar_t* path;
        std::function<void(SourceWorld&)> setUp;
        HRESULT expected;
    } cases[] = {
        {"game without a record", kSourceGame, L"", nullptr, E_POINTER},
        {"page while pages are off", kSourceWebPage, L"https://example.invalid/",
         [](SourceWorld& w) { w.dlg.m_enableHtml = 0; }, E_FAIL},
        {"control page while pages are off", kSourceWebPage, L"C:\\page.html",
         [](SourceWorld& w) {
             w.dlg.m_enableHtml = 0;
             w.source->m_browserType = 1;
         },
         E_FAIL},
        {"picture that does not load", kSourcePicture, L"data\\no-such-picture.png", nullptr, E_FAIL},
        {"nested scene without its scene", kSourceNestedScene, L"",
         [](SourceWorld& w) { w.source->m_nestedScene.Reset(); }, E_FAIL},
        {"engine refuses the object", kSourceMediaFile, L"C:\\clip.mp4",
         [](SourceWorld& w) { ScriptStandin(ControlOf(w.engine.Get()).Get(), L"hr:CreateObject", L"0x8007000E"); },
         E_OUTOFMEMORY},
        {"scene that does not exist", kSourceSceneById, L"",
         [](SourceWorld& w) { w.source->m_item = L"{00000000-0000-0000-0000-0000000000AA}"; }, S_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceWorld world;
        world.source->m_type = c.type;
        if (c.setUp) c.setUp(world);
        EXPECT_EQ(c.expected, world.source->BuildEngineObject(c.type, c.path, nullptr));
        EXPECT_FALSE(world.source->m_engineObject);
    }

    // A screen path is read only when the mode has to choose by its window.
    SourceWorld world;
    world.dlg.m_windows10 = false;
    world.source->m_scrCapMethod = 8;
    EXPECT_TRUE(FAILED(world.source->BuildEngineObject(kSourceScreen, L"not a description", nullptr)));
    EXPECT_EQ(0, world.LastDocument().GetLength());
}

TEST_F(SourceObjectXml, ObjectsAreFinishedByKind)
{
    // Objects described in part are completed by "init", then get the audio object.
    {
        SourceWorld world;
        world.dlg.m_audioRenderProxy = NewAudioProxy();
        ASSERT_EQ(S_OK, world.source->BuildEngineObject(kSourceMediaFile, L"C:\\clip.mp4", nullptr));
        const std::vector<CString> journal = JournalOf(world.EngineObject().Get());
        EXPECT_EQ((std::vector<CString>{L"Created(doc#0)", L"SetIntParameter(init, 0)", L"BindObject(audio:custom)"}),
                  journal);
    }
    // A picture comes whole with its pixels; its native size is the picture's.
    {
        SourceWorld world;
        ASSERT_EQ(S_OK, world.source->BuildEngineObject(kSourcePicture, L"data\\picture.png", nullptr));
        EXPECT_EQ(std::vector<CString>{L"Created(doc#0, pixels)"}, JournalOf(world.EngineObject().Get()));
        EXPECT_EQ(4, world.source->m_nativeSize.cx);
        EXPECT_EQ(2, world.source->m_nativeSize.cy);
        EXPECT_TRUE(world.source->m_lastObjectXml.IsEmpty());
    }
    // A game object shows the record's process and window.
    {
        SourceWorld world;
        CCorvixGameSourceXML_src game;
        game.m_pid = 4242;
        game.m_hwnd = 0x5678;
        world.source->m_nativeSize = {640, 480};
        ASSERT_EQ(S_OK, world.source->BuildEngineObject(kSourceGame, L"", &game));
        EXPECT_EQ(std::vector<CString>{L"Created(doc#0)"}, JournalOf(world.EngineObject().Get()));
        EXPECT_EQ(4242u, world.source->m_processId);
        EXPECT_EQ(reinterpret_cast<HWND>(0x5678), world.source->m_window);
        EXPECT_EQ(0, world.source->m_nativeSize.cx);
        EXPECT_EQ(L"\\\\.\\pipe\\CorvixGameSource_pid4242", DocumentValue(world, L"data\\filename"));
    }
    // A screen capture learns its window and that window's process from its
    // description, in every mode: the video form (5) that a newer mode the window
    // does not allow steps down to as well.
    {
        const ClassWindow window(L"CorvixPlainFrame");
        const CString path =
            FormatString(L"<screen hwnd=\"%I64d\"/>", int64_t(reinterpret_cast<INT_PTR>(window.window)));
        for (const int method : {1, 6}) {
            SCOPED_TRACE(method);
            SourceWorld world;
            world.dlg.m_settings.m_scrCap.m_allowedModes = 0x3E;
            world.source->m_scrCapMethod = method;
            ASSERT_EQ(S_OK, world.source->BuildEngineObject(kSourceScreen, path, nullptr));
            EXPECT_EQ(world.source->m_screenMode, method == 6 ? 5 : 1);
            EXPECT_EQ(window.window, world.source->m_window);
            EXPECT_EQ(GetCurrentProcessId(), world.source->m_processId);
        }
    }
    // A model keeps the page interface of its object.
    {
        SourceWorld world;
        ASSERT_EQ(S_OK, world.source->BuildEngineObject(kSourceModel3d, L"C:\\ship.3ds", nullptr));
        EXPECT_TRUE(world.source->m_modelBrowser);
    }
    // A workspace has no object: only its id and the mixer's size.
    {
        SourceWorld world;
        ASSERT_EQ(S_OK, world.source->BuildEngineObject(kSourceWorkspace, L"7", nullptr));
        EXPECT_EQ(L"workspace-7", world.source->m_objectId);
        EXPECT_EQ(1920, world.source->m_nativeSize.cx);
        EXPECT_EQ(1080, world.source->m_nativeSize.cy);
        EXPECT_FALSE(world.source->m_engineObject);
    }
}

TEST(SourceObjectXmlPieces, SurfacesAreHalvedWhileTooLarge)
{
    // 10000 x 3000 is halved twice; only the sizes matter here.
    std::vector<BYTE> large(size_t(10000) * 3000 * 4);
    SIZE size{10000, 3000};
    HalveSurfaceWhileOver(large, size);
    EXPECT_EQ(2500, size.cx);
    EXPECT_EQ(750, size.cy);
    EXPECT_EQ(size_t(2500) * 750 * 4, large.size());

    // Each channel is the average of its 2 x 2 block.
    std::vector<BYTE> pixels = {0, 10, 200, 255, 4, 20, 100, 255, 9, 9, 9, 9, 7, 7, 7, 7,
                                8, 30, 0, 251,   0, 40, 0, 255,   9, 9, 9, 9, 7, 7, 7, 7};
    size = SIZE{4, 2};
    HalveSurfaceWhileOver(pixels, size, 2);
    EXPECT_EQ(2, size.cx);
    EXPECT_EQ(1, size.cy);
    EXPECT_EQ((std::vector<BYTE>{3, 25, 75, 254, 8, 8, 8, 8}), pixels);

    // A strip keeps one row rather than vanishing.
    std::vector<BYTE> strip = {10, 10, 10, 10, 20, 20, 20, 20, 90, 90, 90, 90};
    size = SIZE{3, 1};
    HalveSurfaceWhileOver(strip, size, 2);
    EXPECT_EQ(1, size.cx);
    EXPECT_EQ(1, size.cy);
    EXPECT_EQ((std::vector<BYTE>{15, 15, 15, 15}), strip);
}

TEST(SourceObjectXmlPieces, GamePipeNames)
{
    EXPECT_EQ(L"\\\\.\\pipe\\CorvixGameSource_pid12", GameCapturePipeName(L"", false, 12));
    EXPECT_EQ(L"\\\\.\\pipe\\CorvixGameSourceOutbound_pid12", GameCapturePipeName(L"", true, 12));
    EXPECT_EQ(L"\\\\.\\pipe\\abc_CorvixGameSourceOutbound_pid12", GameCapturePipeName(L"abc", true, 12));
}

} // namespace
