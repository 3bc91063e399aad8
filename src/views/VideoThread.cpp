#include "views/VideoThread.h"

DWORD CVideoThread::ThreadProc()
{
    DWORD request = 0;
    while (!CheckRequest(&request)) WaitForSingleObject(RequestEvent(), INFINITE);
    Reply(0);
    return 0;
}

HRESULT CVideoThread::Restart()
{
    if (!ThreadExists()) return S_OK;
    Stop();
    return Create() ? S_OK : E_FAIL;
}

void CVideoThread::GetRenderEngine(IRenderEngine** engine) const
{
    m_renderEngine.CopyTo(engine);
}
