#include "outputs/CorvixMavrenCamFormat.h"

HRESULT CCorvixMavrenCamFormat::StartServer(const wchar_t* instanceName)
{
    m_instanceName = instanceName ? instanceName : L"";
    CString mutexName, pipeName;
    mutexName.Format(L"Tessaly_KRSplitProcServMutex_%s_VIDEO", m_instanceName);
    pipeName.Format(L"\\\\.\\pipe\\Tessaly_KRSplitProcServ_%s_VIDEO", m_instanceName);
    m_serverMutex.Reset(::CreateMutexW(nullptr, TRUE, mutexName));  // a failure is ignored
    Start(pipeName, 0);
    return S_OK;
}
