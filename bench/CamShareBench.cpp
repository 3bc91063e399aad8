// Camera sharing: 1280x720 RGB24 frames from the grab callback through the
// server to 1 and to 4 loopback subscribers, each frame received by all before
// the next, against raw loopback socket sends of the same bytes to as many
// receivers in the same run.
#include <winsock2.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchHarness.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixPreloadedSourceId.h"
#include "outputs/CamerasShare.h"

namespace {

constexpr LONG kFrameBytes = 1280 * 720 * 3;
constexpr int kFrames = 40;
constexpr int kRepeats = 7;  // best of several: the machine is shared
const wchar_t kDevice[] = L"@device:pnp:bench";

bool ReceiveExactly(SOCKET socket, char* into, size_t count)
{
    while (count) {
        const int got = recv(socket, into, int(count), 0);
        if (got <= 0) return false;
        into += got;
        count -= size_t(got);
    }
    return true;
}

bool SendAll(SOCKET socket, const char* data, size_t count)
{
    while (count) {
        const int sent = send(socket, data, int(count), 0);
        if (sent <= 0) return false;
        data += sent;
        count -= size_t(sent);
    }
    return true;
}

SOCKET ConnectLoopback(uint16_t port)
{
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return client;
}

// A client that reads bodies and counts those it finished.
class Receiver {
public:
    explicit Receiver(SOCKET socket) : m_socket(socket) {}
    ~Receiver()
    {
        closesocket(m_socket);
        if (m_thread.joinable()) m_thread.join();
    }
    void Start()
    {
        m_thread = std::thread([this] {
            std::vector<char> body(16 + kFrameBytes);
            uint32_t length = 0;
            while (ReceiveExactly(m_socket, reinterpret_cast<char*>(&length), 4) && length <= body.size() &&
                   ReceiveExactly(m_socket, body.data(), length))
                ++received;
        });
    }
    SOCKET Socket() const { return m_socket; }
    std::atomic<int> received{0};

private:
    SOCKET m_socket;
    std::thread m_thread;
};

void WaitForAll(const std::vector<std::unique_ptr<Receiver>>& receivers, int count)
{
    for (const auto& receiver : receivers)
        while (receiver->received.load() < count) std::this_thread::yield();
}

double ShareSeconds(CCorvixMavrenDlg& dlg, int subscribers)
{
    CCamerasShare& server = *dlg.m_outputs.cameraShare;
    std::vector<std::unique_ptr<Receiver>> receivers;
    std::vector<BYTE> subscribe(4 + sizeof(kDevice));
    memcpy(subscribe.data(), &kShareTagSubscribe, 4);
    memcpy(subscribe.data() + 4, kDevice, sizeof(kDevice));
    for (int i = 0; i < subscribers; ++i) {
        auto receiver = std::make_unique<Receiver>(ConnectLoopback(server.Port()));
        const uint32_t length = uint32_t(subscribe.size());
        SendAll(receiver->Socket(), reinterpret_cast<const char*>(&length), 4);
        SendAll(receiver->Socket(), reinterpret_cast<const char*>(subscribe.data()), subscribe.size());
        receiver->Start();
        receivers.push_back(std::move(receiver));
    }
    WaitForAll(receivers, 1);  // the echoes
    ComPtr<CCorvixPreloadedSourceId> id(new CCorvixPreloadedSourceId(SharedCameraKey(kDevice), &dlg));
    std::vector<BYTE> frame(kFrameBytes, 0x5A);
    int sent = 1;
    const double seconds = BestSeconds(
        [&] {
            for (int i = 0; i < kFrames; ++i) {
                id->OnVideoGrab(0, DWORD(i), 0, frame.data(), kFrameBytes);
                WaitForAll(receivers, ++sent);
            }
        },
        kRepeats);
    return seconds / kFrames;
}

double RawSeconds(int receiversWanted)
{
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    listen(listener, 8);
    int length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<std::unique_ptr<Receiver>> receivers;
    std::vector<SOCKET> senders;
    for (int i = 0; i < receiversWanted; ++i) {
        receivers.push_back(std::make_unique<Receiver>(ConnectLoopback(ntohs(address.sin_port))));
        senders.push_back(accept(listener, nullptr, nullptr));
        receivers.back()->Start();
    }
    std::vector<char> message(4 + 12 + kFrameBytes, 0x5A);
    const uint32_t body = 12 + kFrameBytes;
    memcpy(message.data(), &body, 4);
    int sent = 0;
    const double seconds = BestSeconds(
        [&] {
            for (int i = 0; i < kFrames; ++i) {
                for (SOCKET sender : senders) SendAll(sender, message.data(), message.size());
                WaitForAll(receivers, ++sent);
            }
        },
        kRepeats);
    for (SOCKET sender : senders) closesocket(sender);
    receivers.clear();
    closesocket(listener);
    return seconds / kFrames;
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
    for (int subscribers : {1, 4}) {
        CCorvixMavrenDlg dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, L"bench-camshare");
        for (uint16_t port = 2000; port < 3000 && !dlg.m_outputs.cameraShare; ++port) {
            auto server = std::make_unique<CCamerasShare>(&dlg);
            if (SUCCEEDED(server->Start(port))) dlg.m_outputs.cameraShare = std::move(server);
        }
        if (!dlg.m_outputs.cameraShare) return 1;
        const double shared = ShareSeconds(dlg, subscribers);
        const double raw = RawSeconds(subscribers);
        const std::string name = "camshare frame 1280x720 RGB24 to " + std::to_string(subscribers) + " subscriber(s)";
        ReportFigure(name.c_str(), shared * 1000.0, "ms", shared / raw);
        dlg.m_outputs.cameraShare.reset();
    }
    WSACleanup();
    CoUninitialize();
    return 0;
}
