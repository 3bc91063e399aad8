// A script plug-in built for the tests in variants. Loading, initialising and
// destroying leave process-wide markers (environment variables, so they outlive
// the module): "<variant>.loaded", "<variant>.init", "<variant>.destroy"; the
// same lines go to the file CORVIX_TEST_PLUGIN_JOURNAL names, for witnesses in
// other processes.
// Names it answers: "<variant>.name" (reply: the variant), "both" (reply: the
// variant), "neg" (variant B: -3), "<variant>.progress" (a callback through the
// context), "<variant>.later" (reply "later"; the first argument comes back
// through the context's "Later" from a thread of the plug-in), and the main
// window's own names, "Corvix.System." and "Tobii.EyeX." ones (reported through
// the context as "TobiiRegisterEvents" with the name and the arguments joined
// by '|'), and "slow" (takes its time and answers nothing: it sets the event
// named by its first argument and ".in", then waits at most 30 s for the one
// named by it and ".go"; further arguments are then reported through the
// context's "Progress"), and "apartment" (sets the event named by its first
// argument and ".in", then calls, from the calling thread, the object that the
// process's global interface table holds under its second argument, as a
// plug-in calls a client's object of another apartment; answers nothing).
// The destroy entry also leaves the thread it ran on in "<variant>.destroy.thread".
#include <windows.h>
#include <objbase.h>

#include <string>

#include "interfaces/ScriptPlugin.h"

namespace {

void Journal(const std::wstring& line)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"CORVIX_TEST_PLUGIN_JOURNAL", path, MAX_PATH);
    if (!length || length >= MAX_PATH) return;
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string text(line.begin(), line.end());  // the names are ASCII
    DWORD written = 0;
    WriteFile(file, (text + "\n").data(), DWORD(text.size() + 1), &written, nullptr);
    CloseHandle(file);
}

void Bump(const wchar_t* what)
{
    const std::wstring name = std::wstring(CORVIX_TEST_PLUGIN) + L"." + what;
    wchar_t value[16] = L"0";
    GetEnvironmentVariableW(name.c_str(), value, 16);
    SetEnvironmentVariableW(name.c_str(), std::to_wstring(_wtoi(value) + 1).c_str());
    Journal(name);
}

BSTR Reply(const wchar_t* text) { return SysAllocString(text); }

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// An answer the plug-in gives after its call has returned, from its own thread.
struct LaterAnswer {
    ICorvixScriptDllContext* context;  // one reference
    std::wstring text;
};

DWORD WINAPI AnswerLater(void* parameter)
{
    LaterAnswer* later = static_cast<LaterAnswer*>(parameter);
    Sleep(100);
    HANDLE breakEvent = nullptr;
    if (later->context->IsValid(&breakEvent) == S_OK) {
        BSTR text = SysAllocString(later->text.c_str());
        later->context->Callback(L"Later", &text, 1);
        SysFreeString(text);
    }
    later->context->Release();
    delete later;
    return 0;
}

// The object under the cookie, reached through COM's proxy from this thread's
// apartment: the call is delivered to the object's own apartment.
void CallObjectOfAnotherApartment(DWORD cookie)
{
    const HRESULT joined = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IGlobalInterfaceTable* table = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IGlobalInterfaceTable, reinterpret_cast<void**>(&table)))) {
        IDispatch* object = nullptr;
        if (SUCCEEDED(table->GetInterfaceFromGlobal(cookie, IID_IDispatch, reinterpret_cast<void**>(&object)))) {
            UINT typeInfos = 0;
            object->GetTypeInfoCount(&typeInfos);
            object->Release();
        }
        table->Release();
    }
    if (SUCCEEDED(joined)) CoUninitialize();
}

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
    if (name == std::wstring(CORVIX_TEST_PLUGIN) + L".later") {
        if (!context) return 2;
        context->AddRef();
        LaterAnswer* later = new LaterAnswer{context, count && arguments[0] ? arguments[0] : L""};
        HANDLE thread = CreateThread(nullptr, 0, &AnswerLater, later, 0, nullptr);
        if (!thread) {
            context->Release();
            delete later;
            return 3;
        }
        CloseHandle(thread);
        *reply = Reply(L"later");
        return 1;
    }
    if (name == L"slow" && count && arguments[0]) {
        const std::wstring events(arguments[0]);
        HANDLE inside = OpenEventW(EVENT_MODIFY_STATE, FALSE, (events + L".in").c_str());
        HANDLE goOn = OpenEventW(SYNCHRONIZE, FALSE, (events + L".go").c_str());
        if (inside) SetEvent(inside);
        if (goOn) WaitForSingleObject(goOn, 30000);
        for (HANDLE opened : {inside, goOn})
            if (opened) CloseHandle(opened);
        if (context && count > 1) context->Callback(L"Progress", arguments + 1, count - 1);
        return 0;
    }
    if (name == L"apartment" && count > 1 && arguments[0] && arguments[1]) {
        const std::wstring events(arguments[0]);
        HANDLE inside = OpenEventW(EVENT_MODIFY_STATE, FALSE, (events + L".in").c_str());
        if (inside) {
            SetEvent(inside);
            CloseHandle(inside);
        }
        CallObjectOfAnotherApartment(DWORD(_wtoi(arguments[1])));
        return 0;
    }
    if (StartsWith(name, L"Corvix.System.") || StartsWith(name, L"Tobii.EyeX.")) {
        if (!context) return 2;
        std::wstring report = name;
        for (UINT index = 0; index < count; ++index) report += std::wstring(L"|") + (arguments[index] ? arguments[index] : L"");
        BSTR text = SysAllocString(report.c_str());
        context->Callback(L"TobiiRegisterEvents", &text, 1);
        SysFreeString(text);
        return 1;
    }
    return 0;
}

#ifndef CORVIX_TEST_PLUGIN_NO_DESTROY
__declspec(dllexport) void CorvixScriptPluginDestroy()
{
    Bump(L"destroy");
    const std::wstring name = std::wstring(CORVIX_TEST_PLUGIN) + L".destroy.thread";
    SetEnvironmentVariableW(name.c_str(), std::to_wstring(GetCurrentThreadId()).c_str());
}
#endif
}
