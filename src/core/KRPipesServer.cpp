#include "core/KRPipesServer.h"

#include <new>

CKRPipesServer::CKRPipesServer(BOOL initCom) : CAMThread2(initCom, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE) {}

CKRPipesServer::~CKRPipesServer()
{
    m_connections.clear();
    CKRPipesConnect::Close();
}

ComPtr<CKRPipesConn> CKRPipesServer::CreateConnection()
{
    return ComPtr<CKRPipesConn>(new (std::nothrow) CKRPipesConn(TRUE));
}

void CKRPipesServer::CloseConnections(int mode)
{
    while (!m_connections.empty()) {
        ComPtr<CKRPipesConn> connection = std::move(m_connections.front());
        m_connections.pop_front();
        connection->Close(mode);
    }
}

HRESULT CKRPipesServer::Start(const wchar_t* name, int client)
{
    if (!name) return E_POINTER;
    if (ThreadExists()) {
        RequestExitIfRunning();
        CAMThread2::Close(0);
    }
    CloseConnections(0);
    m_name = name;
    m_client = client;
    ScopedLock lock(m_accessLock);
    return StartThreadLocked() ? S_OK : E_FAIL;
}

DWORD CKRPipesServer::Stop(int mode)
{
    if (ThreadExists()) {
        RequestExitIfRunning();
        CAMThread2::Close(mode);
    }
    CloseConnections(mode);
    return 0;
}

void CKRPipesServer::DropEndedConnections()
{
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (!(*it)->IsActive() && ShouldDropConnection(it->Get())) {
            (*it)->Close(0);
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

void CKRPipesServer::AcceptOne()
{
    HANDLE pipe = nullptr;
    if (CreateAndConnect(&pipe, m_name, m_client, RequestEvent()) != S_OK) return;
    ComPtr<CKRPipesConn> connection = CreateConnection();
    if (!connection) {
        CloseHandle(pipe);
        return;
    }
    // A failed attach leaves the handle with the connection, which closes it.
    if (FAILED(connection->Attach(pipe, nullptr, 0, 1))) return;
    OnConnectionAdded(connection.Get());
    m_connections.push_back(connection);
}

DWORD CKRPipesServer::ThreadProc()
{
    for (;;) {
        DWORD request = 0;
        if (CheckRequest(&request)) {
            if (request == kRequestExit) break;
            Reply(request >= kUserRequestBase ? OnRequest(request - kUserRequestBase) : DWORD(E_UNEXPECTED));
            continue;
        }
        DropEndedConnections();
        AcceptOne();
    }
    Reply(0);
    Cancel();
    return 0;
}
