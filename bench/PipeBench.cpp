// Pipe transport against raw pipe I/O of the same bytes in the same run:
// - 8 MiB messages from a server connection to its client, against WriteFile and
//   ReadFile of the same bytes on a raw pipe with the same buffer sizes;
// - the round trip of a small message echoed by the server, against a raw echo.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchHarness.h"
#include "core/KRPipesConn.h"
#include "core/KRPipesServer.h"
#include "platform/Handles.h"

namespace {

constexpr DWORD kBigMessage = 8u << 20;
constexpr int kBigMessages = 8;
constexpr int kRoundTrips = 1000;
constexpr DWORD kPipeBuffer = 512;
constexpr DWORD kWaitMs = 30000;
// Best of several runs: this machine is shared with other builds.
constexpr int kRepeats = 9;

CString PipeName(const wchar_t* purpose)
{
    CString name;
    name.Format(L"\\\\.\\pipe\\corvix-bench-%s-%u", purpose, unsigned(GetCurrentProcessId()));
    return name;
}

// ---- raw baselines ----

struct RawPair {
    UniqueHandle server;
    UniqueHandle client;
};

RawPair OpenRawPair(const wchar_t* purpose)
{
    const CString name = PipeName(purpose);
    RawPair pair;
    pair.server.Reset(CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1,
                                       kPipeBuffer, kPipeBuffer, 0, nullptr));
    pair.client.Reset(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ConnectNamedPipe(pair.server.Get(), nullptr);
    return pair;
}

bool ReadExactly(HANDLE pipe, BYTE* into, DWORD count)
{
    while (count) {
        DWORD got = 0;
        if (!ReadFile(pipe, into, count, &got, nullptr) || got == 0) return false;
        into += got;
        count -= got;
    }
    return true;
}

bool WriteAll(HANDLE pipe, const BYTE* bytes, DWORD count)
{
    DWORD written = 0;
    return WriteFile(pipe, bytes, count, &written, nullptr) && written == count;
}

template <class Body> HANDLE StartThread(Body* body)
{
    return CreateThread(
        nullptr, 0, [](LPVOID p) -> DWORD { (*static_cast<Body*>(p))(); return 0; }, body, 0, nullptr);
}

double RawThroughput(const std::vector<BYTE>& payload)
{
    RawPair pair = OpenRawPair(L"raw-bulk");
    std::vector<BYTE> received(payload.size());
    return BestSeconds([&] {
        auto writer = [&] {
            for (int i = 0; i < kBigMessages; ++i) WriteAll(pair.server.Get(), payload.data(), DWORD(payload.size()));
        };
        UniqueHandle thread(StartThread(&writer));
        for (int i = 0; i < kBigMessages; ++i) ReadExactly(pair.client.Get(), received.data(), DWORD(received.size()));
        WaitForSingleObject(thread.Get(), kWaitMs);
    }, kRepeats);
}

double RawRoundTrip(DWORD frameBytes)
{
    RawPair pair = OpenRawPair(L"raw-echo");
    std::atomic<bool> stop{false};
    auto echo = [&] {
        std::vector<BYTE> frame(frameBytes);
        while (ReadExactly(pair.server.Get(), frame.data(), frameBytes) && !stop)
            WriteAll(pair.server.Get(), frame.data(), frameBytes);
    };
    UniqueHandle thread(StartThread(&echo));
    std::vector<BYTE> frame(frameBytes, 7);
    const double seconds = BestSeconds([&] {
        for (int i = 0; i < kRoundTrips; ++i) {
            WriteAll(pair.client.Get(), frame.data(), frameBytes);
            ReadExactly(pair.client.Get(), frame.data(), frameBytes);
        }
    }, kRepeats);
    stop = true;
    pair.client.Reset();  // the echo thread's read fails and it ends
    WaitForSingleObject(thread.Get(), kWaitMs);
    return seconds;
}

// ---- through the transport ----

// Counts what arrives and signals each message; echoes when asked.
class CBenchConn : public CKRPipesConn {
public:
    explicit CBenchConn(bool echo) : CKRPipesConn(TRUE), m_echo(echo), m_arrived(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    HRESULT OnMessage(const wchar_t* command, const BYTE* payload, DWORD length) override
    {
        if (m_echo) return SendCommand(command, length, payload);
        m_bytes += length;
        SetEvent(m_arrived.Get());
        return 0;
    }
    HANDLE Arrived() const { return m_arrived.Get(); }
    uint64_t m_bytes = 0;

private:
    bool m_echo;
    UniqueHandle m_arrived;
};

class CBenchServer : public CKRPipesServer {
public:
    CBenchServer() : CKRPipesServer(TRUE), m_added(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~CBenchServer() override { Stop(0); }
    ComPtr<CKRPipesConn> CreateConnection() override { return ComPtr<CKRPipesConn>(new CBenchConn(true)); }
    void OnConnectionAdded(CKRPipesConn* connection) override
    {
        m_connection = connection;
        SetEvent(m_added.Get());
    }
    ComPtr<CKRPipesConn> m_connection;
    UniqueHandle m_added;
};

struct Session {
    CBenchServer server;
    ComPtr<CBenchConn> client;

    explicit Session(const wchar_t* purpose)
    {
        const CString name = PipeName(purpose);
        server.Start(name, 0);
        client = new CBenchConn(false);
        const DWORD start = GetTickCount();
        while (client->Connect(name, kWaitMs, 0) != S_OK && GetTickCount() - start < kWaitMs) Sleep(5);
        WaitForSingleObject(server.m_added.Get(), kWaitMs);
    }
    ~Session() { client->Close(0); }
};

// Whether every wait of the run saw its message: a link that ended would
// otherwise cost a time-out per message and report nonsense.
bool g_allArrived = true;

void AwaitArrival(CBenchConn& connection)
{
    if (g_allArrived && WaitForSingleObject(connection.Arrived(), kWaitMs) != WAIT_OBJECT_0) g_allArrived = false;
}

double TransportThroughput(const std::vector<BYTE>& payload)
{
    Session session(L"bulk");
    CKRPipesConn* sender = session.server.m_connection.Get();
    if (!sender) {
        g_allArrived = false;
        return 0;
    }
    // The whole burst waits for the reader at once: a link sending frames in
    // bursts is given a bound that holds them.
    sender->SetMaxQueuedBytes(uint64_t(kBigMessages) * (payload.size() + 4096));
    return BestSeconds([&] {
        for (int i = 0; i < kBigMessages; ++i) {
            // The payload is written straight from its buffer, as a chunk after the head.
            ComPtr<CKRPipesMsg> message(new CKRPipesMsg());
            message->Build(L"frame", 0, nullptr);
            CKRPipesMsgChunk chunk;
            chunk.outside = payload.data();
            chunk.outsideLength = DWORD(payload.size());
            message->AppendChunk(chunk);
            sender->Send(message.Get());
        }
        for (int i = 0; i < kBigMessages; ++i) AwaitArrival(*session.client.Get());
    }, kRepeats);
}

double TransportRoundTrip(DWORD payloadBytes)
{
    Session session(L"echo");
    std::vector<BYTE> payload(payloadBytes, 7);
    return BestSeconds([&] {
        for (int i = 0; i < kRoundTrips; ++i) {
            session.client->SendCommand(L"ping", payloadBytes, payload.data());
            AwaitArrival(*session.client.Get());
        }
    }, kRepeats);
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<BYTE> payload(kBigMessage);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = BYTE(i * 31);

    const double raw = RawThroughput(payload);
    const double transport = TransportThroughput(payload);
    const double mebibytes = double(kBigMessages) * kBigMessage / double(1 << 20);
    ReportFigure("pipe_8mib_messages_server_to_client", mebibytes / transport, "MiB/s", transport / raw);

    // A frame of "ping" with 16 payload bytes: length, tag, command with terminator, payload.
    constexpr DWORD kSmallPayload = 16;
    const DWORD frameBytes = 4 + 4 + 10 + kSmallPayload;
    const double rawEcho = RawRoundTrip(frameBytes);
    const double transportEcho = TransportRoundTrip(kSmallPayload);
    ReportFigure("pipe_small_message_round_trip", transportEcho / kRoundTrips * 1e6, "us", transportEcho / rawEcho);
    CoUninitialize();
    if (!g_allArrived) std::printf("pipe: FAILED, a message did not arrive within %lu ms\n", kWaitMs);
    return g_allArrived ? 0 : 1;
}
