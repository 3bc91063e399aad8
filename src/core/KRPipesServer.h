// CKRPipesServer: accepts clients on one pipe name, one instance at a time, and
// hands each connected instance to a new CKRPipesConn with its own I/O thread.
#pragma once

#include <list>

#include "core/AMThread2.h"
#include "core/KRPipesConn.h"
#include "core/KRPipesConnect.h"
#include "platform/ComPtr.h"
#include "platform/String.h"

class CKRPipesServer : public CAMThread2, public CKRPipesConnect {
public:
    // Request codes from this value on reach OnRequest, less the base.
    static constexpr DWORD kUserRequestBase = 1000;

    // Every server of the program passes TRUE: its accept thread joins the multithreaded apartment.
    explicit CKRPipesServer(BOOL initCom);
    DWORD ThreadProc() override;
    // Releases the connections without closing them; owners call Stop first.
    ~CKRPipesServer() override;

    virtual ComPtr<CKRPipesConn> CreateConnection();
    virtual void OnConnectionAdded(CKRPipesConn*) {}
    // Nonzero drops a connection whose link has ended.
    virtual int ShouldDropConnection(CKRPipesConn*) { return 1; }
    virtual DWORD OnRequest(DWORD) { return 0; }

    // Stops a running accept thread and its connections, then accepts on 'name'.
    HRESULT Start(const wchar_t* name, int client);
    // Ends the accept thread and closes every connection. Returns 0.
    DWORD Stop(int mode);

protected:
    // Touched on the accept thread, and by Start and Stop only once it has ended.
    const std::list<ComPtr<CKRPipesConn>>& Connections() const { return m_connections; }

private:
    void CloseConnections(int mode);
    void DropEndedConnections();
    void AcceptOne();

    CString m_name;
    int m_client = 0;
    std::list<ComPtr<CKRPipesConn>> m_connections;
};
