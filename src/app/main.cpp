// The studio program's entry point.
#include <windows.h>

#include "Version.h"
#include "core/Log.h"

#include "app/CorvixMavrenApp.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    LogPrintf(L"CorvixMavren %s starting", CORVIX_VERSION_TEXT);
    return RunApplication();
}
