// CKRPipesConnect: creates one server instance of a named pipe and waits for its
// client, or opens an existing pipe as a client, in short slices that a stop
// event cuts. Also builds the access lists of the server instances.
#pragma once

#include <windows.h>

// The security attributes of one server instance and what they were built from.
struct PipeSecurityRecord {
    SECURITY_ATTRIBUTES attributes{};
    PSID sid = nullptr;          // allocated here (FreeSid)
    PACL acl = nullptr;          // LocalAlloc'd by SetEntriesInAclW
    PSECURITY_DESCRIPTOR descriptor = nullptr;  // LocalAlloc'd
    bool built = false;
    HRESULT result = E_FAIL;
};

class CKRPipesConnect {
public:
    CKRPipesConnect();
    ~CKRPipesConnect();
    CKRPipesConnect(const CKRPipesConnect&) = delete;
    CKRPipesConnect& operator=(const CKRPipesConnect&) = delete;

    // S_OK with a connected handle in 'pipe'; S_FALSE while a server instance still
    // waits for its client (call again); E_ABORT when 'stopEvent' cut the wait;
    // otherwise the Win32 failure.
    HRESULT CreateAndConnect(HANDLE* pipe, const wchar_t* name, int client, HANDLE stopEvent);
    // The app-container list (logon SID and all application packages), built once.
    void BuildSecurity();
    void FreeSecurity();
    // Cancels and closes the instance still waiting for a client.
    void Cancel();
    void Close();

    bool HasPendingInstance() const { return m_pipe != nullptr; }

protected:
    HANDLE m_pipe = nullptr;
    HANDLE m_connectEvent = nullptr;
    OVERLAPPED m_overlapped{};
    static constexpr bool kReadOnly = false;  // a client opens for reading and writing, in byte read mode
    BOOL m_appContainer = FALSE;
    static constexpr DWORD kInBufferSize = 512;
    static constexpr DWORD kOutBufferSize = 512;
    PipeSecurityRecord m_security;

private:
    HRESULT OpenAsClient(HANDLE* pipe, const wchar_t* name, HANDLE stopEvent);
    HRESULT CreateInstance(const wchar_t* name, HANDLE stopEvent);
    HRESULT WaitForClient(HANDLE* pipe, HANDLE stopEvent);
    void BuildDefaultSecurity();
};
