#include "core/KRPipesConn.h"

#include <cstring>
#include <new>

#include "core/Log.h"
#include "platform/Handles.h"
#include "platform/HResult.h"

namespace {

constexpr DWORD kLoopSliceMs = 100;
constexpr size_t kBufferSlack = 256;
constexpr size_t kRawReadMax = 256;
constexpr DWORD kMaxWritePiece = 1u << 30;
constexpr DWORD kMaxReadPiece = 1u << 30;
constexpr int kMaxLogChars = 128;

// Log lines of the transport are cut to 128 characters.
template <class... Args> CString PipeLogText(const wchar_t* format, const Args&... args)
{
    CString text;
    text.Format(format, args...);
    if (text.GetLength() > kMaxLogChars) text = text.Left(kMaxLogChars);
    return text;
}

// The first 0x0000 unit at or after 'start' (2-byte steps); -1 when there is none.
int64_t FindTerminator(const BYTE* body, uint64_t start, uint64_t end)
{
    for (uint64_t at = start; at + 2 <= end; at += 2)
        if (body[at] == 0 && body[at + 1] == 0) return int64_t(at);
    return -1;
}

CString TextAt(const BYTE* body, uint64_t start, uint64_t terminator)
{
    CString text;
    const size_t units = size_t((terminator - start) / 2);
    wchar_t* out = text.GetBufferSetLength(int(units));
    memcpy(out, body + start, units * sizeof(wchar_t));
    text.ReleaseBuffer(int(units));
    return text;
}

} // namespace

CKRPipesConn::CKRPipesConn(BOOL initCom)
    : CUnknown(L"CKRPipesConn", nullptr),
      CAMThread2(initCom, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE),
      m_activeEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_runEvent(CreateEventW(nullptr, TRUE, TRUE, nullptr)),
      m_queueEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
}

CKRPipesConn::~CKRPipesConn()
{
    // Release closed the link before the last reference went; a connection deleted
    // directly still has its thread stopped here, and its reference is not given back.
    m_threadReference = false;
    Close(0);
    if (m_activeEvent) CloseHandle(m_activeEvent);
    if (m_runEvent) CloseHandle(m_runEvent);
    if (m_queueEvent) CloseHandle(m_queueEvent);
}

HRESULT CKRPipesConn::StartLink(HANDLE pipe, const wchar_t* name, int reconnect, int client)
{
    m_io = pipe;
    SetActive(false);
    ResetEvent(m_queueEvent);
    if (name) {
        m_name = name;
        m_reconnect = reconnect;
        m_client = client;
    } else {
        m_name.Empty();
        m_reconnect = 0;
        m_client = 1;
    }
    {
        ScopedLock lock(m_accessLock);
        if (!StartThreadLocked()) return E_FAIL;
        AddRef();
        m_threadReference = true;
    }
    // The thread sets the active event as its first step; its end also releases us.
    const HANDLE waits[2] = {m_activeEvent, EndedEvent()};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    return S_OK;
}

HRESULT CKRPipesConn::Attach(HANDLE pipe, const wchar_t* name, int reconnect, int client)
{
    Close(0);
    return StartLink(pipe, name, reconnect, client);
}

HRESULT CKRPipesConn::Listen(const wchar_t* name, int reconnect, int client)
{
    return Attach(nullptr, name, reconnect, client);
}

HRESULT CKRPipesConn::Connect(const wchar_t* name, DWORD timeoutMs, int reconnect)
{
    if (!name) return E_POINTER;
    const DWORD started = GetTickCount();
    bool retried = false;
    UniqueHandle pipe;
    for (;;) {
        pipe.Reset(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                               nullptr));
        if (pipe) break;
        if (GetLastError() != ERROR_PIPE_BUSY) return E_FAIL;
        DWORD wait = timeoutMs;
        if (timeoutMs == 0) {
            if (retried) return E_FAIL;
            retried = true;
        } else if (timeoutMs != INFINITE) {
            const DWORD spent = GetTickCount() - started;
            if (spent >= timeoutMs || timeoutMs - spent < 1) return E_FAIL;
            wait = timeoutMs - spent;
        }
        if (!WaitNamedPipeW(name, wait)) return E_FAIL;
    }
    DWORD mode = PIPE_READMODE_BYTE;
    if (!SetNamedPipeHandleState(pipe.Get(), &mode, nullptr, nullptr)) return E_FAIL;
    Close(0);
    return StartLink(pipe.Release(), name, reconnect, 1);
}

DWORD CKRPipesConn::Close(int mode)
{
    RequestExitIfRunning();
    CAMThread2::Close(mode);
    if (m_io) {
        CancelIoEx(m_io, nullptr);
        CloseHandle(std::exchange(m_io, nullptr));
    }
    TakeQueue();
    // Last: it may be the connection's last reference.
    ReleaseThreadReference(mode);
    return 0;
}

void CKRPipesConn::ReleaseThreadReference(int mode)
{
    if (!m_threadReference.exchange(false)) return;
    // The thread answered after its last handler; what is left of it still reads the
    // ended event. A terminated thread reads nothing more.
    if (mode != 2) WaitForSingleObject(EndedEvent(), INFINITE);
    Release();
}

ULONG STDMETHODCALLTYPE CKRPipesConn::NonDelegatingRelease()
{
    const LONG count = InterlockedDecrement(&m_refCount);
    if (count == 0) {
        m_refCount = 1;  // no re-entry while the destructor releases what it holds
        delete this;
        return 0;
    }
    if (count == 1 && m_threadReference && !OnIoThread()) {
        // Only the I/O thread holds the connection: the link ends while every part of
        // the object stands, then the thread's reference takes the object with it.
        Close(0);
        return 0;
    }
    return ULONG(count > 0 ? count : 0);
}

void CKRPipesConn::GetName(CString& name)
{
    name = m_name;
}

void CKRPipesConn::Pause()
{
    m_running = false;
    ResetEvent(m_runEvent);
}

void CKRPipesConn::Resume()
{
    m_running = true;
    SetEvent(m_runEvent);
}

void CKRPipesConn::SetActive(bool active)
{
    m_active = active;
    if (active) SetEvent(m_activeEvent);
    else ResetEvent(m_activeEvent);
}

DWORD CKRPipesConn::WaitEvents(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    return WaitForMultipleObjects(count, handles, waitAll, milliseconds);
}

HRESULT CKRPipesConn::OnRawData(const BYTE*, DWORD)
{
    return 0;
}

HRESULT CKRPipesConn::OnMessage(const wchar_t*, const BYTE*, DWORD)
{
    return 0;
}

int CKRPipesConn::FilterOutgoing(CKRPipesMsg*)
{
    return 0;
}

int CKRPipesConn::OnMessageSent(CKRPipesMsg*)
{
    return 0;
}

// ---- sending ----

HRESULT CKRPipesConn::SendCommand(const wchar_t* command, DWORD payloadLength, const void* payload)
{
    ComPtr<CKRPipesMsg> message(new (std::nothrow) CKRPipesMsg());
    if (!message) return E_OUTOFMEMORY;
    if (!payload) payloadLength = 0;
    BYTE* at = nullptr;
    RETURN_IF_FAILED(message->Build(command, payloadLength, &at));
    if (payloadLength) memcpy(at, payload, payloadLength);
    return Send(message.Get());
}

// A peer inside an app container cannot open our mappings: the payload goes inline,
// straight from the block's view.
HRESULT CKRPipesConn::QueueInlineCopy(CKRPipesMsg* message)
{
    std::vector<BYTE> body;
    if (!message->Flatten(body) || body.size() < 4) return E_FAIL;
    const DWORD tag = ReadLe32(body.data());
    if (tag != kPipeTagMessage && tag != kPipeTagShared) return E_FAIL;
    const int64_t terminator = FindTerminator(body.data(), 4, body.size());
    if (terminator < 0) return E_FAIL;
    const CString command = TextAt(body.data(), 4, uint64_t(terminator));
    ComPtr<CKRPipesMsg> inlineMessage(new (std::nothrow) CKRPipesMsg());
    ComPtr<CKRPipesMemDataAutoLock> viewLock(new (std::nothrow) CKRPipesMemDataAutoLock());
    if (!inlineMessage || !viewLock) return E_OUTOFMEMORY;
    RETURN_IF_FAILED(inlineMessage->Build(command, 0, nullptr));
    if (!viewLock->Attach(message->MemData())) return E_FAIL;
    CKRPipesMemData* block = message->MemData();
    CKRPipesMsgChunk chunk;
    chunk.outside = block->View();
    chunk.outsideLength = DWORD(block->MappedSize());
    chunk.holder = static_cast<IUnknown*>(viewLock.Get());
    inlineMessage->AppendChunk(chunk);
    return Enqueue(inlineMessage.Get());
}

HRESULT CKRPipesConn::Send(CKRPipesMsg* message)
{
    if (!message) return S_OK;
    if (m_appContainer && message->MemData()) {
        const BYTE* first = nullptr;
        uint64_t length = 0;
        if (message->GetChunk(0, &first, &length) && length >= 4 && ReadLe32(first) == kPipeTagShared &&
            SUCCEEDED(ComBoundary([&] { return QueueInlineCopy(message); })))
            return S_OK;
    }
    return Enqueue(message);
}

HRESULT CKRPipesConn::Enqueue(CKRPipesMsg* message)
{
    const uint64_t bytes = 4 + message->GetLength();
    std::list<ComPtr<CKRPipesMsg>> dropped;
    {
        ScopedLock lock(m_sendLock);
        // The bound limits what waits behind unsent bytes, not the size of one
        // message: a message larger than the bound still goes to a peer that reads.
        if (!m_overflowed && (m_queuedBytes == 0 || m_queuedBytes + bytes <= m_maxQueuedBytes)) {
            m_sendQueue.push_back(message);
            m_queuedBytes += bytes;
            // The I/O thread itself looks at the queue on each pass of its loop.
            if (!OnIoThread()) SetEvent(m_queueEvent);
            return S_OK;
        }
        // The peer does not read what it asks for: nothing more waits for it.
        m_overflowed = true;
        dropped.swap(m_sendQueue);
        m_queuedBytes = 0;
    }
    if (OnIoThread()) EndOverflowedLink();
    else SetEvent(m_queueEvent);  // the I/O thread ends the link on its next pass
    return HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_QUOTA);
}

std::list<ComPtr<CKRPipesMsg>> CKRPipesConn::TakeQueue()
{
    std::list<ComPtr<CKRPipesMsg>> taken;
    ScopedLock lock(m_sendLock);
    taken.swap(m_sendQueue);
    m_queuedBytes = 0;
    return taken;
}

void CKRPipesConn::EndOverflowedLink()
{
    if (!IsActive()) return;
    // Once per link: said even when the link's share of the log is spent.
    WriteLogLine(PipeLogText(L"pipe \"%s\": the peer reads nothing of %I64u bytes waiting for it, the link ends\n",
                           m_name, m_maxQueuedBytes));
    BreakLink();
}

void CKRPipesConn::LogForLink(const CString& line)
{
    // One peer cannot fill the log, however many of its messages fail.
    const int written = m_link.logLines++;
    if (written < kMaxLogLinesPerLink)
        WriteLogLine(line);
    else if (written == kMaxLogLinesPerLink)
        WriteLogLine(PipeLogText(L"pipe \"%s\": further lines of this link are left out\n", m_name));
}

// ---- decoding ----

HRESULT CKRPipesConn::ParseMessage(const BYTE* body, DWORD length)
{
    if (length < 4) return 0;
    const DWORD tag = ReadLe32(body);
    if (tag == kPipeTagAck) {
        ReleaseAcknowledged(body, length);
        return 0;
    }
    if (tag != kPipeTagMessage && tag != kPipeTagShared) return 0;
    const int64_t terminator = FindTerminator(body, 4, length);
    if (terminator < 0) return 0;
    const CString command = TextAt(body, 4, uint64_t(terminator));
    const uint64_t payloadStart = uint64_t(terminator) + 2;
    const DWORD payloadLength = DWORD(length - payloadStart);
    const BYTE* payload = payloadLength ? body + payloadStart : nullptr;
    if (tag == kPipeTagMessage) return OnMessage(command, payload, payloadLength);
    return ParseShared(command, payload, payloadLength);
}

HRESULT CKRPipesConn::ParseShared(const CString& command, const BYTE* payload, DWORD length)
{
    DWORD size = 0;
    CString name;
    if (length >= 4) {
        size = ReadLe32(payload);
        const int64_t terminator = FindTerminator(payload, 4, length);
        if (terminator >= 0) name = TextAt(payload, 4, uint64_t(terminator));
    }
    UniqueHandle mapping;
    UniqueMappedView view;
    if (!name.IsEmpty()) {
        // Read-only: the peer's block is never written from here.
        mapping.Reset(OpenFileMappingW(FILE_MAP_READ, FALSE, name));
        if (!mapping) {
            LogForLink(PipeLogText(L"%s failed: %u\n", L"MOpen", unsigned(GetLastError())));
        } else {
            view.Reset(MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, size));
            MEMORY_BASIC_INFORMATION info{};
            if (view && (!VirtualQuery(view.Get(), &info, sizeof(info)) || info.RegionSize < size)) {
                // Never hand over more bytes than the mapping really holds.
                view.Reset();
                SetLastError(ERROR_INVALID_PARAMETER);
            }
            if (!view) {
                LogForLink(PipeLogText(L"%s failed: %u\n", L"MOpenMap", unsigned(GetLastError())));
                mapping.Reset();
            }
        }
    }
    const HRESULT result =
        view ? OnMessage(command, static_cast<const BYTE*>(view.Get()), size) : OnMessage(command, nullptr, 0);
    view.Reset();
    mapping.Reset();
    if (!name.IsEmpty()) {
        ComPtr<CKRPipesMsg> ack(new (std::nothrow) CKRPipesMsg());
        if (ack && SUCCEEDED(ack->BuildTagged(kPipeTagAck, name, 0, nullptr))) Send(ack.Get());
    }
    return result;
}

void CKRPipesConn::ReleaseAcknowledged(const BYTE* body, DWORD length)
{
    const int64_t terminator = FindTerminator(body, 4, length);
    if (terminator < 0) return;
    const CString name = TextAt(body, 4, uint64_t(terminator));
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if ((*it)->Name() == name) {
            m_pending.erase(it);
            return;
        }
    }
}

// ---- the I/O thread ----

DWORD CKRPipesConn::ThreadProc()
{
    OnThreadStart();
    for (;;) {
        SetActive(true);
        if (!m_io && !AcquireHandle()) {
            SetActive(false);
            OnThreadEnd();
            Cancel();
            break;
        }
        if (RunLink() == LinkEnd::Exit) break;
    }
    // The exit request is answered once the last handler has returned.
    Reply(0);
    return 0;
}

// Creates or opens the link's pipe; false when asked to exit first.
bool CKRPipesConn::AcquireHandle()
{
    for (;;) {
        DWORD request = 0;
        if (CheckRequest(&request)) {
            if (request == kRequestExit) return false;
            Reply(DWORD(E_UNEXPECTED));
        }
        HANDLE pipe = nullptr;
        if (CreateAndConnect(&pipe, m_name, m_client, RequestEvent()) == S_OK) {
            m_io = pipe;
            return true;
        }
    }
}

CKRPipesConn::LinkEnd CKRPipesConn::RunLink()
{
    m_link = Link{};
    {
        ScopedLock lock(m_sendLock);
        m_overflowed = false;
    }
    m_link.readEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    m_link.writeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_link.readIndex = m_readFirst ? 1 : 2;
    m_link.writeIndex = m_readFirst ? 2 : 1;
    m_link.waits[0] = RequestEvent();
    m_link.waits[m_link.readIndex] = m_link.readEvent;
    m_link.waits[m_link.writeIndex] = m_queueEvent;
    bool exiting = false;
    try {
        m_link.buffer.resize(kRawReadMax);
    } catch (const std::bad_alloc&) {
        BreakLink();
    }
    if (!m_link.readEvent || !m_link.writeEvent) BreakLink();
    if (IsActive()) OnConnected();
    for (;;) {
        DWORD request = 0;
        if (CheckRequest(&request)) {
            if (request == kRequestExit) {
                exiting = true;
                break;
            }
            Reply(DWORD(E_UNEXPECTED));
            continue;
        }
        if (Overflowed()) EndOverflowedLink();
        if (!IsActive()) {
            if (m_reconnect) break;
            HANDLE request = RequestEvent();
            WaitEvents(1, &request, FALSE, kLoopSliceMs);
            continue;
        }
        if (Paused()) {
            const HANDLE waits[2] = {RequestEvent(), m_runEvent};
            WaitEvents(2, waits, FALSE, kLoopSliceMs);
            continue;
        }
        // Messages queued by our own handlers need no wake-up.
        if (m_link.waits[m_link.writeIndex] == m_queueEvent) WritePath();
        const DWORD waited = WaitEvents(3, m_link.waits, FALSE, kLoopSliceMs);
        if (waited == WAIT_OBJECT_0 + m_link.readIndex) ReadPath();
        else if (waited == WAIT_OBJECT_0 + m_link.writeIndex) WritePath();
    }
    EndLink(exiting);
    return exiting ? LinkEnd::Exit : LinkEnd::Reconnect;
}

void CKRPipesConn::EndLink(bool exiting)
{
    m_pending.clear();
    // Nothing queued will be written once no link follows: its memory goes now.
    if (exiting || !m_reconnect) TakeQueue();
    if (IsActive()) OnDisconnected();
    SetActive(false);
    if (m_io) CancelIo(m_io);
    DWORD transferred = 0;
    if (m_link.readPending) GetOverlappedResult(m_io, &m_link.readOverlapped, &transferred, TRUE);
    if (m_link.writePending) GetOverlappedResult(m_io, &m_link.writeOverlapped, &transferred, TRUE);
    if (!exiting && m_io) CloseHandle(std::exchange(m_io, nullptr));
    if (m_link.readEvent) CloseHandle(m_link.readEvent);
    if (m_link.writeEvent) CloseHandle(m_link.writeEvent);
    m_link = Link{};
    if (exiting) {
        OnThreadEnd();
        Cancel();
    }
}

void CKRPipesConn::BreakLink()
{
    if (!IsActive()) return;
    SetActive(false);
    OnDisconnected();
}

// The byte count of a finished overlapped operation; a failed one breaks the link.
bool CKRPipesConn::CompleteIo(OVERLAPPED& overlapped, BOOL wait, DWORD& count)
{
    count = 0;
    if (GetOverlappedResult(m_io, &overlapped, &count, wait)) return true;
    BreakLink();
    return false;
}

// ---- reading ----

void CKRPipesConn::ReadPath()
{
    if (m_link.readPending) {
        m_link.readPending = false;
        DWORD count = 0;
        if (!CompleteIo(m_link.readOverlapped, TRUE, count) || !Consume(count)) return;
    }
    while (IsActive()) {
        // Frames that arrived while paused or before a request go first.
        if (!m_raw && !DeliverFrames()) return;
        if (Paused() || RequestWaiting()) {
            // Come back to this path once resumed or answered: a peer that keeps the
            // pipe full never holds the thread away from its requests.
            SetEvent(m_link.readEvent);
            return;
        }
        if (!IssueRead()) return;
    }
}

// One overlapped read; true when it completed at once and its bytes were consumed.
bool CKRPipesConn::IssueRead()
{
    DWORD want = 0;
    BYTE* into = nullptr;
    if (m_raw) {
        DWORD available = 0;
        if (!PeekNamedPipe(m_io, nullptr, 0, nullptr, &available, nullptr) || available == 0) available = 1;
        want = DWORD(std::min<uint64_t>(std::min<size_t>(m_link.buffer.size(), kRawReadMax), available));
        into = m_link.buffer.data();
    } else {
        // Between frames, up to 256 bytes: a small frame often comes whole with its
        // header. Inside a frame, exactly its missing bytes, so that a read never
        // waits for the next frame.
        uint64_t missing = kRawReadMax - std::min<uint64_t>(m_link.filled, kRawReadMax - 1);
        if (m_link.filled >= 4) {
            const uint64_t frameEnd = 4 + uint64_t(ReadLe32(m_link.buffer.data()));
            if (frameEnd <= m_link.filled) return true;  // complete: deliver it first
            missing = frameEnd - m_link.filled;
        }
        want = DWORD(std::min<uint64_t>(missing, kMaxReadPiece));
        into = m_link.buffer.data() + m_link.filled;
    }
    m_link.readOverlapped = OVERLAPPED{};
    m_link.readOverlapped.hEvent = m_link.readEvent;
    if (ReadFile(m_io, into, want, nullptr, &m_link.readOverlapped)) {
        DWORD count = 0;
        return CompleteIo(m_link.readOverlapped, FALSE, count) && Consume(count);
    }
    if (GetLastError() == ERROR_IO_PENDING) {
        m_link.readPending = true;
        return false;
    }
    BreakLink();
    return false;
}

// Counts the bytes of a completed read and delivers what it completed; false
// when the link broke.
bool CKRPipesConn::Consume(DWORD count)
{
    if (m_raw) {
        if (FAILED(OnRawData(m_link.buffer.data(), count))) {
            BreakLink();
            return false;
        }
        return true;
    }
    m_link.filled += count;
    return DeliverFrames();
}

// Hands every complete frame of the buffer to ParseMessage while the connection
// runs and no request waits, then makes room for the frame in progress; false
// when the link broke.
bool CKRPipesConn::DeliverFrames()
{
    BYTE* buffer = m_link.buffer.data();
    size_t start = 0;
    bool broken = false;
    while (IsActive() && !Paused() && !RequestWaiting() && m_link.filled - start >= 4) {
        const uint64_t length = ReadLe32(buffer + start);
        if (length > m_maxBodyLength || m_link.filled - start - 4 < length) break;
        const HRESULT hr = ParseMessage(buffer + start + 4, DWORD(length));
        start += size_t(4 + length);
        if (FAILED(hr)) {
            BreakLink();
            broken = true;
            break;
        }
    }
    if (start) {
        memmove(buffer, buffer + start, m_link.filled - start);
        m_link.filled -= start;
    }
    return !broken && MakeRoomForFrame();
}

// The announced length is bounded before the buffer grows to hold the frame.
bool CKRPipesConn::MakeRoomForFrame()
{
    if (m_link.filled < 4) return true;
    const uint64_t announced = ReadLe32(m_link.buffer.data());
    if (announced > m_maxBodyLength) {
        LogForLink(PipeLogText(L"pipe \"%s\": message of %I64u bytes refused, the limit is %I64u\n", m_name,
                               announced, m_maxBodyLength));
        BreakLink();
        return false;
    }
    const uint64_t frame = 4 + announced;
    if (m_link.buffer.size() >= frame) return true;
    try {
        m_link.buffer.resize(size_t(frame + kBufferSlack));
    } catch (const std::bad_alloc&) {
        LogForLink(PipeLogText(L"pipe \"%s\": no memory for a message of %I64u bytes\n", m_name, announced));
        BreakLink();
        return false;
    }
    return true;
}

// ---- writing ----

bool CKRPipesConn::TakeNextMessage()
{
    for (;;) {
        {
            ScopedLock lock(m_sendLock);
            if (m_sendQueue.empty()) {
                m_link.waits[m_link.writeIndex] = m_queueEvent;
                return false;
            }
            m_link.current = std::move(m_sendQueue.front());
            m_sendQueue.pop_front();
            m_queuedBytes -= std::min(m_queuedBytes, 4 + m_link.current->GetLength());
        }
        if (FilterOutgoing(m_link.current.Get()) == 1) {
            m_link.current.Reset();
            continue;
        }
        const uint64_t length = m_link.current->GetLength();
        if (length > 0xFFFFFFFFull) {
            LogForLink(PipeLogText(L"pipe \"%s\": message of %I64u bytes cannot be framed, dropped\n", m_name, length));
            m_link.current.Reset();
            continue;
        }
        WriteLe32(m_link.lengthField, DWORD(length));
        m_link.written = 0;
        return true;
    }
}

void CKRPipesConn::WritePath()
{
    if (m_link.writePending) {
        m_link.writePending = false;
        DWORD count = 0;
        if (!CompleteIo(m_link.writeOverlapped, TRUE, count)) return;
        m_link.written += count;
    }
    while (IsActive()) {
        if (!m_link.current && !TakeNextMessage()) return;
        const uint64_t total = 4 + m_link.current->GetLength();
        if (m_link.written >= total) {
            if (CKRPipesMemData* block = m_link.current->MemData()) m_pending.push_back(block);
            OnMessageSent(m_link.current.Get());
            m_link.current.Reset();
            continue;
        }
        if (Paused() || RequestWaiting()) {
            // Resume (or the next pass after the request) finds this message where it stopped.
            m_link.waits[m_link.writeIndex] = m_link.writeEvent;
            SetEvent(m_link.writeEvent);
            return;
        }
        const BYTE* piece = nullptr;
        uint64_t pieceLength = 0;
        if (m_link.written < 4) {
            piece = m_link.lengthField + m_link.written;
            pieceLength = 4 - m_link.written;
        } else if (!m_link.current->GetChunk(m_link.written - 4, &piece, &pieceLength)) {
            BreakLink();
            return;
        }
        const DWORD ask = DWORD(std::min<uint64_t>(pieceLength, kMaxWritePiece));
        m_link.writeOverlapped = OVERLAPPED{};
        m_link.writeOverlapped.hEvent = m_link.writeEvent;
        if (WriteFile(m_io, piece, ask, nullptr, &m_link.writeOverlapped)) {
            DWORD count = 0;
            if (!CompleteIo(m_link.writeOverlapped, FALSE, count)) return;
            m_link.written += count;
            continue;
        }
        if (GetLastError() == ERROR_IO_PENDING) {
            m_link.writePending = true;
            m_link.waits[m_link.writeIndex] = m_link.writeEvent;
            return;
        }
        BreakLink();
        return;
    }
}
