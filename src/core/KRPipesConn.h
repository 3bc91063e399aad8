// CKRPipesConn: one pipe connection with its own overlapped I/O thread. Framed
// mode carries messages ('msg ', 'msg2', 'msga') behind a 32-bit length; raw mode
// hands the bytes over as read.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <vector>

#include "core/AMThread2.h"
#include "core/KRPipesConnect.h"
#include "core/KRPipesMsg.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"
#include "platform/Unknown.h"

class CKRPipesConn : public CUnknown, public IUnknown, public CAMThread2, public CKRPipesConnect {
public:
    // Bodies announced longer than this break the link unless the owner raises it.
    static constexpr uint64_t kDefaultMaxBodyLength = 64ull << 20;
    // Messages waiting to be written may hold this many bytes; a message past it
    // is refused and ends the link (a peer that does not read).
    static constexpr uint64_t kDefaultMaxQueuedBytes = 4ull << 20;
    // Log lines one link writes at most; one more line says the rest are left out.
    static constexpr int kMaxLogLinesPerLink = 16;

    // Every connection of the program passes TRUE: its I/O thread joins the multithreaded apartment.
    explicit CKRPipesConn(BOOL initCom);
    ~CKRPipesConn() override;
    CORVIX_DECLARE_IUNKNOWN
    // When only the I/O thread's reference is left, the link is closed first, so
    // that no handler runs once a destructor has begun.
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

    // Starts a link on 'pipe', or with no handle lets the thread create (client 0)
    // or open (client 1) the pipe 'name' itself.
    virtual HRESULT Attach(HANDLE pipe, const wchar_t* name, int reconnect, int client);
    // Client side: opens the pipe (waiting up to 'timeoutMs' while it is busy), then starts the thread.
    virtual HRESULT Connect(const wchar_t* name, DWORD timeoutMs, int reconnect);
    virtual HRESULT Listen(const wchar_t* name, int reconnect, int client);
    // Stops the thread and closes the pipe; queued messages are dropped. Returns 0.
    // The thread ends its link before it answers, so no handler runs after the
    // answer; the thread's reference on the connection goes last.
    virtual DWORD Close(int mode);
    virtual void GetName(CString& name);
    // Queues a message for the I/O thread. A message that would take the queue
    // past its bound is refused, the queue is emptied and the link ends.
    virtual HRESULT Send(CKRPipesMsg* message);
    virtual void Pause();
    virtual void Resume();
    virtual HRESULT ParseMessage(const BYTE* body, DWORD length);
    virtual HRESULT OnRawData(const BYTE* data, DWORD length);
    virtual HRESULT OnMessage(const wchar_t* command, const BYTE* payload, DWORD length);
    virtual void OnThreadStart() {}
    virtual void OnConnected() {}
    virtual DWORD WaitEvents(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
    virtual void OnDisconnected() {}
    virtual void OnThreadEnd() {}
    virtual int FilterOutgoing(CKRPipesMsg* message);
    virtual int OnMessageSent(CKRPipesMsg* message);

    HRESULT SendCommand(const wchar_t* command, DWORD payloadLength, const void* payload);

    bool IsActive() const { return m_active; }
    bool OnIoThread() const { return GetCurrentThreadId() == ThreadId(); }
    HANDLE ActiveEvent() const { return m_activeEvent; }
    void SetRawMode(bool raw) { m_raw = raw ? 1 : 0; }
    void SetReadFirst(bool readFirst) { m_readFirst = readFirst ? 1 : 0; }
    void SetMaxBodyLength(uint64_t bytes) { m_maxBodyLength = bytes; }
    void SetMaxQueuedBytes(uint64_t bytes) { m_maxQueuedBytes = bytes; }

    DWORD ThreadProc() override;

protected:
    // The pipe of the link, for the I/O thread's handlers (GetNamedPipeClientProcessId).
    HANDLE PipeHandle() const { return m_io; }

private:
    enum class LinkEnd { Reconnect, Exit };

    // What one link owns: its events, its pending I/O and the frame in progress.
    struct Link {
        HANDLE readEvent = nullptr;
        HANDLE writeEvent = nullptr;
        OVERLAPPED readOverlapped{};
        OVERLAPPED writeOverlapped{};
        bool readPending = false;
        bool writePending = false;
        HANDLE waits[3] = {};
        DWORD readIndex = 1;
        DWORD writeIndex = 2;
        // Framed mode: bytes [0, filled) of 'buffer' are frames not yet delivered.
        std::vector<BYTE> buffer;
        size_t filled = 0;
        ComPtr<CKRPipesMsg> current;
        uint64_t written = 0;
        BYTE lengthField[4] = {};
        int logLines = 0;
    };

    HRESULT StartLink(HANDLE pipe, const wchar_t* name, int reconnect, int client);
    bool AcquireHandle();
    LinkEnd RunLink();
    void EndLink(bool exiting);
    void BreakLink();
    bool CompleteIo(OVERLAPPED& overlapped, BOOL wait, DWORD& count);
    void ReadPath();
    bool IssueRead();
    bool Consume(DWORD count);
    bool DeliverFrames();
    bool MakeRoomForFrame();
    void WritePath();
    bool TakeNextMessage();
    bool Paused() const { return !m_running; }
    // A request waits: the read and write loops hand the thread back to its wait.
    bool RequestWaiting() { return CheckRequest(nullptr); }
    void ReleaseThreadReference(int mode);
    void SetActive(bool active);
    HRESULT ParseShared(const CString& command, const BYTE* payload, DWORD length);
    void ReleaseAcknowledged(const BYTE* body, DWORD length);
    HRESULT QueueInlineCopy(CKRPipesMsg* message);
    HRESULT Enqueue(CKRPipesMsg* message);
    // I/O thread: the queue passed its bound, so the link ends.
    void EndOverflowedLink();
    bool Overflowed()
    {
        ScopedLock lock(m_sendLock);
        return m_overflowed;
    }
    // Drops every queued message; what the caller gets back is released outside the lock.
    std::list<ComPtr<CKRPipesMsg>> TakeQueue();
    // I/O thread: a line of this link to the log, within the link's share.
    void LogForLink(const CString& line);

    HANDLE m_activeEvent;
    HANDLE m_runEvent;
    // The two events' states, read on every pass of the I/O loop without a kernel call.
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_running{true};
    HANDLE m_io = nullptr;
    CString m_name;
    int m_reconnect = 0;
    int m_client = 1;
    CriticalSection m_sendLock;
    std::list<ComPtr<CKRPipesMsg>> m_sendQueue;
    uint64_t m_queuedBytes = 0;         // under the send lock, with each length field
    bool m_overflowed = false;          // under the send lock: refused until the next link
    uint64_t m_maxQueuedBytes = kDefaultMaxQueuedBytes;
    HANDLE m_queueEvent;
    std::list<ComPtr<CKRPipesMemData>> m_pending;
    int m_readFirst = 1;
    int m_raw = 0;
    uint64_t m_maxBodyLength = kDefaultMaxBodyLength;
    // The I/O thread holds a reference on its connection from its start until Close has seen it end.
    std::atomic<bool> m_threadReference{false};
    Link m_link;
};
