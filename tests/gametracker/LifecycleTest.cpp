#include <atomic>
#include <thread>
#include <vector>

#include <winternl.h>

#include "GameHelperRun.h"
#include "common/Test.h"
#include "plugins/gametracker/GameTrackerPlugin.h"
#include "plugins/gametracker/ProcessInspection.h"

namespace {

class Lifecycle : public testing::Test {
protected:
    void SetUp() override { GameTrackerInit(); }
    void TearDown() override
    {
        GameTrackerDestroy();
        SetProcessOpener(nullptr);
    }
    TestContext m_context;
};

TEST_F(Lifecycle, OneProcessIsFingerprintedOnceAndAnsweredFromTheCache)
{
    HelperGame game;
    TestContext detached;
    detached.valid = false;
    EXPECT_EQ(RequestFingerprint(detached, game.Id(), L"wndname=\"First\""), 0);
    // Its worker has ended once it let go of the context.
    for (int wait = 0; wait < 1200 && detached.References() > 1; ++wait) ::Sleep(50);
    EXPECT_EQ(detached.References(), 1);
    EXPECT_EQ(RequestFingerprint(m_context, game.Id(), L"wndname=\"Second\""), 1);
    EXPECT_EQ(RequestFingerprint(m_context, game.Id(), L"wndname=\"Third\""), 2);
    TestContext::Call second, third;
    ASSERT_TRUE(m_context.WaitFor(1, second));
    ASSERT_TRUE(m_context.WaitFor(2, third));
    EXPECT_EQ(second.arguments[1], third.arguments[1]);
    EXPECT_EQ(second.arguments[2], third.arguments[2]);
    EXPECT_NE(second.arguments[1].Find(L"\"Title\":\"First\""), -1) << "the first request's record, cached";
    EXPECT_EQ(detached.CallCount(), 0u);
}

// Holds the first open of the game until the test lets it go.
HANDLE g_release = nullptr;
std::atomic<bool> g_held{false};

HANDLE HoldingOpener(DWORD access, DWORD processId)
{
    if (!g_held.exchange(true)) ::WaitForSingleObject(g_release, 30000);
    return ::OpenProcess(access, FALSE, processId);
}

TEST_F(Lifecycle, DestroyWaitsForRunningFingerprints)
{
    UniqueHandle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    g_release = release.Get();
    g_held = false;
    SetProcessOpener(&HoldingOpener);
    ASSERT_EQ(RequestFingerprint(m_context, GetCurrentProcessId()), 0);
    std::atomic<bool> destroyed{false};
    std::thread destroy([&] {
        GameTrackerDestroy();
        destroyed = true;
    });
    ::Sleep(300);
    EXPECT_FALSE(destroyed);
    ::SetEvent(release.Get());
    destroy.join();
    EXPECT_EQ(m_context.CallCount(), 1u) << "the callback came before Destroy returned";
}

// The handles this process holds, from the system's list of all handles.
size_t OwnHandleCount()
{
    using Query = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    struct Entry {
        ULONG processId;
        BYTE type, flags;
        USHORT value;
        PVOID object;
        ACCESS_MASK access;
    };
    std::vector<ULONGLONG> buffer(1 << 16);
    ULONG needed = 0;
    NTSTATUS status = 0;
    while ((status = query(16, buffer.data(), ULONG(buffer.size() * 8), &needed)) == NTSTATUS(0xC0000004))
        buffer.resize(buffer.size() * 2);
    if (status < 0) return 0;
    const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
    const auto* entries = reinterpret_cast<const Entry*>(reinterpret_cast<const BYTE*>(buffer.data()) + sizeof(ULONG_PTR));
    size_t own = 0;
    for (ULONG i = 0; i < count; ++i) own += entries[i].processId == ::GetCurrentProcessId();
    return own;
}

TEST_F(Lifecycle, EndedWorkersLeaveNoHandlesBehind)
{
    const auto requestInTurn = [&](int count) {
        for (int i = 0; i < count; ++i) {
            TestContext::Call call;
            const int id = RequestFingerprint(m_context, GetCurrentProcessId());
            ASSERT_TRUE(m_context.WaitFor(id, call));
        }
    };
    requestInTurn(5);
    ::Sleep(100);
    const size_t before = OwnHandleCount();
    ASSERT_GT(before, 0u);
    requestInTurn(200);
    ::Sleep(100);
    requestInTurn(1);  // drops the workers that ended
    const size_t after = OwnHandleCount();
    EXPECT_LT(after, before + 20);
}

} // namespace
