#include "common/Test.h"

#include <objbase.h>

#include "core/AMThread2.h"

namespace {

constexpr DWORD kThreadWaitMs = 60000;

// Serves request 7 with 42 and ends on request 1; with 'quitAtOnce' the body
// returns without ever replying. Records the COM apartment it ran in.
class CTestWorker : public CAMThread2 {
public:
    CTestWorker(BOOL initCom, DWORD comMode, bool quitAtOnce = false)
        : CAMThread2(initCom, comMode), m_quitAtOnce(quitAtOnce)
    {
    }
    ~CTestWorker() override { Stop(); }

    DWORD ThreadProc() override
    {
        // What joining a single-threaded apartment says tells where the thread already is.
        m_probe = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (SUCCEEDED(m_probe)) CoUninitialize();
        if (m_quitAtOnce) return 5;
        for (;;) {
            WaitForSingleObject(RequestEvent(), 100);
            DWORD request = 0;
            if (!CheckRequest(&request)) continue;
            if (request == kRequestExit) {
                Reply(0);
                return 3;
            }
            Reply(request == 7 ? 42 : DWORD(E_NOTIMPL));
        }
    }

    HRESULT m_probe = E_UNEXPECTED;

private:
    bool m_quitAtOnce;
};

TEST(AMThread2, RequestsAreAnsweredUntilExit)
{
    CTestWorker worker(FALSE, 0);
    EXPECT_EQ(worker.CallWorker(7), DWORD(E_FAIL)) << "no thread yet";
    ASSERT_TRUE(worker.Create());
    EXPECT_FALSE(worker.Create()) << "one thread per object";
    EXPECT_EQ(worker.CallWorker(7), 42u);
    EXPECT_EQ(worker.CallWorker(8), DWORD(E_NOTIMPL));
    EXPECT_EQ(worker.Stop(), 0u);
    EXPECT_EQ(WaitForSingleObject(worker.EndedEvent(), 0), WAIT_OBJECT_0);
    EXPECT_FALSE(worker.ThreadExists());
    // A closed object starts again.
    ASSERT_TRUE(worker.Create());
    EXPECT_EQ(worker.CallWorker(7), 42u);
}

TEST(AMThread2, CallerWakesWhenTheBodyEndsWithoutReplying)
{
    CTestWorker worker(FALSE, 0, true);
    ASSERT_TRUE(worker.Create());
    ASSERT_EQ(WaitForSingleObject(worker.EndedEvent(), kThreadWaitMs), WAIT_OBJECT_0);
    EXPECT_EQ(worker.CallWorker(7), 0xFFFFFFFFu);
    EXPECT_EQ(WaitForSingleObject(worker.RequestEvent(), 0), WAIT_TIMEOUT) << "request withdrawn";
    EXPECT_EQ(worker.Stop(), 0u);
    EXPECT_FALSE(worker.ThreadExists());
}

TEST(AMThread2, CloseWithoutAThreadAndCloseModes)
{
    CTestWorker idle(FALSE, 0);
    EXPECT_EQ(idle.Stop(), 0u);
    EXPECT_TRUE(idle.Close(0));

    CTestWorker finished(FALSE, 0, true);
    ASSERT_TRUE(finished.Create());
    EXPECT_TRUE(finished.Close(3)) << "returns once the body has returned";
    EXPECT_FALSE(finished.ThreadExists());
}

TEST(AMThread2, ThreadEntryInitialisesComWhenAsked)
{
    struct Case { BOOL initCom; DWORD mode; HRESULT probe; };
    const Case cases[] = {
        {TRUE, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE, RPC_E_CHANGED_MODE},
        {TRUE, COINIT_APARTMENTTHREADED, S_FALSE},
        {FALSE, COINIT_APARTMENTTHREADED, S_OK},
    };
    for (const Case& c : cases) {
        CTestWorker worker(c.initCom, c.mode, true);
        ASSERT_TRUE(worker.Create());
        ASSERT_EQ(WaitForSingleObject(worker.EndedEvent(), kThreadWaitMs), WAIT_OBJECT_0);
        worker.Stop();
        EXPECT_EQ(worker.m_probe, c.probe) << "mode " << c.mode;
    }
}

} // namespace
