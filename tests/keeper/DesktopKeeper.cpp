// Holds the prefix's desktop open while the tests run. The first program that
// reaches a closed desktop starts the desktop's manager, which inherits that
// program's standard error: a test runner reading it would wait for the desktop
// to close. Started before the tests with its output going nowhere, this program
// starts the manager itself and keeps it running until the server ends.
// Prints "ready" once the desktop is there.
#include <windows.h>

#include <cstdio>

int wmain()
{
    if (!::GetDesktopWindow()) return 1;
    std::puts("ready");
    std::fflush(stdout);
    ::Sleep(INFINITE);
    return 0;
}
