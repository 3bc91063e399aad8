#include "core/KRPipesConnect.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "platform/Handles.h"
#include "platform/HResult.h"

namespace {

constexpr DWORD kRetryPauseMs = 10;
constexpr DWORD kClientWaitMs = 40;
constexpr DWORD kConnectSliceMs = 200;

// Short pause that a stop request ends at once; true when the stop event is set.
bool PauseOnStop(HANDLE stopEvent)
{
    if (!stopEvent) {
        Sleep(kRetryPauseMs);
        return false;
    }
    return WaitForSingleObject(stopEvent, kRetryPauseMs) == WAIT_OBJECT_0;
}

// A descriptor of the minimum size whose DACL is 'acl'.
bool AttachDescriptor(PipeSecurityRecord& record)
{
    record.descriptor = LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH);
    if (!record.descriptor) return false;
    if (!InitializeSecurityDescriptor(record.descriptor, SECURITY_DESCRIPTOR_REVISION)) return false;
    if (!SetSecurityDescriptorDacl(record.descriptor, TRUE, record.acl, FALSE)) return false;
    record.attributes.nLength = sizeof(record.attributes);
    record.attributes.lpSecurityDescriptor = record.descriptor;
    record.attributes.bInheritHandle = FALSE;
    return true;
}

EXPLICIT_ACCESSW AccessEntry(PSID sid, DWORD permissions, TRUSTEE_TYPE type)
{
    EXPLICIT_ACCESSW entry{};
    entry.grfAccessPermissions = permissions;
    entry.grfAccessMode = SET_ACCESS;
    entry.grfInheritance = NO_INHERITANCE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = type;
    entry.Trustee.ptstrName = static_cast<LPWSTR>(sid);
    return entry;
}

// The logon SID of the thread's token (the process token when the thread has none).
bool CopyLogonSid(std::vector<BYTE>& tokenGroups)
{
    UniqueHandle token;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, token.Put())) {
        if (GetLastError() != ERROR_NO_TOKEN) return false;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) return false;
    }
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenLogonSid, nullptr, 0, &size);
    if (size < sizeof(TOKEN_GROUPS)) return false;
    tokenGroups.assign(size, 0);
    if (!GetTokenInformation(token.Get(), TokenLogonSid, tokenGroups.data(), size, &size)) return false;
    return reinterpret_cast<const TOKEN_GROUPS*>(tokenGroups.data())->GroupCount == 1;
}

} // namespace

CKRPipesConnect::CKRPipesConnect() : m_connectEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CKRPipesConnect::~CKRPipesConnect()
{
    Close();
    FreeSecurity();
}

void CKRPipesConnect::FreeSecurity()
{
    if (m_security.sid) FreeSid(m_security.sid);
    if (m_security.acl) LocalFree(m_security.acl);
    if (m_security.descriptor) LocalFree(m_security.descriptor);
    m_security = PipeSecurityRecord{};
}

void CKRPipesConnect::BuildDefaultSecurity()
{
    FreeSecurity();
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &m_security.sid)) return;
    EXPLICIT_ACCESSW everyone = AccessEntry(m_security.sid, GENERIC_READ | GENERIC_WRITE, TRUSTEE_IS_WELL_KNOWN_GROUP);
    if (SetEntriesInAclW(1, &everyone, nullptr, &m_security.acl) != ERROR_SUCCESS) return;
    m_security.built = AttachDescriptor(m_security);
    m_security.result = m_security.built ? S_OK : E_FAIL;
}

void CKRPipesConnect::BuildSecurity()
{
    if (m_security.built) return;
    FreeSecurity();
    std::vector<BYTE> tokenGroups;
    if (!CopyLogonSid(tokenGroups)) return;
    PSID logonSid = reinterpret_cast<const TOKEN_GROUPS*>(tokenGroups.data())->Groups[0].Sid;
    SID_IDENTIFIER_AUTHORITY packages = {{0, 0, 0, 0, 0, 15}};
    if (!AllocateAndInitializeSid(&packages, 2, 2, 1, 0, 0, 0, 0, 0, 0, &m_security.sid)) return;
    const DWORD access = GENERIC_ALL | STANDARD_RIGHTS_ALL | FILE_READ_DATA;
    EXPLICIT_ACCESSW entries[2] = {AccessEntry(logonSid, access, TRUSTEE_IS_USER),
                                   AccessEntry(m_security.sid, access, TRUSTEE_IS_GROUP)};
    if (SetEntriesInAclW(2, entries, nullptr, &m_security.acl) != ERROR_SUCCESS) return;
    m_security.built = AttachDescriptor(m_security);
    m_security.result = m_security.built ? S_OK : E_FAIL;
}

HRESULT CKRPipesConnect::OpenAsClient(HANDLE* pipe, const wchar_t* name, HANDLE stopEvent)
{
    const DWORD access = kReadOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    UniqueHandle handle(CreateFileW(name, access, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    HRESULT hr = handle ? S_OK : HResultFromLastError();
    if (handle && !kReadOnly) {
        DWORD mode = PIPE_READMODE_BYTE;
        if (!SetNamedPipeHandleState(handle.Get(), &mode, nullptr, nullptr)) {
            hr = HResultFromLastError();
            handle.Reset();
        }
    }
    if (SUCCEEDED(hr)) {
        *pipe = handle.Release();
        return S_OK;
    }
    if (!PauseOnStop(stopEvent)) WaitNamedPipeW(name, kClientWaitMs);
    return hr;
}

HRESULT CKRPipesConnect::CreateInstance(const wchar_t* name, HANDLE stopEvent)
{
    if (m_appContainer) BuildSecurity();
    else BuildDefaultSecurity();
    SECURITY_ATTRIBUTES* attributes = m_security.built ? &m_security.attributes : nullptr;
    // Remote clients are refused: every peer of these pipes runs on this machine.
    HANDLE pipe = CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                   PIPE_UNLIMITED_INSTANCES, kOutBufferSize, kInBufferSize, 0, attributes);
    const HRESULT created = pipe != INVALID_HANDLE_VALUE ? S_OK : HResultFromLastError();
    FreeSecurity();
    if (FAILED(created)) {
        PauseOnStop(stopEvent);
        return created;
    }
    m_pipe = pipe;
    ResetEvent(m_connectEvent);
    m_overlapped = OVERLAPPED{};
    m_overlapped.hEvent = m_connectEvent;
    if (ConnectNamedPipe(pipe, &m_overlapped)) return S_OK;
    const DWORD error = GetLastError();
    if (error == ERROR_PIPE_CONNECTED) return S_OK;
    if (error == ERROR_IO_PENDING) return S_FALSE;
    CloseHandle(std::exchange(m_pipe, nullptr));
    PauseOnStop(stopEvent);
    return HRESULT_FROM_WIN32(error);
}

HRESULT CKRPipesConnect::WaitForClient(HANDLE* pipe, HANDLE stopEvent)
{
    const HANDLE waits[2] = {stopEvent, m_connectEvent};
    const DWORD first = stopEvent ? 0 : 1;
    const DWORD waited = WaitForMultipleObjects(2 - first, waits + first, FALSE, kConnectSliceMs);
    if (waited == WAIT_TIMEOUT) return S_FALSE;
    if (stopEvent && waited == WAIT_OBJECT_0) {
        // A stop wins even over a client that connected at this moment: the owner
        // is going away and would only have to close the link again.
        Cancel();
        return E_ABORT;
    }
    DWORD transferred = 0;
    if (!GetOverlappedResult(m_pipe, &m_overlapped, &transferred, TRUE)) {
        const HRESULT hr = HResultFromLastError();
        Cancel();
        return hr;
    }
    *pipe = std::exchange(m_pipe, nullptr);
    return S_OK;
}

HRESULT CKRPipesConnect::CreateAndConnect(HANDLE* pipe, const wchar_t* name, int client, HANDLE stopEvent)
{
    if (!pipe || !name) return E_POINTER;
    if (client) return OpenAsClient(pipe, name, stopEvent);
    if (!m_pipe) {
        const HRESULT created = CreateInstance(name, stopEvent);
        if (created == S_OK) {
            *pipe = std::exchange(m_pipe, nullptr);
            return S_OK;
        }
        if (FAILED(created)) return created;
    }
    return WaitForClient(pipe, stopEvent);
}

void CKRPipesConnect::Cancel()
{
    if (!m_pipe) return;
    // CancelIoEx: the owner's destructor may run on another thread than the one that connected.
    CancelIoEx(m_pipe, &m_overlapped);
    if (m_pipe != INVALID_HANDLE_VALUE) WaitForSingleObject(m_connectEvent, INFINITE);
    CloseHandle(std::exchange(m_pipe, nullptr));
}

void CKRPipesConnect::Close()
{
    Cancel();
    if (m_connectEvent) CloseHandle(std::exchange(m_connectEvent, nullptr));
}
