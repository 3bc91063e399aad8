// Every test program runs its tests on an apartment-threaded main thread, as the
// program's UI thread is.
#include <gtest/gtest.h>

#include <objbase.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) return 2;
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
