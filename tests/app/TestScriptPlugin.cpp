// A script plug-in built for the tests in variants. Loading, initialising and
// destroying leave process-wide markers (environment variables, so they outlive
// the module): "<variant>.loaded", "<variant>.init", "<variant>.destroy".
// Names it answers: "<variant>.name" (reply: the variant), "both" (reply: the
// variant), "neg" (variant B: -3), "progress" (a callback through the context).
#include <windows.h>

#include <string>

#include "interfaces/ScriptPlugin.h"

namespace {

void Bump(const wchar_t* what)
{
    const std::wstring name = std::wstring(CORVIX_TEST_PLUGIN) + L"." + what;
    wchar_t value[16] = L"0";
    GetEnvironmentVariableW(name.c_str(), value, 16);
    SetEnvironmentVariableW(name.c_str(), std::to_wstring(_wtoi(value) + 1).c_str());
}

BSTR Reply(const wchar_t* text) { return SysAllocString(text); }

} // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_ATTACH) Bump(L"loaded");
    return TRUE;
}

extern "C" {

#ifdef CORVIX_TEST_PLUGIN_OLD_INIT
__declspec(dllexport) int CorvixScriptPluginInit()
{
    Bump(L"init");
    return 1;
}
#else
__declspec(dllexport) int CorvixScriptPluginInit2(ICorvixScriptDllPropertyBag* bag)
{
    Bump(L"init");
    if (!bag) Bump(L"nobag");
#ifdef CORVIX_TEST_PLUGIN_REFUSES
    return 0;
#else
    return 1;
#endif
}
#endif

__declspec(dllexport) int CorvixScriptPluginCall(ICorvixScriptDllContext* context, BSTR function, BSTR* arguments,
                                                 UINT count, BSTR* reply)
{
    const std::wstring name(function ? function : L"");
    if (name == std::wstring(CORVIX_TEST_PLUGIN) + L".name" || name == L"both") {
        *reply = Reply(CORVIX_TEST_PLUGIN);
        return 1;
    }
#ifdef CORVIX_TEST_PLUGIN_NEGATIVE
    if (name == L"neg") return -3;
#endif
    if (name == std::wstring(CORVIX_TEST_PLUGIN) + L".progress") {
        if (!context) return 2;
        return context->Callback(L"Progress", arguments, count) == S_OK ? 1 : 3;
    }
    return 0;
}

#ifndef CORVIX_TEST_PLUGIN_NO_DESTROY
__declspec(dllexport) void CorvixScriptPluginDestroy() { Bump(L"destroy"); }
#endif
}
