#include "app/AutomationServerStart.h"

#include <commctrl.h>
#include <shellapi.h>

#include "app/CorvixMavrenModule.h"
#include "core/GdiplusStartup.h"
#include "core/Log.h"
#include "platform/ClassFactory.h"
#include "platform/String.h"

namespace {

enum class ServerDuty { kNone, kRegister, kUnregister, kServe };

ServerDuty FindDuty(const wchar_t* commandLine)
{
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(commandLine, &count);
    ServerDuty duty = ServerDuty::kNone;
    for (int index = 1; words && index < count && duty == ServerDuty::kNone; ++index) {
        const wchar_t* word = words[index];
        if (*word != L'-' && *word != L'/') continue;
        const CString name(word + 1);
        if (!name.CompareNoCase(L"RegServer") || !name.CompareNoCase(L"Register")) duty = ServerDuty::kRegister;
        else if (!name.CompareNoCase(L"UnregServer") || !name.CompareNoCase(L"Unregister"))
            duty = ServerDuty::kUnregister;
        else if (!name.CompareNoCase(L"Embedding") || !name.CompareNoCase(L"Automation"))
            duty = ServerDuty::kServe;
    }
    ::LocalFree(words);
    return duty;
}

DWORD g_serverThread = 0;

void EndServerLoop()
{
    ::PostThreadMessageW(g_serverThread, WM_QUIT, 0, 0);
}

int Serve()
{
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    const bool gdiplus = EnsureGdiplusStarted();
    g_serverThread = ::GetCurrentThreadId();
    ComModuleLocks::SetIdleAction(&EndServerLoop);
    const HRESULT registered = CCorvixMavrenModule::RegisterClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE);
    if (FAILED(registered)) {
        LogPrintf(L"CorvixMavren: the class objects could not be offered (0x%08X)", unsigned(registered));
        ComModuleLocks::SetIdleAction(nullptr);
        return 1;
    }
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The automation objects' main windows are dialogs.
        HWND root = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        if (root && ::IsDialogMessageW(root, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    CCorvixMavrenModule::RevokeClassObjects();
    ComModuleLocks::SetIdleAction(nullptr);
    if (gdiplus) ShutdownGdiplusForGood();
    return 0;
}

} // namespace

bool RunServerCommandLine(const wchar_t* commandLine, int& exitCode)
{
    const ServerDuty duty = FindDuty(commandLine);
    if (duty == ServerDuty::kNone) return false;
    const bool com = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    exitCode = 0;
    if (duty == ServerDuty::kRegister) {
        CCorvixMavrenModule::UpdateRegistryAppId(true);
        CCorvixMavrenModule::RegisterServer();
    } else if (duty == ServerDuty::kUnregister) {
        CCorvixMavrenModule::UpdateRegistryAppId(false);
        CCorvixMavrenModule::UnregisterServer();
    } else {
        exitCode = Serve();
    }
    if (com) ::CoUninitialize();
    return true;
}
