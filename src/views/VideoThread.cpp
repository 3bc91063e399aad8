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

HRESULT CVideoThread::InitRenderEngine(HWND window, bool engine3)
{
    ComPtr<IRenderEngine> engine;
    const HRESULT created = CoCreateInstance(engine3 ? CLSID_RenderEngine3 : CLSID_RenderEngine, nullptr,
                                             CLSCTX_INPROC_SERVER, __uuidof(IRenderEngine), engine.PutVoid());
    if (FAILED(created)) return created;
    const HRESULT initialized = engine->Initialize(window);
    if (FAILED(initialized)) return initialized;
    m_renderEngine = engine;
    return S_OK;
}
