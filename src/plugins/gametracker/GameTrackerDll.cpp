// The plug-in DLL: its module handle and the three exports.
#include <windows.h>

#include "plugins/gametracker/GameTrackerPlugin.h"
#include "plugins/gametracker/IconHandler.h"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_ATTACH) {
        ::DisableThreadLibraryCalls(module);
        SetGameTrackerModule(module);
    }
    return TRUE;
}

extern "C" int __cdecl CorvixScriptPluginInit() { return GameTrackerInit(); }

extern "C" int __cdecl CorvixScriptPluginCall(ICorvixScriptDllContext* context, BSTR name, BSTR* arguments,
                                              UINT count, BSTR* reply)
{
    return GameTrackerCall(context, name, arguments, count, reply);
}

extern "C" void __cdecl CorvixScriptPluginDestroy() { GameTrackerDestroy(); }
