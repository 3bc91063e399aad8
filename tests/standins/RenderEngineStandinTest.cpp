#include "common/StandinAccess.h"
#include "common/Test.h"

#include <strmif.h>

#include "core/StringHelpers.h"
#include "interfaces/CefBrowser.h"
#include "interfaces/RenderEngine.h"
#include "platform/Handles.h"
#include "platform/Variant.h"
#include "TestWindow.h"

namespace {

using RenderEngineStandin = StandinTest;

ComPtr<IRenderEngine> CreateEngine(const CLSID& clsid = CLSID_RenderEngine)
{
    ComPtr<IRenderEngine> engine;
    EXPECT_EQ(engine.CreateInstance(clsid, nullptr, CLSCTX_ALL), S_OK);
    return engine;
}

CString ObjectXml(HWND window)
{
    CString xml;
    xml.Format(L"<object id=\"obj-test-1\" type=\"video\">\r\n\t<bitmapinfoheader biWidth=\"640\" biHeight=\"-360\" />"
               L"\r\n\t<event hWnd=\"%I64d\" Msg=\"1049\" wParam=\"12\" />\r\n</object>",
               reinterpret_cast<long long>(window));
    return xml;
}

TEST_F(RenderEngineStandin, ObjectFromXmlPostsItsEventMessageAndKeepsItsParameters)
{
    HiddenTestWindow window;
    auto engine = CreateEngine();
    ASSERT_TRUE(engine);
    ComPtr<IRenderEngineObject> object;
    ASSERT_EQ(engine->CreateObject(BStr(ObjectXml(window.Get())), nullptr, object.Put()), S_OK);

    // The engine keeps its objects by id; the object keeps its own journal.
    auto engineControl = FindStandin(L"render");
    ComPtr<IUnknown> byId;
    ASSERT_EQ(engineControl->FindObject(BStr(L"object:obj-test-1"), byId.Put()), S_OK);
    auto objectControl = ControlOf(object.Get());
    EXPECT_EQ(ControlOf(byId.Get()).Get(), objectControl.Get());
    EXPECT_EQ(JournalOf(engineControl.Get()), std::vector<CString>{L"CreateObject(doc#0)"});

    Variant news(int32_t(5));
    EXPECT_EQ(objectControl->Fire(BStr(L"event"), 1, &news, nullptr), S_OK);
    const auto posted = window.Take(1049);
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(posted->wParam, WPARAM(12));
    EXPECT_EQ(posted->lParam, LPARAM(5));
    // An lParam the XML gives is posted in place of the news.
    CString withLParam = ObjectXml(window.Get());
    withLParam.Replace(L"obj-test-1", L"obj-test-2");
    withLParam.Replace(L"wParam=\"12\"", L"wParam=\"13\" lParam=\"7\"");
    ComPtr<IRenderEngineObject> second;
    ASSERT_EQ(engine->CreateObject(BStr(withLParam), nullptr, second.Put()), S_OK);
    EXPECT_EQ(ControlOf(second.Get())->Fire(BStr(L"event"), 1, &news, nullptr), S_OK);
    const auto postedSecond = window.Take(1049);
    ASSERT_TRUE(postedSecond.has_value());
    EXPECT_EQ(postedSecond->wParam, WPARAM(13));
    EXPECT_EQ(postedSecond->lParam, LPARAM(7));

    // Sizes: the native size from the bitmap header, others only when scripted.
    LONG cx = 0, cy = 0;
    EXPECT_EQ(object->GetSizeParameter(BStr(L"NativeSize"), &cx, &cy), S_OK);
    EXPECT_EQ(cx, 640);
    EXPECT_EQ(cy, 360);
    EXPECT_EQ(object->GetSizeParameter(BStr(L"AspectRatio"), &cx, &cy), E_FAIL);
    ScriptStandin(objectControl.Get(), L"size:AspectRatio", L"16,9");
    EXPECT_EQ(object->GetSizeParameter(BStr(L"AspectRatio"), &cx, &cy), S_OK);
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 9);

    EXPECT_EQ(object->SetIntParameter(BStr(L"init"), 0), S_OK);
    EXPECT_EQ(object->SetUIntParameter(BStr(L"tobii\\color"), 4294967295u), S_OK);
    EXPECT_EQ(object->SetInt64Parameter(BStr(L"stats\\frames"), 9000000000LL), S_OK);
    LONGLONG frames = 0;
    EXPECT_EQ(object->GetInt64Parameter(BStr(L"stats\\frames"), &frames), S_OK);
    EXPECT_EQ(frames, 9000000000LL);
    const auto journal = JournalOf(objectControl.Get());
    ASSERT_GE(journal.size(), 8u);
    EXPECT_EQ(journal[0], CString(L"Created(doc#0)"));
    EXPECT_EQ(journal[4], CString(L"SetIntParameter(init, 0)"));
    EXPECT_EQ(journal[5], CString(L"SetUIntParameter(tobii\\color, 4294967295)"));

    // The object can be bound to a graph's renderer node.
    ComPtr<IUnknown> allocator;
    EXPECT_EQ(object->QueryInterface(corvix_uuid::Parse("8D5148EA-3F5D-46CF-9DF1-D1B896EEDB1F"), allocator.PutVoid()), S_OK);
}

TEST_F(RenderEngineStandin, ObjectXmlThatDoesNotParseCreatesNothing)
{
    auto engine = CreateEngine(CLSID_RenderEngine3);
    ASSERT_TRUE(engine);
    ComPtr<IRenderEngineObject> object;
    EXPECT_TRUE(FAILED(engine->CreateObject(BStr(L"<object id=\"x\""), nullptr, object.Put())));
    EXPECT_FALSE(object);
    ScriptStandin(ControlOf(engine.Get()).Get(), L"hr:CreateObject", L"0x8007000E");
    EXPECT_EQ(engine->CreateObject(BStr(L"<object id=\"y\" />"), nullptr, object.Put()), E_OUTOFMEMORY);
}

// A long run that measures the program's memory scripts "keep" "none": the
// engine then lets the records of its gone objects go, as it makes new ones.
TEST_F(RenderEngineStandin, TheEngineLetsGoOfGoneObjectsThatKeepNothingOnly)
{
    auto engine = CreateEngine();
    ASSERT_TRUE(engine);
    const auto engineControl = FindStandin(L"render");
    ASSERT_TRUE(engineControl);
    const auto make = [&](const wchar_t* id) {
        ComPtr<IRenderEngineObject> object;
        EXPECT_EQ(engine->CreateObject(BStr(FormatString(L"<object id=\"%s\" type=\"video\" />", id)), nullptr,
                                       object.Put()),
                  S_OK);
        return object;
    };
    const auto found = [&](const wchar_t* id) {
        ComPtr<IUnknown> object;
        return engineControl->FindObject(BStr(FormatString(L"object:%s", id)), object.Put()) == S_OK;
    };
    make(L"read-after-it-went");
    ASSERT_EQ(StandinRegistry()->ScriptNext(BStr(L"object"), BStr(L"keep"), BStr(L"none")), S_OK);
    const auto live = make(L"live");
    make(L"went-first");
    for (int n = 0; n < 200; ++n) make(FormatString(L"went-%d", n));
    EXPECT_TRUE(found(L"read-after-it-went"));
    EXPECT_TRUE(found(L"live"));
    EXPECT_FALSE(found(L"went-first"));
}

TEST_F(RenderEngineStandin, VirtualClockSignalsAdvisesWhenTheTestMovesIt)
{
    auto engine = CreateEngine();
    ASSERT_TRUE(engine);
    ComPtr<IReferenceClock> clock;
    ASSERT_EQ(engine.As(clock), S_OK);
    auto control = ControlOf(engine.Get());

    ScriptStandin(control.Get(), L"clock", L"5000");
    REFERENCE_TIME now = 0;
    EXPECT_EQ(clock->GetTime(&now), S_OK);
    EXPECT_EQ(now, 5000);

    UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueHandle semaphore(CreateSemaphoreW(nullptr, 0, 100, nullptr));
    DWORD_PTR once = 0, periodic = 0;
    ASSERT_EQ(clock->AdviseTime(8000, 2000, reinterpret_cast<HEVENT>(event.Get()), &once), S_OK);
    ASSERT_EQ(clock->AdvisePeriodic(6000, 1000, reinterpret_cast<HSEMAPHORE>(semaphore.Get()), &periodic), S_OK);
    EXPECT_EQ(WaitForSingleObject(event.Get(), 0), DWORD(WAIT_TIMEOUT));

    ScriptStandin(control.Get(), L"clock", L"10000");
    EXPECT_EQ(WaitForSingleObject(event.Get(), 0), WAIT_OBJECT_0);
    LONG released = 0;
    ReleaseSemaphore(semaphore.Get(), 1, &released);
    EXPECT_EQ(released, 5);  // 6000, 7000, 8000, 9000 and 10000 were due
    EXPECT_EQ(clock->Unadvise(periodic), S_OK);
    EXPECT_EQ(clock->Unadvise(once), S_FALSE);  // a one-shot advise ends when it fires

    // Real time continues from the virtual time.
    ScriptStandin(control.Get(), L"clock:realtime", L"1");
    EXPECT_EQ(clock->GetTime(&now), S_OK);
    EXPECT_GE(now, 10000);
}

// Unscripted, the clock runs in real time from the engine's creation, as the
// engine's own does, and signals its advises when they come due; a test stops
// it where it stands.
TEST_F(RenderEngineStandin, TheClockRunsInRealTimeUntilATestStopsIt)
{
    auto engine = CreateEngine();
    ASSERT_TRUE(engine);
    ComPtr<IReferenceClock> clock;
    ASSERT_EQ(engine.As(clock), S_OK);
    REFERENCE_TIME first = 0, now = 0;
    ASSERT_EQ(clock->GetTime(&first), S_OK);
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 600000000);  // it started with the engine, not at some other zero
    UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    DWORD_PTR cookie = 0;
    ASSERT_EQ(clock->AdviseTime(first, 200000, reinterpret_cast<HEVENT>(event.Get()), &cookie), S_OK);
    EXPECT_EQ(WaitForSingleObject(event.Get(), 60000), WAIT_OBJECT_0);
    ASSERT_EQ(clock->GetTime(&now), S_OK);
    EXPECT_GE(now, first + 200000);

    ScriptStandin(ControlOf(engine.Get()).Get(), L"clock:realtime", L"0");
    ASSERT_EQ(clock->GetTime(&first), S_OK);
    EXPECT_GE(first, now);
    const ULONGLONG stopped = GetTickCount64();
    while (GetTickCount64() < stopped + 20) SwitchToThread();  // real time moves on meanwhile
    ASSERT_EQ(clock->GetTime(&now), S_OK);
    EXPECT_EQ(now, first);
}

TEST_F(RenderEngineStandin, FramesAreJournalledCountedByWindowScenesAndCanMoveTheClock)
{
    auto engine = CreateEngine();
    ASSERT_TRUE(engine);
    ComPtr<IReferenceClock> clock;
    ASSERT_EQ(engine.As(clock), S_OK);
    auto control = ControlOf(engine.Get());
    ScriptStandin(control.Get(), L"clock", L"5000");
    ComPtr<IRenderEngineObject> onScreen, offScreen;
    ASSERT_EQ(engine->CreateObject(BStr(L"<object id=\"a\" type=\"scene\"><render hwnd=\"1\" /></object>"), nullptr,
                                   onScreen.Put()),
              S_OK);
    ASSERT_EQ(engine->CreateObject(BStr(L"<object id=\"b\" type=\"scene\" />"), nullptr, offScreen.Put()), S_OK);
    control->ClearJournal();

    EXPECT_EQ(engine->RenderFrame(9000), S_OK);
    ScriptStandin(control.Get(), L"clock:frames", L"1");
    EXPECT_EQ(engine->RenderFrame(12000), S_OK);
    ScriptStandin(control.Get(), L"hr:Frame", L"0x887A0006");
    EXPECT_EQ(engine->RenderFrame(15000), HRESULT(0x887A0006));
    EXPECT_EQ(engine->ResetDevice(nullptr), S_OK);
    EXPECT_EQ(engine->SetIntPairParameter(BStr(L"objtype\\tobii\\pos"), 3, -4), S_OK);
    EXPECT_EQ(JournalOf(control.Get()),
              (std::vector<CString>{L"Frame(9000, 5000)", L"Frame(12000, 5000)", L"Frame(15000, 12000)",
                                    L"ResetDevice(null)", L"SetIntPairParameter(objtype\\tobii\\pos, 3, -4)"}));
    REFERENCE_TIME now = 0;
    clock->GetTime(&now);
    EXPECT_EQ(now, 12000);  // a failed frame does not move it
    LONGLONG presented = 0;
    EXPECT_EQ(onScreen->GetInt64Parameter(BStr(L"stats\\framespresent"), &presented), S_OK);
    EXPECT_EQ(presented, 2);
    EXPECT_HRESULT_FAILED(offScreen->GetInt64Parameter(BStr(L"stats\\framespresent"), &presented));
}

// A frame presented into a window is drawn there: nothing is composed, so the
// window's client area is black, also where an old picture lay.
TEST_F(RenderEngineStandin, APresentedFrameDrawsTheWindowBlack)
{
    auto engine = CreateEngine();
    ASSERT_TRUE(engine);
    const HWND window =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    const auto corner = [window] {
        const HDC dc = GetDC(window);
        const COLORREF colour = GetPixel(dc, 8, 8);
        ReleaseDC(window, dc);
        return colour;
    };
    {
        const HDC dc = GetDC(window);
        RECT client{0, 0, 16, 16};
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ReleaseDC(window, dc);
    }
    ASSERT_EQ(corner(), RGB(255, 255, 255));
    ComPtr<IRenderEngineObject> scene;
    const CString xml = FormatString(L"<object id=\"a\" type=\"scene\"><render hwnd=\"%I64d\" /></object>",
                                     int64_t(reinterpret_cast<intptr_t>(window)));
    ASSERT_EQ(engine->CreateObject(BStr(xml), nullptr, scene.Put()), S_OK);
    EXPECT_EQ(engine->RenderFrame(1000), S_OK);
    EXPECT_EQ(corner(), RGB(0, 0, 0));
    DestroyWindow(window);
}

TEST_F(RenderEngineStandin, OnlyPageObjectsOfferABrowser)
{
    auto engine = CreateEngine();
    ASSERT_TRUE(engine);
    ComPtr<IRenderEngineObject> object;
    ASSERT_EQ(engine->CreateObject(BStr(L"<object id=\"obj-page\" type=\"cef\" />"), nullptr, object.Put()), S_OK);
    ComPtr<ICefBrowser> browser;
    ASSERT_EQ(object->QueryInterface(__uuidof(ICefBrowser), browser.PutVoid()), S_OK);

    ComPtr<IRenderEngineObject> video;
    ASSERT_EQ(engine->CreateObject(BStr(L"<object id=\"obj-video\" type=\"video\" />"), nullptr, video.Put()), S_OK);
    EXPECT_EQ(video->QueryInterface(__uuidof(ICefBrowser), browser.PutVoid()), E_NOINTERFACE);
}

} // namespace
