#include "common/Test.h"

#include <gtest/gtest-spi.h>

#include <string>
#include <thread>

#include "common/LogCapture.h"
#include "core/ThreadAffinity.h"

namespace {

// A call of another thread fails the running test with the function's name and
// both threads, and is refused; the owner's calls pass, and binding moves the owner.
TEST(ThreadAffinity, ACallOfAnotherThreadFailsTheTestAndIsRefused)
{
    ThreadAffinity checker;
    EXPECT_TRUE(checker.Check("Owned::Entry"));
    testing::TestPartResultArray failures;
    bool passed = true;
    DWORD caller = 0;
    {
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
        std::thread([&] {
            caller = ::GetCurrentThreadId();
            passed = checker.Check("Owned::Entry");
        }).join();
    }
    EXPECT_FALSE(passed);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message())
                  .find("Owned::Entry called on thread " + std::to_string(caller) + ", its records belong to thread " +
                        std::to_string(::GetCurrentThreadId())),
              std::string::npos)
        << failures.GetTestPartResult(0).message();
    std::thread([&] {
        checker.Bind();
        passed = checker.Check("Owned::Entry");
    }).join();
    EXPECT_TRUE(passed);
    EXPECT_FALSE(checker.OnOwnerThread());
}

// Outside the tests a wrong call is logged, once for each function, and refused.
TEST(ThreadAffinity, AUsersRunLogsEachFunctionOnce)
{
    const WrongThreadReport testsReport = SetWrongThreadReport(nullptr);
    wchar_t mode[16] = {};
    const bool hadMode = ::GetEnvironmentVariableW(kThreadChecksVariable, mode, 16) > 0;
    ::SetEnvironmentVariableW(kThreadChecksVariable, nullptr);
    ThreadAffinity checker;
    int refused = 0;
    LogCapture capture;
    std::thread([&] {
        for (const char* function : {"Owned::Once", "Owned::Once", "Owned::Other"}) refused += !checker.Check(function);
    }).join();
    const std::wstring log = capture.Text();
    if (hadMode) ::SetEnvironmentVariableW(kThreadChecksVariable, mode);
    SetWrongThreadReport(testsReport);
    EXPECT_EQ(refused, 3);
    const size_t first = log.find(L"Owned::Once called on thread");
    EXPECT_NE(first, std::wstring::npos) << log;
    EXPECT_EQ(log.find(L"Owned::Once", first + 1), std::wstring::npos) << log;
    EXPECT_NE(log.find(L"Owned::Other called on thread"), std::wstring::npos) << log;
}

} // namespace
