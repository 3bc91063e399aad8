// Socket headers come before the window headers.
#include <winsock2.h>

#include "outputs/CamerasShare.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "mainwindow/CorvixMavrenDlg.h"
#include "model/VideoSourcePlace.h"
#include "platform/HResult.h"
#include "sources/KRMediaEnum.h"

namespace {

constexpr wchar_t kCameraKeyPrefix[] = L"obj-moniker-";

} // namespace

CString SharedCameraKey(const CString& deviceName)
{
    CString key;
    MakeSourceObjectId(key, L"moniker", deviceName);
    return key;
}

void SharedCameraNames(const CString& key, CKRMediaEnum& devices, CString& deviceName, CString& friendlyName)
{
    const int prefix = int(wcslen(kCameraKeyPrefix));
    deviceName = key.Left(prefix) == kCameraKeyPrefix ? key.Mid(prefix) : key;
    const CKRMediaEnumDev& device = devices.FindByMoniker(deviceName);
    friendlyName = device.m_name;
    if (!device.m_displayName.IsEmpty()) deviceName = device.m_displayName;
}

// ---- Messages ----

ComPtr<CCamerasShareMsg> CCamerasShareMsg::Create(const void* bytes, size_t size)
{
    ComPtr<CCamerasShareMsg> message(new (std::nothrow) CCamerasShareMsg);
    if (!message) return message;
    try {
        message->m_body.resize(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (bytes && size) memcpy(message->m_body.data(), bytes, size);
    return message;
}

bool CCamerasShareMsg::IsFrame() const
{
    uint32_t tag = 0;
    if (m_body.size() >= 4) memcpy(&tag, m_body.data(), 4);
    return tag == kShareTagFrame;
}

// ---- Connections ----

const CCamerasShareConnection::Handler CCamerasShareConnection::kHandlers[] = {
    {kShareTagList, &CCamerasShareConnection::OnListRequest},
    {kShareTagSubscribe, &CCamerasShareConnection::OnSubscribe},
};

CCamerasShareConnection::CCamerasShareConnection(CCamerasShare* server) : CUnknown(L"", nullptr), m_server(server) {}

CCamerasShareConnection::~CCamerasShareConnection()
{
    if (m_socket != INVALID_SOCKET) closesocket(m_socket);
}

void CCamerasShareConnection::Attach(UINT_PTR socket, HANDLE event)
{
    m_socket = socket;
    m_event = event;
}

int CCamerasShareConnection::AppendBytes(std::vector<BYTE>& vector, const void* bytes, int size)
{
    if (!bytes || size <= 0) return 1;
    try {
        const auto* first = static_cast<const BYTE*>(bytes);
        vector.insert(vector.end(), first, first + size);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

HRESULT CCamerasShareConnection::SendData(const void* bytes, uint32_t size)
{
    const ComPtr<CCamerasShareMsg> message = CCamerasShareMsg::Create(bytes, size);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, message);
    return QueueMessage(message.Get());
}

HRESULT CCamerasShareConnection::QueueMessage(CCamerasShareMsg* message)
{
    RETURN_HR_IF_NULL(E_POINTER, message);
    {
        ScopedLock lock(m_queueLock);
        const bool frame = message->IsFrame();
        if (frame && m_queuedFrames >= kMaxQueuedFrames) return S_FALSE;
        RETURN_HR_IF(E_FAIL, !frame && m_queuedReplyBytes + message->m_body.size() > kMaxQueuedReplyBytes);
        try {
            m_queue.emplace_back(message);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        if (frame)
            ++m_queuedFrames;
        else
            m_queuedReplyBytes += message->m_body.size();
    }
    WSASetEvent(m_event);
    return S_OK;
}

HRESULT CCamerasShareConnection::OnNetworkEvents()
{
    // The slot's event is shared: the server resets it once before the slot's
    // connections look, so one connection's look never swallows another's news.
    WSANETWORKEVENTS events{};
    RETURN_HR_IF(E_FAIL, WSAEnumNetworkEvents(m_socket, nullptr, &events) != 0);
    if (events.lNetworkEvents & FD_READ) m_readable = true;
    if (events.lNetworkEvents & FD_WRITE) m_writable = true;
    const bool closing = (events.lNetworkEvents & FD_CLOSE) != 0;
    if (m_readable) {
        m_readable = false;
        RETURN_IF_FAILED(ReadAvailable(closing));
    }
    if (m_writable) {
        m_writable = false;
        RETURN_IF_FAILED(WriteQueued());
    }
    return closing ? E_FAIL : S_OK;
}

HRESULT CCamerasShareConnection::ReadAvailable(bool closing)
{
    uint32_t budget = kReadPerWake;
    for (;;) {
        // A body announced empty is never dispatched: the next length follows.
        if (m_in.phase == 1 && m_in.length == 0) m_in.Begin(0);
        if (!closing && budget == 0) {
            // Others get their turn; the server comes back for the rest (NeedsService).
            m_readable = true;
            return S_OK;
        }
        const uint32_t wanted = closing ? m_in.Left() : std::min(m_in.Left(), budget);
        const int got = recv(m_socket, reinterpret_cast<char*>(m_in.At(m_body.data())), int(wanted), 0);
        if (got == SOCKET_ERROR) return WSAGetLastError() == WSAEWOULDBLOCK ? S_OK : E_FAIL;
        if (got == 0) return S_OK;
        budget -= std::min(budget, uint32_t(got));
        if (!m_in.Moved(uint32_t(got))) continue;
        if (m_in.phase == 0) {
            RETURN_HR_IF(E_FAIL, m_in.length > kMaxBodyLength);
            if (m_body.size() < m_in.length) {
                try {
                    m_body.resize(m_in.length);
                } catch (const std::bad_alloc&) {
                    return E_OUTOFMEMORY;
                }
            }
            m_in.Begin(1);
        } else {
            const HRESULT handled = OnMessage(m_body.data(), m_in.length);
            m_in.Begin(0);
            RETURN_IF_FAILED(handled);
        }
    }
}

void CCamerasShareConnection::TakeNextMessage()
{
    ScopedLock lock(m_queueLock);
    while (!m_current && !m_queue.empty()) {
        m_current = std::move(m_queue.front());
        m_queue.pop_front();
    }
    if (!m_current) return;
    if (m_current->IsFrame())
        --m_queuedFrames;
    else
        m_queuedReplyBytes -= m_current->m_body.size();
    m_out.Begin(0);
    m_out.length = uint32_t(m_current->m_body.size());
}

HRESULT CCamerasShareConnection::WriteQueued()
{
    if (!m_current) TakeNextMessage();
    while (m_current) {
        if (m_out.Left()) {
            const int sent = send(m_socket, reinterpret_cast<const char*>(m_out.At(m_current->m_body.data())),
                                  int(m_out.Left()), 0);
            if (sent == SOCKET_ERROR) return WSAGetLastError() == WSAEWOULDBLOCK ? S_OK : E_FAIL;
            if (sent < 1) return S_OK;
            if (!m_out.Moved(uint32_t(sent))) continue;
        }
        if (m_out.phase == 0) {
            m_out.Begin(1);
        } else {
            m_current.Reset();
            TakeNextMessage();
        }
    }
    // The queue ran dry: the next queued message's wake-up sends at once.
    m_writable = true;
    return S_OK;
}

HRESULT CCamerasShareConnection::OnMessage(const BYTE* body, uint32_t size)
{
    if (!body || size < 4) return S_OK;
    uint32_t tag = 0;
    memcpy(&tag, body, 4);
    for (const Handler& handler : kHandlers)
        if (handler.tag == tag) return (this->*handler.handle)(body, size);
    return S_OK;
}

HRESULT CCamerasShareConnection::OnListRequest(const BYTE*, uint32_t)
{
    std::vector<BYTE> reply;
    bool appended = AppendBytes(reply, &kShareTagList, 4) != 0;
    const auto appendText = [&](const CString& text) {
        appended = appended && AppendBytes(reply, text.GetString(), (text.GetLength() + 1) * 2) != 0;
    };
    CKRMediaEnumVSrc devices;
    CCorvixMavrenDlg* owner = m_server->Owner();
    if (owner) {
        ScopedLock lock(owner->m_preloadedSourceLock);
        for (const auto& [key, entry] : owner->m_preloadedSources) {
            if (entry.m_kind != L"moniker") continue;
            CString deviceName, friendlyName;
            SharedCameraNames(key, devices, deviceName, friendlyName);
            appendText(friendlyName);
            appendText(deviceName);
        }
    }
    RETURN_HR_IF(E_OUTOFMEMORY, !appended);
    return SendData(reply.data(), uint32_t(reply.size()));
}

HRESULT CCamerasShareConnection::OnSubscribe(const BYTE* body, uint32_t size)
{
    std::wstring name((size - 4) / 2, L'\0');
    if (!name.empty()) memcpy(name.data(), body + 4, name.size() * 2);
    name.resize(wcsnlen(name.c_str(), name.size()));
    m_subscribed = name.c_str();
    m_subscribedKey = m_subscribed.IsEmpty() ? CString() : SharedCameraKey(m_subscribed);
    m_server->UpdateSharedCameras();
    return SendData(body, size);
}

// ---- The server ----

CCamerasShare::CCamerasShare(CCorvixMavrenDlg* owner)
    : CAMThread2(TRUE, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE), m_owner(owner)
{
    WSADATA data{};
    m_winsock = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

CCamerasShare::~CCamerasShare()
{
    Stop();
    for (size_t slot = 1; slot < m_events.size(); ++slot)
        if (m_events[slot]) WSACloseEvent(m_events[slot]);
    if (m_broadcastEvent) CloseHandle(m_broadcastEvent);
    if (m_listener != INVALID_SOCKET) closesocket(m_listener);
    m_connections.clear();
    m_pending.clear();
    if (m_winsock) WSACleanup();
}

HRESULT CCamerasShare::Start(uint16_t port, bool anyHost)
{
    RETURN_HR_IF(E_UNEXPECTED, !m_events.empty());
    try {
        m_events.assign(kSlotCount, nullptr);
        m_connections.resize(kSlotCount);
    } catch (const std::bad_alloc&) {
        m_events.clear();
        return E_OUTOFMEMORY;
    }
    m_events[0] = RequestEvent();
    for (int slot = 1; slot < kSlotCount; ++slot) {
        const WSAEVENT event = WSACreateEvent();
        RETURN_HR_IF(E_FAIL, event == WSA_INVALID_EVENT);
        m_events[slot] = event;
    }
    m_broadcastEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    RETURN_HR_IF(E_FAIL, !m_winsock || !m_broadcastEvent);
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    RETURN_HR_IF(E_FAIL, m_listener == INVALID_SOCKET);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(anyHost ? INADDR_ANY : INADDR_LOOPBACK);
    address.sin_port = htons(port);
    RETURN_HR_IF(E_FAIL, bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0);
    RETURN_HR_IF(E_FAIL, WSAEventSelect(m_listener, m_events[1], FD_ACCEPT) != 0);
    u_long nonBlocking = 1;
    ioctlsocket(m_listener, FIONBIO, &nonBlocking);
    RETURN_HR_IF(E_FAIL, listen(m_listener, 20) != 0);
    ScopedLock lock(m_accessLock);
    RETURN_HR_IF(E_FAIL, !StartThreadLocked());
    m_port = port;
    return S_OK;
}

HRESULT CCamerasShare::Broadcast(const wchar_t* key, CCamerasShareMsg* message)
{
    RETURN_HR_IF(E_POINTER, !key || !message);
    std::unique_lock<std::mutex> lock(m_broadcastMutex);
    RETURN_HR_IF(E_FAIL, !ThreadExists() || m_threadEnded);
    const uint64_t ticket = ++m_lastTicket;
    try {
        m_pending.push_back({key, message, ticket});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    SetEvent(m_broadcastEvent);
    const bool served = m_broadcastServed.wait_for(lock, std::chrono::milliseconds(kBroadcastWaitMs), [&] {
        return m_servedTicket >= ticket || m_threadEnded;
    });
    if (served && m_servedTicket >= ticket) return S_OK;
    // Not taken in time, or never: the frame is dropped.
    for (auto at = m_pending.begin(); at != m_pending.end(); ++at)
        if (at->ticket == ticket) {
            m_pending.erase(at);
            break;
        }
    return m_threadEnded ? HRESULT(0xFFFFFFFF) : E_FAIL;
}

void CCamerasShare::ServeBroadcasts()
{
    std::deque<PendingBroadcast> taken;
    {
        std::lock_guard<std::mutex> lock(m_broadcastMutex);
        taken.swap(m_pending);
    }
    if (taken.empty()) return;
    bool touched[kSlotCount] = {};
    for (const PendingBroadcast& broadcast : taken)
        for (int slot = kFirstClientSlot; slot < kSlotCount; ++slot)
            for (const ComPtr<CCamerasShareConnection>& connection : m_connections[slot])
                if (!connection->SubscribedKey().IsEmpty() && connection->SubscribedKey() == broadcast.key &&
                    connection->QueueMessage(broadcast.message.Get()) == S_OK)
                    touched[slot] = true;
    {
        std::lock_guard<std::mutex> lock(m_broadcastMutex);
        m_servedTicket = std::max(m_servedTicket, taken.back().ticket);
    }
    m_broadcastServed.notify_all();
    // Sending starts now rather than after the next wait.
    for (int slot = kFirstClientSlot; slot < kSlotCount; ++slot)
        if (touched[slot]) ServeSlot(slot);
}

void CCamerasShare::UpdateSharedCameras()
{
    std::set<CString> keys;
    for (auto& list : m_connections)
        for (const ComPtr<CCamerasShareConnection>& connection : list)
            if (!connection->SubscribedKey().IsEmpty()) keys.insert(connection->SubscribedKey());
    if (m_owner) m_owner->EnableSharedCameras(keys);
}

int CCamerasShare::ChooseClientSlot(const size_t (&counts)[kSlotCount])
{
    int best = kFirstClientSlot;
    for (int slot = kFirstClientSlot + 1; slot < kSlotCount && counts[best] > 0; ++slot)
        if (counts[slot] < counts[best]) best = slot;
    return best;
}

void CCamerasShare::AcceptClients()
{
    WSANETWORKEVENTS events{};
    WSAEnumNetworkEvents(m_listener, m_events[1], &events);
    for (;;) {
        ComPtr<CCamerasShareConnection> connection(new (std::nothrow) CCamerasShareConnection(this));
        if (!connection) return;
        const SOCKET client = accept(m_listener, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        size_t counts[kSlotCount] = {};
        for (int slot = 0; slot < kSlotCount; ++slot) counts[slot] = m_connections[slot].size();
        const int slot = ChooseClientSlot(counts);
        connection->Attach(client, m_events[slot]);
        u_long nonBlocking = 1;
        ioctlsocket(client, FIONBIO, &nonBlocking);
        if (WSAEventSelect(client, m_events[slot], FD_READ | FD_WRITE | FD_CLOSE) != 0) continue;
        try {
            m_connections[slot].push_back(connection);
        } catch (const std::bad_alloc&) {
            return;
        }
    }
}

void CCamerasShare::ServeSlot(int slot)
{
    // Reset before the connections look: whatever happens on the slot from now
    // on sets the event again, and an event set for a connection that leaves now
    // does not wake the loop for nobody, again and again.
    WSAResetEvent(m_events[slot]);
    auto& list = m_connections[slot];
    bool more = false;
    for (auto at = list.begin(); at != list.end();) {
        if (FAILED((*at)->OnNetworkEvents())) {
            at = list.erase(at);
        } else {
            more = more || (*at)->NeedsService();
            ++at;
        }
    }
    // A connection that stopped at its read budget has bytes waiting that no new
    // network event will announce.
    if (more) WSASetEvent(m_events[slot]);
}

void CCamerasShare::ServeSignalledSlots()
{
    // Every ready slot gets its turn in each round, starting one further each
    // time: a peer that keeps its socket full costs the others at most one read
    // budget, whichever slot it has.
    const int clientSlots = kSlotCount - kFirstClientSlot;
    m_firstServed = (m_firstServed + 1) % clientSlots;
    HANDLE inTurn[kSlotCount - kFirstClientSlot];
    for (int step = 0; step < clientSlots; ++step)
        inTurn[step] = m_events[kFirstClientSlot + (m_firstServed + step) % clientSlots];
    // One wait finds the next ready slot of the rest of the round: a wait that
    // finds nothing ready gives up the processor here, and one such wait per
    // slot left the thread far behind its clients on a busy machine.
    for (int step = 0; step < clientSlots;) {
        const DWORD ready = WaitForMultipleObjects(DWORD(clientSlots - step), inTurn + step, FALSE, 0);
        if (ready >= WAIT_OBJECT_0 + DWORD(clientSlots - step)) return;
        step += int(ready - WAIT_OBJECT_0);
        ServeSlot(kFirstClientSlot + (m_firstServed + step) % clientSlots);
        ++step;
    }
}

DWORD CCamerasShare::ThreadProc()
{
    for (;;) {
        DWORD request = 0;
        if (CheckRequest(&request)) {
            if (request == kRequestExit) {
                {
                    std::lock_guard<std::mutex> lock(m_broadcastMutex);
                    m_threadEnded = true;
                }
                m_broadcastServed.notify_all();
                Reply(0);
                return 0;
            }
            Reply(DWORD(E_NOTIMPL));
            continue;
        }
        ServeBroadcasts();
        HANDLE handles[kSlotCount + 1];
        std::copy(m_events.begin(), m_events.end(), handles);
        handles[kSlotCount] = m_broadcastEvent;
        const DWORD woke = WaitForMultipleObjects(kSlotCount + 1, handles, FALSE, 100);
        if (woke == WAIT_TIMEOUT || woke == WAIT_FAILED) continue;
        // The wait names the lowest ready event, so none below it is ready; every
        // ready client slot is served. A broadcast alone needs no look at the
        // slots: the next turn serves it and the slots it queued to.
        if (woke == WAIT_OBJECT_0 + 1) AcceptClients();
        if (woke < WAIT_OBJECT_0 + kSlotCount) ServeSignalledSlots();
    }
}
