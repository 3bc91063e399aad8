// CCamerasShare: lends the live video of the main window's camera sources to
// other programs over TCP. One worker thread serves every client with event
// selection: 32 event slots (0 the thread's requests, 1 the listening socket,
// 2-31 shared by the clients). Every message is a u32 length, then a body that
// starts with a four-character tag: 'list' (the cameras), 'sbsc' (subscribe to a
// camera by its device name, echoed back) and 'vfrm' (a grabbed frame).
//
// Bounds that keep one client from harming the others or the capture engine:
// a body announced longer than kMaxBodyLength ends that connection; at most
// kMaxQueuedFrames frames wait per client besides the one being sent (newer
// frames skip a client that does not read); replies waiting beyond
// kMaxQueuedReplyBytes end the connection; one round of the server reads at most
// kReadPerWake bytes of a connection, and every ready connection has its turn in
// each round; a broadcast waits at most kBroadcastWaitMs
// for the server thread, then the frame is dropped.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <set>
#include <vector>

#include "core/AMThread2.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"
#include "platform/Unknown.h"

class CCorvixMavrenDlg;
class CCamerasShare;
class CKRMediaEnum;

// Body tags: the four characters as a little-endian u32.
inline constexpr uint32_t kShareTagList = 0x6C697374;       // 'list'
inline constexpr uint32_t kShareTagSubscribe = 0x73627363;  // 'sbsc'
inline constexpr uint32_t kShareTagFrame = 0x7666726D;      // 'vfrm'

// The wire names a camera by its moniker display name; the main window keys its
// preloaded sources by object id ("obj-moniker-..."). These map between the two.
CString SharedCameraKey(const CString& deviceName);
// The device name and friendly name of a preloaded camera's key, from the
// devices of the system; an unknown device keeps the key's own text and no
// friendly name.
void SharedCameraNames(const CString& key, CKRMediaEnum& devices, CString& deviceName, CString& friendlyName);

// One outgoing body; one object may wait in the queues of several connections.
class CCamerasShareMsg : public CUnknown, public IUnknown {
public:
    CCamerasShareMsg() : CUnknown(L"CCamerasShareMsg", nullptr) {}
    CORVIX_DECLARE_IUNKNOWN

    // A message of 'size' bytes, copied from 'bytes' when given; null without memory.
    static ComPtr<CCamerasShareMsg> Create(const void* bytes, size_t size);
    bool IsFrame() const;

    std::vector<BYTE> m_body;
};

// Where one direction of a connection is in its current message: the 4-byte
// length, then the body.
struct ShareFraming {
    uint32_t done = 0;    // bytes moved of the current part
    uint32_t length = 0;  // the body's length; also the buffer of the length on the wire
    uint8_t phase = 0;    // 0 the length, 1 the body

    // Where the next bytes of the current part go or come from, and how many are left.
    BYTE* At(BYTE* body) { return phase == 0 ? reinterpret_cast<BYTE*>(&length) + done : body + done; }
    uint32_t Left() const { return (phase == 0 ? 4u : length) - done; }
    // Counts moved bytes; true when the part is complete.
    bool Moved(uint32_t count)
    {
        done += count;
        return Left() == 0;
    }
    void Begin(uint8_t nextPhase)
    {
        phase = nextPhase;
        done = 0;
    }
};

// One client. The server thread alone touches everything but the send queue.
class CCamerasShareConnection : public CUnknown, public IUnknown {
public:
    static constexpr uint32_t kMaxBodyLength = 64 * 1024;
    static constexpr size_t kMaxQueuedFrames = 4;
    static constexpr size_t kMaxQueuedReplyBytes = 1024 * 1024;
    static constexpr uint32_t kReadPerWake = 256 * 1024;

    explicit CCamerasShareConnection(CCamerasShare* server);
    ~CCamerasShareConnection() override;
    CORVIX_DECLARE_IUNKNOWN

    // Takes the accepted socket and its slot's event (not owned).
    void Attach(UINT_PTR socket, HANDLE event);
    // Services the connection after its slot's event fired; a failure ends it.
    HRESULT OnNetworkEvents();
    // Handles one complete received body.
    HRESULT OnMessage(const BYTE* body, uint32_t size);
    // Copies the bytes into a new message and queues it.
    HRESULT SendData(const void* bytes, uint32_t size);
    // Queues the message and wakes the server thread. S_FALSE when a frame skips
    // this client (its frames are at the bound); E_FAIL when its waiting replies
    // would pass their bound.
    HRESULT QueueMessage(CCamerasShareMsg* message);
    // Appends to a reply; a null pointer or a size of 0 or less does nothing.
    // 0 when the vector cannot grow.
    static int AppendBytes(std::vector<BYTE>& vector, const void* bytes, int size);

    // Bytes are waiting that the last service left for the next round.
    bool NeedsService() const { return m_readable; }
    const CString& SubscribedName() const { return m_subscribed; }
    const CString& SubscribedKey() const { return m_subscribedKey; }

private:
    HRESULT OnListRequest(const BYTE* body, uint32_t size);
    HRESULT OnSubscribe(const BYTE* body, uint32_t size);
    HRESULT ReadAvailable(bool closing);
    HRESULT WriteQueued();
    // Under the queue lock: the next message of the queue becomes the current one.
    void TakeNextMessage();

    struct Handler {
        uint32_t tag;
        HRESULT (CCamerasShareConnection::*handle)(const BYTE*, uint32_t);
    };
    static const Handler kHandlers[];

    CString m_subscribed;
    CString m_subscribedKey;  // the preloaded-source key of the subscribed name
    CCamerasShare* const m_server;
    std::vector<BYTE> m_body;  // grown to the largest body seen, never shrunk
    ShareFraming m_in;
    ShareFraming m_out;
    ComPtr<CCamerasShareMsg> m_current;
    CriticalSection m_queueLock;
    std::deque<ComPtr<CCamerasShareMsg>> m_queue;
    size_t m_queuedFrames = 0;      // under the queue lock
    size_t m_queuedReplyBytes = 0;  // under the queue lock
    bool m_readable = false;
    bool m_writable = false;
    UINT_PTR m_socket = ~UINT_PTR(0);
    HANDLE m_event = nullptr;
};

class CCamerasShare : public CAMThread2 {
public:
    static constexpr int kSlotCount = 32;
    static constexpr int kFirstClientSlot = 2;
    static constexpr DWORD kBroadcastWaitMs = 500;

    explicit CCamerasShare(CCorvixMavrenDlg* owner);
    ~CCamerasShare() override;
    CCamerasShare(const CCamerasShare&) = delete;
    CCamerasShare& operator=(const CCamerasShare&) = delete;

    // Sets up the events, the listening socket and the thread. The socket listens
    // on the loopback interface unless 'anyHost'. E_UNEXPECTED when set up
    // already; E_FAIL when an event, the socket, bind, the selection, listen or
    // the thread fails.
    HRESULT Start(uint16_t port, bool anyHost = false);
    // Hands a message to every connection subscribed to the key. E_POINTER for
    // null arguments; E_FAIL without a thread or when the thread did not take it
    // within kBroadcastWaitMs; 0xFFFFFFFF when the thread ended meanwhile.
    HRESULT Broadcast(const wchar_t* key, CCamerasShareMsg* message);
    DWORD ThreadProc() override;

    // The port it listens on; 0 before a successful Start.
    uint16_t Port() const { return m_port; }
    CCorvixMavrenDlg* Owner() const { return m_owner; }
    // The slot for a new client: the first empty one, else the least loaded, the
    // lowest number on ties.
    static int ChooseClientSlot(const size_t (&counts)[kSlotCount]);

    // Server thread: every non-empty subscribed key, to the main window.
    void UpdateSharedCameras();

private:
    struct PendingBroadcast {
        CString key;
        ComPtr<CCamerasShareMsg> message;  // the request's own reference
        uint64_t ticket;
    };
    void AcceptClients();
    void ServeSlot(int slot);
    void ServeSignalledSlots();
    void ServeBroadcasts();

    CCorvixMavrenDlg* m_owner;
    bool m_winsock = false;  // Windows Sockets were started for this object
    std::vector<HANDLE> m_events;
    std::vector<std::list<ComPtr<CCamerasShareConnection>>> m_connections;
    UINT_PTR m_listener = ~UINT_PTR(0);
    uint16_t m_port = 0;
    int m_firstServed = 0;  // the client slot a round starts with, minus the first

    // The hand-over of broadcasts to the server thread.
    HANDLE m_broadcastEvent = nullptr;
    std::mutex m_broadcastMutex;
    std::condition_variable m_broadcastServed;
    std::deque<PendingBroadcast> m_pending;
    uint64_t m_lastTicket = 0;
    uint64_t m_servedTicket = 0;
    bool m_threadEnded = false;
};
