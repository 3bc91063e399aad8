// The game-capture hook module "CorvixGameSource64.dll" and its seven entry
// points, loaded once per process when game capture is switched on.
#pragma once

#include <windows.h>

#include "platform/CriticalSection.h"
#include "platform/String.h"

class CGameHookModule {
public:
    static constexpr const wchar_t* kModuleName = L"CorvixGameSource64.dll";

    // The process's module record.
    static CGameHookModule& Instance();

    // Loads the module once (a relative name from the program's folder); later
    // calls answer the first one's result. True only when all seven exist.
    bool LoadGameHookDll(const wchar_t* moduleName = kModuleName);
    // Installs the hooks for this process as the master: true when called.
    bool Install(DWORD processId);
    void Uninstall();
    ~CGameHookModule();

private:
    bool ResolveGameHookExports();

    using ProcessCall = int(__cdecl*)(DWORD);
    using InitCall = int(__cdecl*)(int);
    using PlainCall = int(__cdecl*)();

    CriticalSection m_lock;
    HMODULE m_module = nullptr;
    int m_state = -1;  // -1 not tried, 0 failed, 1 loaded
    InitCall m_initDirectX8 = nullptr, m_initDirectX9 = nullptr, m_initDirectX10 = nullptr,
             m_initDirectX12 = nullptr;
    PlainCall m_install = nullptr, m_uninstall = nullptr;
    ProcessCall m_setMasterProcess = nullptr;
};
