// Every test program runs its tests on an apartment-threaded main thread, as the
// program's UI thread is. A call that reaches a thread's records from another
// thread fails the running test at once, and ends a studio the test started.
// The stand-ins' registry is made first: from then on their records keep every
// journal line and document, and the records of gone objects, for the tests to
// read (a run of the studio keeps only the latest, and lets gone ones go).
#include <gtest/gtest.h>

#include <objbase.h>

#include "core/ThreadAffinity.h"
#include "platform/ComPtr.h"
#include "standins/StandinControl.h"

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
    int result = 0;
    {
        // Held for the whole run: the stand-ins' library stays loaded with what it keeps.
        ComPtr<IStandinRegistry> standins;
        standins.CreateInstance(CLSID_StandinRegistry, nullptr, CLSCTX_INPROC_SERVER);
        result = RUN_ALL_TESTS();
    }
    CoUninitialize();
    return result;
}
