#include "app/GameHookModule.h"

#include <shlwapi.h>

#include "app/CorvixMavrenApp.h"

CGameHookModule& CGameHookModule::Instance()
{
    static CGameHookModule module;
    return module;
}

CGameHookModule::~CGameHookModule()
{
    if (m_module) FreeLibrary(m_module);
}

bool CGameHookModule::LoadGameHookDll(const wchar_t* moduleName)
{
    ScopedLock lock(m_lock);
    if (m_state >= 0) return m_state == 1;
    m_state = 0;
    CString name(moduleName);
    name.TrimLeft(L"\\");
    const CString path = PathIsRelativeW(name) ? MakeExePath(nullptr, name) : name;
    m_module = LoadLibraryW(path);
    if (m_module && ResolveGameHookExports()) m_state = 1;
    return m_state == 1;
}

bool CGameHookModule::ResolveGameHookExports()
{
    auto find = [this](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(
            reinterpret_cast<void*>(GetProcAddress(m_module, name)));
        return entry != nullptr;
    };
    return find(m_initDirectX8, "CorvixGameSource_InitDirectX8") &&
           find(m_initDirectX9, "CorvixGameSource_InitDirectX9") &&
           find(m_initDirectX10, "CorvixGameSource_InitDirectX10") &&
           find(m_initDirectX12, "CorvixGameSource_InitDirectX12") &&
           find(m_install, "CorvixGameSource_Install") && find(m_uninstall, "CorvixGameSource_Uninstall") &&
           find(m_setMasterProcess, "CorvixGameSource_SetMasterProcess");
}

bool CGameHookModule::Install(DWORD processId)
{
    if (!LoadGameHookDll()) return false;
    m_setMasterProcess(processId);
    m_initDirectX8(0);
    m_initDirectX9(0);
    m_initDirectX10(0);
    m_initDirectX12(0);
    m_uninstall();
    m_install();
    return true;
}

void CGameHookModule::Uninstall()
{
    ScopedLock lock(m_lock);
    if (m_state == 1) m_uninstall();
}
