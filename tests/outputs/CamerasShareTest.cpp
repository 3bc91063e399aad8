// Camera sharing over TCP: a socket client of the test's own against the server
// of a main window, the frames of a preloaded camera's grab node, and the bounds
// that keep one client or one stalled thread from harming the others.
#include <winsock2.h>
#include <iphlpapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/FakeDeviceEnum.h"
#include "common/StandinGraphs.h"
#include "common/Test.h"
#include "common/WaitUntil.h"
#include "interfaces/GraphNodes.h"
#include "interfaces/VideoGrab.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixPreloadedSourceId.h"
#include "mainwindow/MainDlgTesting.h"
#include "outputs/CamerasShare.h"
#include "platform/Variant.h"
#include "sources/KRMediaEnum.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Body(uint32_t tag, const std::wstring& text = {}, bool nul = true)
{
    Bytes body(4);
    memcpy(body.data(), &tag, 4);
    const auto* chars = reinterpret_cast<const BYTE*>(text.c_str());
    body.insert(body.end(), chars, chars + (text.size() + (nul ? 1 : 0)) * 2);
    return body;
}

// What a 'list' reply holds after its tag: UTF-16 texts, each with its NUL.
std::vector<std::wstring> Texts(const Bytes& body)
{
    std::vector<std::wstring> texts;
    std::wstring text;
    for (size_t at = 4; at + 1 < body.size(); at += 2) {
        const wchar_t c = wchar_t(body[at] | (body[at + 1] << 8));
        if (c) {
            text.push_back(c);
        } else {
            texts.push_back(text);
            text.clear();
        }
    }
    return texts;
}

uint32_t TagOf(const Bytes& body)
{
    uint32_t tag = 0;
    if (body.size() >= 4) memcpy(&tag, body.data(), 4);
    return tag;
}

// A client of its own: blocking socket, length-prefixed bodies.
class ShareClient {
public:
    explicit ShareClient(uint16_t port)
    {
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        m_connected = connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~ShareClient() { Close(); }
    ShareClient(const ShareClient&) = delete;
    ShareClient& operator=(const ShareClient&) = delete;

    bool Connected() const { return m_connected; }
    void Close()
    {
        if (m_socket != INVALID_SOCKET) closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    bool SendRaw(const void* data, size_t size)
    {
        return send(m_socket, static_cast<const char*>(data), int(size), 0) == int(size);
    }
    bool Send(const Bytes& body)
    {
        const uint32_t length = uint32_t(body.size());
        return SendRaw(&length, 4) && (body.empty() || SendRaw(body.data(), body.size()));
    }
    // The next body within the time; false on a timeout or a closed connection.
    bool Receive(Bytes& body, DWORD timeoutMs = 60000)
    {
        uint32_t length = 0;
        if (!ReceiveRaw(&length, 4, timeoutMs)) return false;
        body.resize(length);
        return length == 0 || ReceiveRaw(body.data(), length, timeoutMs);
    }
    // True when nothing arrives within the time.
    bool Silent(DWORD timeoutMs = 300)
    {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_socket, &readable);
        timeval wait{LONG(timeoutMs / 1000), LONG(timeoutMs % 1000) * 1000};
        return select(0, &readable, nullptr, nullptr, &wait) == 0;
    }
    // True when the server closed the connection within the time.
    bool Dropped(DWORD timeoutMs = 60000)
    {
        char byte = 0;
        SetTimeout(timeoutMs);
        return recv(m_socket, &byte, 1, 0) <= 0 && WSAGetLastError() != WSAETIMEDOUT;
    }

private:
    void SetTimeout(DWORD timeoutMs)
    {
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof timeoutMs);
    }
    bool ReceiveRaw(void* data, size_t size, DWORD timeoutMs)
    {
        SetTimeout(timeoutMs);
        auto* at = static_cast<char*>(data);
        while (size) {
            const int got = recv(m_socket, at, int(size), 0);
            if (got <= 0) return false;
            at += got;
            size -= size_t(got);
        }
        return true;
    }

    SOCKET m_socket = INVALID_SOCKET;
    bool m_connected = false;
};

class CamerasShareTest : public ::testing::Test {
protected:
    CamerasShareTest() : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"camshare")) {}
    void SetUp() override
    {
        WSADATA data{};
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        for (uint16_t port = 2000; port < 3000 && !dlg.m_outputs.cameraShare; ++port) {
            auto server = std::make_unique<CCamerasShare>(&dlg);
            if (SUCCEEDED(server->Start(port))) dlg.m_outputs.cameraShare = std::move(server);
        }
        ASSERT_TRUE(dlg.m_outputs.cameraShare);
    }
    void TearDown() override
    {
        dlg.m_outputs.cameraShare.reset();
        WSACleanup();
    }
    CCamerasShare& Server() { return *dlg.m_outputs.cameraShare; }
    // A broadcast the server's thread did not take in time is dropped (E_FAIL), as
    // it may be on a loaded machine: sent again until taken, within a minute.
    HRESULT BroadcastTaken(const CString& key, CCamerasShareMsg* message)
    {
        HRESULT hr = E_FAIL;
        for (const ULONGLONG end = GetTickCount64() + 60000; hr == E_FAIL && GetTickCount64() < end;)
            hr = Server().Broadcast(key, message);
        return hr;
    }
    std::unique_ptr<ShareClient> Connect()
    {
        auto client = std::make_unique<ShareClient>(Server().Port());
        EXPECT_TRUE(client->Connected());
        return client;
    }
    // A preloaded camera whose graph has a grab node calling the entry's id object.
    ComPtr<IStandinControl> AddCamera(const CString& key, const wchar_t* kind = L"moniker")
    {
        ScopedLock lock(dlg.m_preloadedSourceLock);
        ExtSourceEntry& entry = dlg.m_preloadedSources[key];
        entry.m_kind = kind;
        entry.m_objectId = key;
        entry.m_objects[ExtSourceEntry::kPreloadedId] = (new CCorvixPreloadedSourceId(key, &dlg))->GetNonDelegatingUnknown();
        const ComPtr<IGraphBuilderEngine> graph = ScriptedGraph({{L"Effect:KRVideoGrab", L""}});
        ComPtr<IUnknown> node;
        EXPECT_EQ(graph->GetNode(BStr(L"Effect:KRVideoGrab"), node.Put()), S_OK);
        ComPtr<IKRVideoGrab> grab;
        ComPtr<IKRVideoGrabCB> callback;
        EXPECT_EQ(node.As(grab), S_OK);
        EXPECT_EQ(entry.m_objects[ExtSourceEntry::kPreloadedId].As(callback), S_OK);
        grab->SetCallback(callback.Get());
        entry.m_objects[ExtSourceEntry::kGrabEffect] = node;
        entry.m_objects[ExtSourceEntry::kCaptureGraph] = graph;
        return ControlOf(node.Get());
    }
    static size_t Count(IStandinControl* node, const wchar_t* line)
    {
        size_t count = 0;
        for (const CString& entry : JournalOf(node)) count += entry == line;
        return count;
    }
    static void PushFrame(IStandinControl* node, LONG size, LONG value2 = 0)
    {
        Variant arguments[2];
        arguments[0].vt = arguments[1].vt = VT_I4;
        arguments[0].lVal = size;
        arguments[1].lVal = value2;
        node->Fire(BStr(L"frame"), 2, arguments, nullptr);
    }
    static ComPtr<CCamerasShareMsg> Frame(uint32_t counter, size_t size)
    {
        Bytes body = Body(kShareTagFrame, {}, false);
        body.resize(12 + size, BYTE(counter));
        memcpy(body.data() + 4, &counter, 4);
        return CCamerasShareMsg::Create(body.data(), body.size());
    }

    CCorvixMavrenDlg dlg;
};

TEST(CamerasShareSlots, FirstEmptySlotElseLeastLoadedLowestFirst)
{
    struct Case {
        std::vector<std::pair<int, size_t>> loads;  // slot, connections
        int expected;
    };
    const Case cases[] = {
        {{}, 2},
        {{{2, 1}, {3, 1}, {4, 1}}, 5},
        {{{2, 1}, {3, 1}, {4, 1}, {5, 0}, {6, 1}}, 5},
        {{{2, 2}, {3, 1}, {4, 2}}, 5},
    };
    for (const Case& c : cases) {
        size_t counts[CCamerasShare::kSlotCount] = {};
        for (const auto& [slot, count] : c.loads) counts[slot] = count;
        EXPECT_EQ(CCamerasShare::ChooseClientSlot(counts), c.expected);
    }
    // Every client slot taken once: the 31st client goes to slot 2; slot 5 left: slot 5.
    size_t full[CCamerasShare::kSlotCount] = {};
    for (int slot = 2; slot < CCamerasShare::kSlotCount; ++slot) full[slot] = 1;
    EXPECT_EQ(CCamerasShare::ChooseClientSlot(full), 2);
    full[2] = 2;
    full[5] = 0;
    EXPECT_EQ(CCamerasShare::ChooseClientSlot(full), 5);
    full[5] = 1;
    full[7] = 0;
    full[3] = 2;
    EXPECT_EQ(CCamerasShare::ChooseClientSlot(full), 7);
}

TEST(CamerasShareNames, DeviceNamesAndKeysMapBothWays)
{
    FakeSystemDeviceEnum fake;
    ASSERT_EQ(fake.Registration(), S_OK);
    fake.SetDevices(kCategoryVideoInput, {FakeDevice::Named(L"Front Cam", L"@device:pnp:\\\\?\\USB#Front")});
    CKRMediaEnumVSrc devices;
    const CString key = SharedCameraKey(L"@device:pnp:\\\\?\\USB#Front");
    EXPECT_EQ(key, L"obj-moniker-@device:pnp:\\\\?\\usb#front");
    CString deviceName, friendlyName;
    SharedCameraNames(key, devices, deviceName, friendlyName);
    EXPECT_EQ(deviceName, L"@device:pnp:\\\\?\\USB#Front");
    EXPECT_EQ(friendlyName, L"Front Cam");
    SharedCameraNames(L"obj-moniker-@device:pnp:gone", devices, deviceName, friendlyName);
    EXPECT_EQ(deviceName, L"@device:pnp:gone");
    EXPECT_EQ(friendlyName, L"");
}

TEST_F(CamerasShareTest, ListensOnTheLoopbackInterfaceOnly)
{
    // Other tests open sockets meanwhile: the table may grow between the calls.
    ULONG size = 0;
    std::vector<BYTE> buffer;
    DWORD read = ERROR_INSUFFICIENT_BUFFER;
    for (int attempt = 0; attempt < 5 && read == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        buffer.resize(size + 64 * sizeof(MIB_TCPROW));
        size = ULONG(buffer.size());
        read = GetTcpTable(reinterpret_cast<MIB_TCPTABLE*>(buffer.data()), &size, FALSE);
    }
    ASSERT_EQ(read, DWORD(NO_ERROR));
    const auto* table = reinterpret_cast<const MIB_TCPTABLE*>(buffer.data());
    std::vector<DWORD> addresses;
    for (DWORD i = 0; i < table->dwNumEntries; ++i)
        if (table->table[i].dwState == MIB_TCP_STATE_LISTEN && ntohs(u_short(table->table[i].dwLocalPort)) == Server().Port())
            addresses.push_back(ntohl(table->table[i].dwLocalAddr));
    EXPECT_EQ(addresses, std::vector<DWORD>{INADDR_LOOPBACK});
}

TEST_F(CamerasShareTest, ListAnswersTheCamerasOnly)
{
    auto client = Connect();
    Bytes reply;
    ASSERT_TRUE(client->Send(Body(kShareTagList, {}, false)) && client->Receive(reply));
    EXPECT_EQ(reply, Body(kShareTagList, {}, false));  // the tag alone

    AddCamera(L"obj-moniker-@device:pnp:cam1");
    AddCamera(L"obj-extsrc-mixer", L"extsrc");
    ASSERT_TRUE(client->Send(Body(kShareTagList, L"ignored")) && client->Receive(reply));
    EXPECT_EQ(TagOf(reply), kShareTagList);
    EXPECT_EQ(Texts(reply), (std::vector<std::wstring>{std::wstring(), L"@device:pnp:cam1"}));
}

TEST_F(CamerasShareTest, SubscribeSwitchesGrabbingAndEchoesTheWholeBody)
{
    const ComPtr<IStandinControl> first = AddCamera(L"obj-moniker-@device:pnp:cam1");
    const ComPtr<IStandinControl> second = AddCamera(L"obj-moniker-@device:pnp:cam2");
    auto one = Connect(), two = Connect();
    Bytes body = Body(kShareTagSubscribe, std::wstring(L"@device:pnp:CAM1") + L'\0' + L"tail");
    body.push_back(0x7F);  // an odd last byte
    Bytes echo;
    ASSERT_TRUE(one->Send(body) && one->Receive(echo));
    EXPECT_EQ(echo, body);
    EXPECT_EQ(Count(first.Get(), L"SetIntParameter(enable, 1)"), 1u);
    EXPECT_EQ(Count(second.Get(), L"SetIntParameter(enable, 0)"), 1u);

    // The other client's empty name: the first client's camera stays on.
    ASSERT_TRUE(two->Send(Body(kShareTagSubscribe, {}, false)) && two->Receive(echo));
    EXPECT_EQ(echo, Body(kShareTagSubscribe, {}, false));
    EXPECT_EQ(Count(first.Get(), L"SetIntParameter(enable, 1)"), 2u);
    EXPECT_EQ(Count(first.Get(), L"SetIntParameter(enable, 0)"), 0u);
}

TEST_F(CamerasShareTest, ShortUnknownAndEmptyBodiesAreIgnored)
{
    const ComPtr<IStandinControl> camera = AddCamera(L"obj-moniker-@device:pnp:cam1");
    auto client = Connect();
    EXPECT_TRUE(client->Send({'t', 's', 'i'}));
    EXPECT_TRUE(client->Send({'x', 'x', 'x', 'x', 1, 2}));
    EXPECT_TRUE(client->Send({}));
    EXPECT_TRUE(client->Silent());
    Bytes reply;
    ASSERT_TRUE(client->Send(Body(kShareTagList, {}, false)) && client->Receive(reply));
    EXPECT_EQ(TagOf(reply), kShareTagList);

    // A body announced and never finished: dropped without a call.
    auto partial = Connect();
    const uint32_t length = 20;
    const Bytes start = Body(kShareTagSubscribe, L"cam", false);
    ASSERT_TRUE(partial->SendRaw(&length, 4) && partial->SendRaw(start.data(), start.size()));
    partial->Close();
    Sleep(300);
    EXPECT_EQ(Count(camera.Get(), L"SetIntParameter(enable, 0)") + Count(camera.Get(), L"SetIntParameter(enable, 1)"), 0u);
}

TEST_F(CamerasShareTest, AnOversizeAnnouncementEndsOnlyThatConnection)
{
    auto client = Connect(), other = Connect();
    const uint32_t huge = 1u << 30;
    ASSERT_TRUE(other->SendRaw(&huge, 4));
    EXPECT_TRUE(other->Dropped());
    Bytes reply;
    ASSERT_TRUE(client->Send(Body(kShareTagList, {}, false)) && client->Receive(reply));
    EXPECT_EQ(TagOf(reply), kShareTagList);
}

TEST_F(CamerasShareTest, FramesReachTheSubscribersOfTheirCamera)
{
    auto a1 = Connect(), a2 = Connect(), b = Connect();
    Bytes echo;
    for (const auto& [client, name] : {std::pair{a1.get(), L"@device:pnp:a"}, std::pair{a2.get(), L"@device:pnp:a"},
                                       std::pair{b.get(), L"@device:pnp:b"}})
        ASSERT_TRUE(client->Send(Body(kShareTagSubscribe, name)) && client->Receive(echo));
    const CString keyA = SharedCameraKey(L"@device:pnp:a");
    for (uint32_t counter = 1; counter <= 3; ++counter)
        EXPECT_EQ(BroadcastTaken(keyA, Frame(counter, 100).Get()), S_OK);
    for (ShareClient* client : {a1.get(), a2.get()})
        for (uint32_t counter = 1; counter <= 3; ++counter) {
            Bytes frame;
            ASSERT_TRUE(client->Receive(frame));
            EXPECT_EQ(frame, Bytes(Frame(counter, 100)->m_body));
        }
    EXPECT_TRUE(b->Silent());
    EXPECT_EQ(BroadcastTaken(SharedCameraKey(L"@device:pnp:nobody"), Frame(9, 10).Get()), S_OK);
    EXPECT_EQ(Server().Broadcast(nullptr, Frame(9, 10).Get()), E_POINTER);
    EXPECT_EQ(Server().Broadcast(keyA, nullptr), E_POINTER);
    CCamerasShare idle(&dlg);
    EXPECT_EQ(idle.Broadcast(keyA, Frame(9, 10).Get()), E_FAIL);
}

TEST_F(CamerasShareTest, TheGrabCallbackPacksFramesForTheCamerasClients)
{
    const CString key = L"obj-moniker-@device:pnp:cam1";
    const ComPtr<IStandinControl> camera = AddCamera(key);
    auto client = Connect();
    Bytes echo;
    ASSERT_TRUE(client->Send(Body(kShareTagSubscribe, L"@device:pnp:cam1")) && client->Receive(echo));
    PushFrame(camera.Get(), 6, 77);
    Bytes frame;
    ASSERT_TRUE(client->Receive(frame));
    ASSERT_EQ(frame.size(), 18u);
    uint32_t values[3] = {};
    memcpy(values, frame.data(), 12);
    EXPECT_EQ(values[0], kShareTagFrame);
    EXPECT_EQ(values[1], 1u);  // the node's counter
    EXPECT_EQ(values[2], 77u);
    EXPECT_EQ(Bytes(frame.begin() + 12, frame.end()), Bytes(6, 1));

    // No bytes: nothing is sent.
    ComPtr<IKRVideoGrabCB> callback;
    {
        ScopedLock lock(dlg.m_preloadedSourceLock);
        ASSERT_EQ(dlg.m_preloadedSources[key].m_objects[ExtSourceEntry::kPreloadedId].As(callback), S_OK);
    }
    BYTE byte = 0;
    EXPECT_EQ(callback->OnVideoGrab(0, 1, 2, &byte, 0), S_OK);
    EXPECT_EQ(callback->OnVideoGrab(0, 1, 2, nullptr, 5), S_OK);
    EXPECT_TRUE(client->Silent());
}

TEST_F(CamerasShareTest, AClientThatDoesNotReadSkipsFramesAndHoldsNoOneBack)
{
    auto reader = Connect(), stalled = Connect();
    Bytes echo;
    for (ShareClient* client : {reader.get(), stalled.get()})
        ASSERT_TRUE(client->Send(Body(kShareTagSubscribe, L"@device:pnp:a")) && client->Receive(echo));
    const CString key = SharedCameraKey(L"@device:pnp:a");
    constexpr uint32_t kFrames = 40;
    constexpr size_t kFrameSize = 1280 * 720 * 3;
    for (uint32_t counter = 1; counter <= kFrames; ++counter) {
        ASSERT_EQ(BroadcastTaken(key, Frame(counter, kFrameSize).Get()), S_OK);
        Bytes frame;
        ASSERT_TRUE(reader->Receive(frame)) << counter;
        uint32_t got = 0;
        memcpy(&got, frame.data() + 4, 4);
        EXPECT_EQ(got, counter);
    }
    // The stalled client gets the frames that were waiting, then nothing more.
    uint32_t received = 0, last = 0;
    Bytes frame;
    while (stalled->Receive(frame, 1000)) {
        ++received;
        memcpy(&last, frame.data() + 4, 4);
    }
    EXPECT_GE(received, 1u);
    EXPECT_LT(received, kFrames);
}

TEST_F(CamerasShareTest, SubscribingWhileASyncStopsTheCameraCompletes)
{
    const CString key = L"obj-moniker-@device:pnp:cam1";
    const ComPtr<IStandinControl> camera = AddCamera(key);
    ComPtr<IGraphBuilderEngine> graph;
    {
        ScopedLock lock(dlg.m_preloadedSourceLock);
        ASSERT_EQ(dlg.m_preloadedSources[key].m_objects[ExtSourceEntry::kCaptureGraph].As(graph), S_OK);
    }
    auto client = Connect();
    const Bytes subscribe = Body(kShareTagSubscribe, L"@device:pnp:cam1");
    Bytes echo;
    ASSERT_TRUE(client->Send(subscribe) && client->Receive(echo));

    ULONGLONG stopTime = 0;
    {
        // The window's thread stops the camera under the preloaded-sources lock,
        // while the server waits for that lock and the camera's frame waits for
        // the server.
        ScopedLock lock(dlg.m_preloadedSourceLock);
        ASSERT_TRUE(client->Send(subscribe));
        Sleep(200);
        PushFrame(camera.Get(), 16);
        Sleep(100);
        const ULONGLONG start = GetTickCount64();
        EXPECT_EQ(graph->SetParameter(BStr(L"state\\state"), BStr(L"stopped")), S_OK);
        stopTime = GetTickCount64() - start;
    }
    EXPECT_LT(stopTime, 3000u);
    ASSERT_TRUE(client->Receive(echo));
    EXPECT_EQ(echo, subscribe);
    // Whatever the broadcast gave, the capture engine hears 0.
    EXPECT_TRUE(WaitUntil([&] { return Count(camera.Get(), L"OnVideoGrab(1) = 0x00000000") == 1; }));
}

} // namespace
