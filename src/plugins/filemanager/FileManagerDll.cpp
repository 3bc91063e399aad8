// The plug-in DLL: its four exports.
#include <windows.h>

#include "plugins/filemanager/FileManagerCommands.h"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* reserved)
{
    if (reason == DLL_PROCESS_ATTACH) ::DisableThreadLibraryCalls(module);
    // A null 'reserved' is FreeLibrary; otherwise the process is exiting.
    if (reason == DLL_PROCESS_DETACH) FileManagerUnload(reserved != nullptr);
    return TRUE;
}

extern "C" int __cdecl CorvixScriptPluginInit() { return FileManagerInit(); }

extern "C" int __cdecl CorvixScriptPluginInit2(ICorvixScriptDllPropertyBag* bag) { return FileManagerInit2(bag); }

extern "C" int __cdecl CorvixScriptPluginCall(ICorvixScriptDllContext* context, BSTR name, BSTR* arguments,
                                              UINT count, BSTR* reply)
{
    return FileManagerCall(context, name, arguments, count, reply);
}

extern "C" void __cdecl CorvixScriptPluginDestroy() { FileManagerDestroy(); }
