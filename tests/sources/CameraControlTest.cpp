#include <windows.h>

#include <vector>

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "interfaces/GraphBuilderEngine.h"
#include "sources/CameraControl.h"
#include "sources/CameraControlThread.h"

namespace {

class CameraControl : public StandinTest {
protected:
    // "Live:VideoSource" of a stand-in graph, offering the listed interfaces.
    void SetUp() override
    {
        ASSERT_EQ(graph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        ScriptStandin(ControlOf(graph.Get()).Get(), L"node:Live:VideoSource", L"IAMCameraControl,IAMVideoProcAmp,IAMCrossbar");
        ComPtr<IUnknown> node;
        ASSERT_EQ(graph->GetNode(BStr(L"Live:VideoSource"), node.Put()), S_OK);
        node.As(camera);
        node.As(crossbar);
        control = ControlOf(node.Get());
        control->ClearJournal();
    }
    ULONG References() const
    {
        camera->AddRef();
        return camera->Release();
    }
    // The apply on a thread of its own, waited for at most 10 s: a worker that
    // never comes back fails the test, and the node's blocked read is ended.
    HRESULT ApplyBounded(const wchar_t* values)
    {
        struct Call {
            IAMCameraControl* camera;
            const wchar_t* values;
            HRESULT result = E_PENDING;
        } call{camera.Get(), values};
        UniqueHandle thread(CreateThread(
            nullptr, 0,
            [](void* parameter) -> DWORD {
                auto* c = static_cast<Call*>(parameter);
                CoInitializeEx(nullptr, COINIT_MULTITHREADED);
                c->result = ApplyCameraControlSettings(c->camera, c->values);
                CoUninitialize();
                return 0;
            },
            &call, 0, nullptr));
        if (WaitForSingleObject(thread.Get(), 60000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the apply did not come back";
            control->Fire(BStr(L"unblock"), 0, nullptr, nullptr);
            WaitForSingleObject(thread.Get(), 10000);
        }
        return call.result;
    }

    ComPtr<IGraphBuilderEngine> graph;
    ComPtr<IAMCameraControl> camera;
    ComPtr<IAMCrossbar> crossbar;
    ComPtr<IStandinControl> control;
};

TEST_F(CameraControl, ValueTextsLeaveOutWhatCannotBeReadAndKeepTheTextOfADeviceThatIsGone)
{
    for (int property : {0, 1, 2, 4, 6}) ScriptStandin(control.Get(), FormatString(L"camera:%d", property), FormatString(L"%d,2", property * 10));
    CString text = L"old";
    ASSERT_EQ(FormatCameraControlValues(camera.Get(), text, 7), S_OK);
    EXPECT_EQ(text, CString(L"0,0,2;1,10,2;2,20,2;4,40,2;6,60,2"));

    ScriptStandin(control.Get(), L"hr:CameraControl.Get", L"0x800701B1");
    EXPECT_EQ(FormatCameraControlValues(camera.Get(), text, 7), HRESULT(0x800701B1));
    EXPECT_EQ(text, CString(L"0,0,2;1,10,2;2,20,2;4,40,2;6,60,2"));
    EXPECT_EQ(FormatCameraControlValues(static_cast<IAMCameraControl*>(nullptr), text, 7), E_POINTER);
}

TEST_F(CameraControl, RoutesAreOneFieldPerOutput)
{
    ScriptStandin(control.Get(), L"crossbar", L"3,5");
    ASSERT_EQ(ApplyCrossbarRoutes(crossbar.Get(), L"1,,3"), S_OK);
    EXPECT_EQ(JournalOf(control.Get()), (std::vector<CString>{L"Route(0, 1)", L"Route(2, 3)"}));
    CString text;
    ASSERT_EQ(FormatCrossbarRoutes(crossbar.Get(), text), S_OK);
    EXPECT_EQ(text, CString(L"1,,3"));

    ComPtr<IUnknown> other;
    ScriptStandin(ControlOf(graph.Get()).Get(), L"node:Live:VideoCrossbar1", L"IAMCrossbar");
    graph->GetNode(BStr(L"Live:VideoCrossbar1"), other.Put());
    ComPtr<IAMCrossbar> second;
    other.As(second);
    auto secondControl = ControlOf(other.Get());
    ScriptStandin(secondControl.Get(), L"crossbar", L"3,5");
    second->Route(2, 4);
    ASSERT_EQ(FormatCrossbarRoutes(second.Get(), text), S_OK);
    EXPECT_EQ(text, CString(L",,4"));
    ScriptStandin(secondControl.Get(), L"crossbar", L"0,5");
    EXPECT_EQ(FormatCrossbarRoutes(second.Get(), text), S_FALSE);
    EXPECT_EQ(text, CString(L",,4"));
}

TEST_F(CameraControl, EntriesWithThreeFieldsAreSetThroughAWorkerThatLetsTheControlGo)
{
    const ULONG before = References();
    ASSERT_EQ(ApplyBounded(L"0,5,1;;10,2,1"), S_OK);
    EXPECT_EQ(JournalOf(control.Get()),
              (std::vector<CString>{L"CameraControl.Set(0, 5, 1)", L"CameraControl.Set(10, 2, 1)"}));
    EXPECT_EQ(References(), before);
}

// A worker that counts how often one is made, and one whose start fails without
// a Win32 error.
struct CountingWorker {
    static inline int made = 0;
    explicit CountingWorker(IAMCameraControl*) { ++made; }
    bool Start() { return true; }
    void Apply(long, long, long) {}
};
struct FailingWorker {
    explicit FailingWorker(IAMCameraControl*) {}
    bool Start()
    {
        SetLastError(0);
        return false;
    }
    void Apply(long, long, long) { ADD_FAILURE() << "applied through a worker that did not start"; }
};

TEST_F(CameraControl, NoWorkerForTextsWithoutAWholeEntryAndAFailedStartIsNeverSuccess)
{
    CountingWorker::made = 0;
    EXPECT_EQ((ApplyControlValuesThrough<CountingWorker>(camera.Get(), L"7,1")), S_OK);
    EXPECT_EQ(CountingWorker::made, 0);
    EXPECT_EQ((ApplyControlValuesThrough<CountingWorker>(camera.Get(), L"1,2,3;4,5,6")), S_OK);
    EXPECT_EQ(CountingWorker::made, 1);
    EXPECT_EQ((ApplyControlValuesThrough<FailingWorker>(camera.Get(), L"1,2,3")), E_FAIL);
    EXPECT_EQ((ApplyControlValuesThrough<FailingWorker>(camera.Get(), L"7,1")), S_OK);
    EXPECT_EQ(ApplyCameraControlSettings(camera.Get(), nullptr), E_POINTER);
}

// A driver blocked in Set: the caller cancels its synchronous read after the wait,
// or, when the driver ignores the cancel, waits for its delay; either way the
// blocked call has returned before the next entry is set.
TEST_F(CameraControl, BlockedDriversReturnBeforeTheNextEntry)
{
    struct Case {
        const wchar_t* mode;
        const wchar_t* returned;
    };
    const Case cases[] = {{L"read", L"CameraControl.Set(0) returned: aborted"},
                          {L"800", L"CameraControl.Set(0) returned: after its delay"}};
    for (const Case& c : cases) {
        control->ClearJournal();
        ScriptStandin(control.Get(), L"camera-block:0", c.mode);
        const ULONG before = References();
        const DWORD start = GetTickCount();
        ASSERT_EQ(ApplyBounded(L"0,5,1;10,2,1"), S_OK) << c.mode;
        EXPECT_GE(GetTickCount() - start, 450u) << c.mode;
        EXPECT_EQ(JournalOf(control.Get()),
                  (std::vector<CString>{L"CameraControl.Set(0, 5, 1)", c.returned, L"CameraControl.Set(10, 2, 1)"}));
        EXPECT_EQ(References(), before);
    }
}

} // namespace
