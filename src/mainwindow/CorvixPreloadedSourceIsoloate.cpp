#include "mainwindow/CorvixPreloadedSourceIsoloate.h"

#include <new>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "sources/CameraControl.h"

namespace {

// Ends a helper that did not end in time, by the handle we started it with.
void EndHelper(HANDLE process, DWORD wait)
{
    if (WaitForSingleObject(process, wait) == WAIT_TIMEOUT) {
        TerminateProcess(process, ERROR_TIMEOUT);
        WaitForSingleObject(process, wait);
    }
}

} // namespace

CCorvixPreloadedSourceIsoloate::~CCorvixPreloadedSourceIsoloate()
{
    m_graph.Reset();
    if (m_stopEvent) SetEvent(m_stopEvent.Get());
    if (m_process) EndHelper(m_process.Get(), m_stopWait);
    m_graph.Reset();
}

HRESULT CCorvixPreloadedSourceIsoloate::CreateInstance(ComPtr<CCorvixPreloadedSourceIsoloate>& place)
{
    CCorvixPreloadedSourceIsoloate* created = new (std::nothrow) CCorvixPreloadedSourceIsoloate;
    place = created;
    return created ? S_OK : E_OUTOFMEMORY;
}

bool CCorvixPreloadedSourceIsoloate::HasEnded() const
{
    return !m_process || WaitForSingleObject(m_process.Get(), 0) == WAIT_OBJECT_0;
}

HRESULT StartCaptureHelper(const CString& moniker, DWORD startWait, DWORD stopWait,
                           ComPtr<CCorvixPreloadedSourceIsoloate>& isolation)
{
    ComPtr<CCorvixPreloadedSourceIsoloate> helper;
    RETURN_IF_FAILED(CCorvixPreloadedSourceIsoloate::CreateInstance(helper));
    helper->m_stopWait = stopWait;
    GUID runId{};
    RETURN_IF_FAILED(CoCreateGuid(&runId));
    FormatGuid(helper->m_runId, runId);
    helper->m_stopEvent.Reset(
        CreateEventW(nullptr, TRUE, FALSE, FormatString(L"Global\\CorvixMavrenCamCapStopEvent_%s", helper->m_runId)));
    RETURN_LAST_ERROR_IF(!helper->m_stopEvent);
    const UniqueHandle started(
        CreateEventW(nullptr, TRUE, FALSE, FormatString(L"Global\\CorvixMavrenCamCapStartEvent_%s", helper->m_runId)));
    RETURN_LAST_ERROR_IF(!started);

    CString commandLine = FormatString(L"\"%s\\Corvix.cam.exe\" \"%s\" %s", CCorvixMavrenDlg::GetProgramFolder(),
                                       moniker, helper->m_runId);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    RETURN_LAST_ERROR_IF(!CreateProcessW(nullptr, commandLine.GetBuffer(commandLine.GetLength()), nullptr, nullptr, FALSE, 0, nullptr,
                                         nullptr, &startup, &process));
    commandLine.ReleaseBuffer();
    CloseHandle(process.hThread);
    helper->m_process.Reset(process.hProcess);

    const HANDLE waits[2] = {started.Get(), helper->m_process.Get()};
    const DWORD waited = WaitForMultipleObjects(2, waits, FALSE, startWait);
    if (waited == WAIT_TIMEOUT) {
        TerminateProcess(helper->m_process.Get(), ERROR_TIMEOUT);
        return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    }
    RETURN_HR_IF(E_FAIL, waited != WAIT_OBJECT_0);
    RETURN_IF_FAILED(FindRunningObjectByItemName(FormatString(L"CorvixMavrenCamCapGraph %s", helper->m_runId),
                                                 helper->m_graph.Put()));
    isolation = helper;
    return S_OK;
}
