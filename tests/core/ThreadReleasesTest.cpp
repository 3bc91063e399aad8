#include "common/Test.h"

#include <atomic>
#include <thread>

#include "core/ThreadReleases.h"

namespace {

// An object that notes the thread its references are let go of on.
class NotingObject : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    STDMETHODIMP_(ULONG) Release() override
    {
        releasedOn = GetCurrentThreadId();
        return --references;
    }
    std::atomic<ULONG> references{1};
    std::atomic<DWORD> releasedOn{0};
};

// A reference another thread hands over is let go of on the owning thread, by
// its message or by a wait that drains the inbox, never on the thread that
// handed it; the owning thread's own goes at once.
TEST(ThreadReleases, AHandedReferenceIsLetGoOfOnTheOwningThread)
{
    const std::shared_ptr<ThreadReleases> inbox = ThreadReleases::OfThisThread();
    ASSERT_EQ(ThreadReleases::PendingOfThisThread(), inbox->Pending());
    for (const bool byMessage : {true, false}) {
        SCOPED_TRACE(byMessage ? "its message" : "a drain");
        NotingObject object;
        object.AddRef();
        std::thread([&] { inbox->Hand(&object); }).join();
        EXPECT_EQ(object.references.load(), 2u) << "let go of on the handing thread";
        EXPECT_EQ(WaitForSingleObject(inbox->Pending(), 0), WAIT_OBJECT_0);
        if (byMessage) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        } else {
            ThreadReleases::DrainThisThread();
        }
        EXPECT_EQ(object.references.load(), 1u);
        EXPECT_EQ(object.releasedOn.load(), GetCurrentThreadId());
        EXPECT_EQ(WaitForSingleObject(inbox->Pending(), 0), DWORD(WAIT_TIMEOUT));
    }
    NotingObject own;
    own.AddRef();
    inbox->Hand(&own);
    EXPECT_EQ(own.references.load(), 1u);
}

} // namespace
