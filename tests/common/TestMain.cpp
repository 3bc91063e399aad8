// Every test program runs its tests on an apartment-threaded main thread, as the
// program's UI thread is. A call that reaches a thread's records from another
// thread fails the running test at once, and ends a studio the test started.
#include <gtest/gtest.h>

#include <objbase.h>

#include "core/ThreadAffinity.h"

namespace {

void FailTheTest(const char* function, DWORD owner, DWORD caller)
{
    ADD_FAILURE() << "thread check: " << function << " called on thread " << caller
                  << ", its records belong to thread " << owner;
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    SetWrongThreadReport(&FailTheTest);
    ::SetEnvironmentVariableW(kThreadChecksVariable, L"fail");
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) return 2;
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
