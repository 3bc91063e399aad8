#include "common/Test.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/LogCapture.h"
#include "common/WaitUntil.h"
#include "core/KRPipesConn.h"
#include "core/KRPipesConnect.h"
#include "core/KRPipesServer.h"
#include "platform/Handles.h"

namespace {

using namespace std::string_literals;

constexpr DWORD kWaitMs = 60000;

CString UniquePipeName()
{
    static LONG counter = 0;
    CString name;
    name.Format(L"\\\\.\\pipe\\corvix-test-%u-%d", unsigned(GetCurrentProcessId()), int(InterlockedIncrement(&counter)));
    return name;
}

std::string Bytes(const void* data, size_t length)
{
    return data ? std::string(static_cast<const char*>(data), length) : std::string();
}

struct Received {
    CString connection;
    CString command;
    std::string payload;
    bool hadPayload;
};

// What every test connection saw, in order, across threads.
class Journal {
public:
    void Add(Received entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    std::vector<Received> Entries()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    bool WaitFor(size_t count)
    {
        return WaitUntil([&] { return Entries().size() >= count; });
    }

private:
    std::mutex m_mutex;
    std::vector<Received> m_entries;
};

// Records what arrives; with 'echo' it answers every message with "echo:" and the same payload.
class CTestConn : public CKRPipesConn {
public:
    // 'alive', when given, counts this connection while it exists.
    CTestConn(Journal& journal, const wchar_t* label, bool echo, std::atomic<LONG>* alive = nullptr)
        : CKRPipesConn(TRUE), m_journal(journal), m_label(label), m_echo(echo),
          m_disconnected(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_alive(alive)
    {
        if (m_alive) ++*m_alive;
    }
    ~CTestConn() override
    {
        if (m_alive) --*m_alive;
    }

    HRESULT OnMessage(const wchar_t* command, const BYTE* payload, DWORD length) override
    {
        m_journal.Add({m_label, command, Bytes(payload, length), payload != nullptr});
        if (m_echo) return SendCommand(CString(L"echo:") + command, length, payload);
        return 0;
    }
    HRESULT OnRawData(const BYTE* data, DWORD length) override
    {
        std::lock_guard<std::mutex> lock(m_rawMutex);
        m_raw.append(Bytes(data, length));
        m_rawPieces.push_back(length);
        return 0;
    }
    void OnDisconnected() override { SetEvent(m_disconnected.Get()); }

    std::string Raw(std::vector<DWORD>* pieces = nullptr)
    {
        std::lock_guard<std::mutex> lock(m_rawMutex);
        if (pieces) *pieces = m_rawPieces;
        return m_raw;
    }
    HANDLE Disconnected() const { return m_disconnected.Get(); }

private:
    Journal& m_journal;
    CString m_label;
    bool m_echo;
    UniqueHandle m_disconnected;
    std::mutex m_rawMutex;
    std::string m_raw;
    std::vector<DWORD> m_rawPieces;
    std::atomic<LONG>* m_alive;
};

// Echoing connections; request 1000 answers how many connections are listed.
class CTestServer : public CKRPipesServer {
public:
    explicit CTestServer(Journal& journal) : CKRPipesServer(TRUE), m_journal(journal) {}
    ~CTestServer() override { Stop(0); }

    ComPtr<CKRPipesConn> CreateConnection() override
    {
        return ComPtr<CKRPipesConn>(new CTestConn(m_journal, L"server", true, &m_alive));
    }
    DWORD OnRequest(DWORD code) override { return code == 0 ? DWORD(Connections().size()) : 100 + code; }
    // The server's connections, listed or not yet released. Not asked of the accept
    // thread: a request cuts the wait of a client that connects at that moment.
    DWORD ConnectionCount() const { return DWORD(m_alive.load()); }

private:
    std::atomic<LONG> m_alive{0};
    Journal& m_journal;
};

ComPtr<CTestConn> ConnectClient(Journal& journal, const CString& name, const wchar_t* label)
{
    // The server offers one instance at a time: between two accepts the name is briefly absent.
    ComPtr<CTestConn> client(new CTestConn(journal, label, false));
    EXPECT_TRUE(WaitUntil([&] { return client->Connect(name, kWaitMs, 0) == S_OK; }));
    return client;
}

// A plain client end of the pipe for writing hand-made frames.
UniqueHandle OpenRawClient(const CString& name)
{
    UniqueHandle pipe;
    WaitUntil([&] {
        pipe.Reset(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        return pipe.IsValid();
    });
    return pipe;
}

void AppendText(std::string& out, const wchar_t* text)
{
    out.append(reinterpret_cast<const char*>(text), (wcslen(text) + 1) * sizeof(wchar_t));
}

std::string Le32(DWORD value)
{
    std::string out(4, '\0');
    WriteLe32(reinterpret_cast<BYTE*>(out.data()), value);
    return out;
}

std::string Frame(const std::string& body)
{
    return Le32(DWORD(body.size())) + body;
}

std::string MessageBody(DWORD tag, const wchar_t* command, const std::string& rest = {})
{
    std::string body = Le32(tag);
    AppendText(body, command);
    return body + rest;
}

void WriteAll(HANDLE pipe, const std::string& bytes)
{
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(pipe, bytes.data(), DWORD(bytes.size()), &written, nullptr));
    ASSERT_EQ(written, bytes.size());
}

// Reads one frame from a blocking pipe; empty when the pipe broke.
std::string ReadFrame(HANDLE pipe)
{
    auto readExactly = [&](size_t count) {
        std::string out(count, '\0');
        size_t have = 0;
        while (have < count) {
            DWORD got = 0;
            if (!ReadFile(pipe, out.data() + have, DWORD(count - have), &got, nullptr) || got == 0) return std::string();
            have += got;
        }
        return out;
    };
    const std::string length = readExactly(4);
    if (length.size() != 4) return {};
    return readExactly(ReadLe32(reinterpret_cast<const BYTE*>(length.data())));
}

// An echoing server on a fresh pipe name.
class PipeServerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(server.Start(name, 0), S_OK); }

    Journal journal;
    const CString name = UniquePipeName();
    CTestServer server{journal};
};

// A plain one-instance server end, with 'client' connected to it.
UniqueHandle ServeRawTo(CTestConn* client, const CString& name, DWORD bufferSize = 4096)
{
    UniqueHandle server(CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, bufferSize,
                                         bufferSize, 0, nullptr));
    EXPECT_TRUE(server.IsValid());
    EXPECT_EQ(client->Connect(name, kWaitMs, 0), S_OK);
    ConnectNamedPipe(server.Get(), nullptr);
    return server;
}

// A 4096-byte block named after 'purpose' and this process, starting with 'content'.
ComPtr<CKRPipesMemData> NewBlock(const wchar_t* purpose, const std::string& content = {})
{
    CString name;
    name.Format(L"corvix-test-%s-%u", purpose, unsigned(GetCurrentProcessId()));
    ComPtr<CKRPipesMemData> block;
    EXPECT_EQ(CKRPipesMemData::Create(name, 4096, block.Put()), S_OK);
    if (block && block->LockView()) {
        memcpy(block->View(), content.data(), content.size());
        block->UnlockView();
    }
    return block;
}

// A 'msg2' of 'command' whose payload is the whole of 'block', as a peer sends it.
ComPtr<CKRPipesMsg> SharedMessage(const wchar_t* command, CKRPipesMemData* block)
{
    ComPtr<CKRPipesMsg> message(new CKRPipesMsg());
    message->SetMemData(block);
    const CString& name = block->Name();
    const size_t nameBytes = (size_t(name.GetLength()) + 1) * sizeof(wchar_t);
    BYTE* payload = nullptr;
    EXPECT_EQ(message->Build(command, 4 + nameBytes, &payload), S_OK);
    if (!payload) return message;
    WriteLe32(payload, block->Size());
    memcpy(payload + 4, name.GetString(), nameBytes);
    return message;
}

ULONG RefCount(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

TEST(KRPipesConnect, ServerInstanceWaitsInSlicesUntilAClientOrAStop)
{
    const CString name = UniquePipeName();
    CKRPipesConnect connect;
    UniqueHandle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE pipe = nullptr;
    EXPECT_EQ(connect.CreateAndConnect(&pipe, name, 0, stop.Get()), S_FALSE);
    EXPECT_TRUE(connect.HasPendingInstance());
    UniqueHandle client = OpenRawClient(name);
    ASSERT_TRUE(client.IsValid());
    ASSERT_EQ(connect.CreateAndConnect(&pipe, name, 0, stop.Get()), S_OK) << "the same instance, now connected";
    UniqueHandle server(pipe);
    EXPECT_FALSE(connect.HasPendingInstance());

    EXPECT_EQ(connect.CreateAndConnect(&pipe, name, 0, stop.Get()), S_FALSE);
    SetEvent(stop.Get());
    EXPECT_EQ(connect.CreateAndConnect(&pipe, name, 0, stop.Get()), E_ABORT);
    EXPECT_FALSE(connect.HasPendingInstance());

    // A client that connects just as the stop comes is let go as well.
    ResetEvent(stop.Get());
    EXPECT_EQ(connect.CreateAndConnect(&pipe, name, 0, stop.Get()), S_FALSE);
    UniqueHandle late = OpenRawClient(name);
    ASSERT_TRUE(late.IsValid());
    SetEvent(stop.Get());
    pipe = nullptr;
    EXPECT_EQ(connect.CreateAndConnect(&pipe, name, 0, stop.Get()), E_ABORT);
    EXPECT_EQ(pipe, nullptr);
    EXPECT_FALSE(connect.HasPendingInstance());
    DWORD written = 0;
    EXPECT_FALSE(WriteFile(late.Get(), "x", 1, &written, nullptr)) << "the instance was closed";

    EXPECT_EQ(connect.CreateAndConnect(&pipe, UniquePipeName(), 1, nullptr), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(PipeServerTest, ServesSeveralClientsAndDropsThoseThatLeave)
{
    std::vector<ComPtr<CTestConn>> clients;
    for (const wchar_t* label : {L"one", L"two", L"three"}) clients.push_back(ConnectClient(journal, name, label));
    ASSERT_TRUE(WaitUntil([&] { return server.ConnectionCount() == 3; }));

    const std::string big(100000, 'x');
    clients[0]->SendCommand(L"hello", 5, "first");
    clients[1]->SendCommand(L"empty", 0, nullptr);
    clients[2]->SendCommand(L"big", DWORD(big.size()), big.data());
    ASSERT_TRUE(journal.WaitFor(6));
    std::map<CString, Received> echoes;
    for (const Received& r : journal.Entries())
        if (r.connection != L"server") echoes[r.connection] = r;
    EXPECT_EQ(echoes[L"one"].command, L"echo:hello");
    EXPECT_EQ(echoes[L"one"].payload, "first");
    EXPECT_EQ(echoes[L"two"].command, L"echo:empty");
    EXPECT_FALSE(echoes[L"two"].hadPayload);
    EXPECT_EQ(echoes[L"three"].payload, big);

    EXPECT_EQ(server.CallWorker(CKRPipesServer::kUserRequestBase), 3u) << "all three listed";
    EXPECT_EQ(server.CallWorker(1005), 105u);
    EXPECT_EQ(server.CallWorker(2), DWORD(E_UNEXPECTED));

    clients[1]->Close(0);
    EXPECT_TRUE(WaitUntil([&] { return server.ConnectionCount() == 2; })) << "a client that leaves is dropped";
}

TEST(KRPipesServer, StopEndsEveryConnectionAndStartMovesToANewName)
{
    Journal journal;
    const LONG objectsBefore = CUnknown::ObjectCount();
    {
        CTestServer server(journal);
        const CString first = UniquePipeName();
        ASSERT_EQ(server.Start(first, 0), S_OK);
        ComPtr<CTestConn> a = ConnectClient(journal, first, L"a");
        ComPtr<CTestConn> b = ConnectClient(journal, first, L"b");
        ASSERT_TRUE(WaitUntil([&] { return server.ConnectionCount() == 2; }));

        const CString second = UniquePipeName();
        ASSERT_EQ(server.Start(second, 0), S_OK);
        const HANDLE ends[2] = {a->Disconnected(), b->Disconnected()};
        EXPECT_EQ(WaitForMultipleObjects(2, ends, TRUE, kWaitMs), WAIT_OBJECT_0) << "restart closes the old links";
        EXPECT_EQ(server.ConnectionCount(), 0u);

        ComPtr<CTestConn> c = ConnectClient(journal, second, L"c");
        ASSERT_TRUE(WaitUntil([&] { return server.ConnectionCount() == 1; }));
        EXPECT_EQ(server.Stop(0), 0u);
        EXPECT_EQ(WaitForSingleObject(c->Disconnected(), kWaitMs), WAIT_OBJECT_0);
        EXPECT_FALSE(server.ThreadExists());
        EXPECT_FALSE(server.HasPendingInstance());
        UniqueHandle refused(CreateFileW(second, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_FALSE(refused.IsValid()) << "nobody listens after Stop";
    }
    EXPECT_EQ(CUnknown::ObjectCount(), objectsBefore) << "every connection was released";
}

TEST_F(PipeServerTest, IgnoresEmptyShortAndUnknownBodiesAndKeepsTheLink)
{
    UniqueHandle client = OpenRawClient(name);
    ASSERT_TRUE(client.IsValid());

    std::string unterminated = Le32(kPipeTagMessage) + "a\0b"s;
    WriteAll(client.Get(), Frame("") + Frame("ab") + Frame("abc") + Frame(unterminated) +
                               Frame(MessageBody(0x12345678, L"other")) + Frame(MessageBody(kPipeTagMessage, L"bare")) +
                               Frame(MessageBody(kPipeTagMessage, L"after", "tail")));
    ASSERT_TRUE(journal.WaitFor(2));
    const std::vector<Received> entries = journal.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].command, L"bare");
    EXPECT_FALSE(entries[0].hadPayload);
    EXPECT_EQ(entries[1].command, L"after");
    EXPECT_EQ(entries[1].payload, "tail");
    EXPECT_EQ(ReadFrame(client.Get()), MessageBody(kPipeTagMessage, L"echo:bare"));
}

TEST_F(PipeServerTest, SharedPayloadsAreReadFromTheMappingAndAcknowledged)
{
    ComPtr<CTestConn> client = ConnectClient(journal, name, L"client");

    ComPtr<CKRPipesMemData> block = NewBlock(L"block", "shared bytes");
    ASSERT_TRUE(block);
    ASSERT_EQ(client->Send(SharedMessage(L"frame", block.Get()).Get()), S_OK);
    ASSERT_TRUE(journal.WaitFor(2));
    const Received atServer = journal.Entries()[0];
    EXPECT_EQ(atServer.command, L"frame");
    ASSERT_EQ(atServer.payload.size(), 4096u);
    EXPECT_EQ(atServer.payload.substr(0, 12), "shared bytes");
    // The acknowledgement frees the block that waited in the sender's pending list.
    EXPECT_TRUE(WaitUntil([&] { return RefCount(static_cast<IUnknown*>(block.Get())) == 1; }));
}

// A sender whose peer runs in an app container.
class CAppContainerConn : public CTestConn {
public:
    using CTestConn::CTestConn;
    void SetAppContainer() { m_appContainer = TRUE; }
};

TEST(KRPipesConn, SharedPayloadsGoInlineToAnAppContainerPeer)
{
    Journal journal;
    ComPtr<CAppContainerConn> client(new CAppContainerConn(journal, L"client", false));
    client->SetAppContainer();
    UniqueHandle server = ServeRawTo(client.Get(), UniquePipeName());

    ComPtr<CKRPipesMemData> block = NewBlock(L"inline", "inline");
    ASSERT_TRUE(block);
    ASSERT_EQ(client->Send(SharedMessage(L"frame", block.Get()).Get()), S_OK);
    std::string payload(4096, '\0');
    memcpy(payload.data(), "inline", 6);
    EXPECT_EQ(ReadFrame(server.Get()), MessageBody(kPipeTagMessage, L"frame", payload));
}

TEST_F(PipeServerTest, SharedPayloadThatCannotBeMappedIsLoggedAndStillAcknowledged)
{
    UniqueHandle client = OpenRawClient(name);
    ASSERT_TRUE(client.IsValid());

    ComPtr<CKRPipesMemData> small = NewBlock(L"small");
    ASSERT_TRUE(small);

    struct Case { CString mapping; DWORD size; const wchar_t* logged; };
    const Case cases[] = {
        {L"corvix-test-no-such-mapping", 16, L"MOpen failed: 2\n"},
        // Announcing more than the mapping holds must not expose what lies beyond it.
        {small->Name(), 1u << 20, L"MOpenMap failed: "},
    };
    for (const Case& c : cases) {
        LogCapture log;
        std::string rest = Le32(c.size);
        AppendText(rest, c.mapping);
        WriteAll(client.Get(), Frame(MessageBody(kPipeTagShared, L"frame", rest)));
        std::string ackBody = Le32(kPipeTagAck);
        AppendText(ackBody, c.mapping);
        std::string got = ReadFrame(client.Get());
        if (got.substr(0, 4) != Le32(kPipeTagAck)) got = ReadFrame(client.Get());  // past the echo
        EXPECT_EQ(got, ackBody);
        EXPECT_NE(log.Text().find(c.logged), std::wstring::npos) << log.Text();
    }
    const std::vector<Received> entries = journal.Entries();
    ASSERT_EQ(entries.size(), 2u);
    for (const Received& r : entries) EXPECT_FALSE(r.hadPayload);
}

TEST_F(PipeServerTest, APeerThatReadsNothingEndsItsLinkAtTheQueueBoundAndLogsLittle)
{
    UniqueHandle client = OpenRawClient(name);
    ASSERT_TRUE(client.IsValid());
    ASSERT_TRUE(WaitUntil([&] { return server.ConnectionCount() == 1; }));
    LogCapture log;
    // Each message names a mapping that does not exist: one log line and an
    // acknowledgement of 60 KB, which this client never reads.
    std::string rest = Le32(16);
    AppendText(rest, std::wstring(30000, L'm').c_str());
    const std::string frame = Frame(MessageBody(kPipeTagShared, L"x", rest));
    const size_t enough = 4 * size_t(CKRPipesConn::kDefaultMaxQueuedBytes / frame.size());
    size_t sent = 0;
    for (DWORD written = 0; sent < enough; ++sent)
        if (!WriteFile(client.Get(), frame.data(), DWORD(frame.size()), &written, nullptr)) break;
    EXPECT_LT(sent, enough) << "the server ended the link";
    EXPECT_TRUE(WaitUntil([&] { return server.ConnectionCount() == 0; }));
    const std::wstring text = log.Text();
    size_t failures = 0;
    for (size_t at = text.find(L"MOpen failed"); at != std::wstring::npos; at = text.find(L"MOpen failed", at + 1))
        ++failures;
    EXPECT_EQ(failures, size_t(CKRPipesConn::kMaxLogLinesPerLink));
    EXPECT_NE(text.find(L"further lines of this link are left out"), std::wstring::npos);
    EXPECT_NE(text.find(L"the link ends"), std::wstring::npos) << text;
}

TEST_F(PipeServerTest, OversizeAnnouncementDropsOnlyThatClient)
{
    ComPtr<CTestConn> good = ConnectClient(journal, name, L"good");
    UniqueHandle bad = OpenRawClient(name);
    ASSERT_TRUE(bad.IsValid());
    ASSERT_TRUE(WaitUntil([&] { return server.ConnectionCount() == 2; }));

    LogCapture log;
    WriteAll(bad.Get(), Le32(0xFFFFFFF0u) + "body that never ends");
    EXPECT_EQ(ReadFrame(bad.Get()), "") << "the server ended that link";
    EXPECT_TRUE(WaitUntil([&] { return server.ConnectionCount() == 1; }));
    EXPECT_NE(log.Text().find(L"4294967280 bytes refused"), std::wstring::npos) << log.Text();

    // A client that leaves in the middle of a frame is dropped the same way.
    UniqueHandle halfway = OpenRawClient(name);
    ASSERT_TRUE(halfway.IsValid());
    ASSERT_TRUE(WaitUntil([&] { return server.ConnectionCount() == 2; })) << server.ConnectionCount();
    WriteAll(halfway.Get(), Le32(100) + "only part");
    halfway.Reset();
    EXPECT_TRUE(WaitUntil([&] { return server.ConnectionCount() == 1; }));

    good->SendCommand(L"still", 0, nullptr);
    ASSERT_TRUE(journal.WaitFor(2));
    EXPECT_EQ(journal.Entries()[1].command, L"echo:still");
}

TEST(KRPipesConn, RawModeDeliversTheFirstByteAloneThenPiecesOfAtMost256)
{
    Journal journal;
    ComPtr<CTestConn> client(new CTestConn(journal, L"raw", false));
    client->SetRawMode(true);
    UniqueHandle server = ServeRawTo(client.Get(), UniquePipeName());

    WriteAll(server.Get(), "A");
    ASSERT_TRUE(WaitUntil([&] { return client->Raw() == "A"; }));
    std::string more;
    for (int i = 0; i < 700; ++i) more += char('a' + i % 26);
    WriteAll(server.Get(), more);
    ASSERT_TRUE(WaitUntil([&] { return client->Raw().size() == 701; }));
    std::vector<DWORD> pieces;
    EXPECT_EQ(client->Raw(&pieces), "A" + more);
    EXPECT_EQ(pieces.front(), 1u);
    for (DWORD piece : pieces) EXPECT_LE(piece, 256u);
}

TEST(KRPipesConn, PauseHoldsBothDirectionsUntilResume)
{
    Journal journal;
    ComPtr<CTestConn> client(new CTestConn(journal, L"client", false));
    UniqueHandle server = ServeRawTo(client.Get(), UniquePipeName());

    client->Pause();
    client->SendCommand(L"held", 0, nullptr);
    WriteAll(server.Get(), Frame(MessageBody(kPipeTagMessage, L"in1")) + Frame(MessageBody(kPipeTagMessage, L"in2")));
    Sleep(300);
    DWORD waiting = 1;
    ASSERT_TRUE(PeekNamedPipe(server.Get(), nullptr, 0, nullptr, &waiting, nullptr));
    EXPECT_EQ(waiting, 0u) << "nothing written while paused";
    EXPECT_TRUE(journal.Entries().empty()) << "nothing delivered while paused";

    client->Resume();
    EXPECT_EQ(ReadFrame(server.Get()), MessageBody(kPipeTagMessage, L"held"));
    ASSERT_TRUE(journal.WaitFor(2));
    EXPECT_EQ(journal.Entries()[0].command, L"in1");
    EXPECT_EQ(journal.Entries()[1].command, L"in2");
}

TEST(KRPipesConn, AMessageLargerThanTheQueueBoundStillReachesAReadingPeer)
{
    Journal journal;
    ComPtr<CTestConn> client(new CTestConn(journal, L"client", false));
    UniqueHandle server = ServeRawTo(client.Get(), UniquePipeName());
    const std::string payload(size_t(CKRPipesConn::kDefaultMaxQueuedBytes) + 1000, 'p');
    ASSERT_EQ(client->SendCommand(L"big", DWORD(payload.size()), payload.data()), S_OK);
    const std::string frame = ReadFrame(server.Get());
    EXPECT_EQ(frame.size(), MessageBody(kPipeTagMessage, L"big").size() + payload.size());
    EXPECT_TRUE(frame == MessageBody(kPipeTagMessage, L"big", payload)) << "the whole message, unchanged";
    EXPECT_EQ(client->SendCommand(L"after", 0, nullptr), S_OK) << "the link goes on";
    EXPECT_EQ(ReadFrame(server.Get()), MessageBody(kPipeTagMessage, L"after"));
}

TEST(KRPipesConn, ConnectFailsOnAMissingOrBusyPipe)
{
    Journal journal;
    ComPtr<CTestConn> client(new CTestConn(journal, L"client", false));
    EXPECT_EQ(client->Connect(UniquePipeName(), 0, 0), E_FAIL);

    const CString name = UniquePipeName();
    UniqueHandle server(CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 512, 512, 0, nullptr));
    ASSERT_TRUE(server.IsValid());
    UniqueHandle first = OpenRawClient(name);
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(client->Connect(name, 0, 0), E_FAIL);
}

// Counts what it receives; each message costs a millisecond, so a peer that writes
// without pause keeps the pipe full.
class CSlowConn : public CKRPipesConn {
public:
    CSlowConn() : CKRPipesConn(TRUE) {}
    HRESULT OnMessage(const wchar_t*, const BYTE*, DWORD) override
    {
        ++m_messages;
        Sleep(1);
        return 0;
    }
    std::atomic<long> m_messages{0};
};

TEST(KRPipesConn, CloseReturnsWhileThePeerKeepsThePipeFull)
{
    ComPtr<CSlowConn> client(new CSlowConn());
    const CString name = UniquePipeName();
    UniqueHandle server(CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0,
                                         nullptr));
    ASSERT_TRUE(server.IsValid());
    ASSERT_EQ(client->Connect(name, kWaitMs, 0), S_OK);
    ConnectNamedPipe(server.Get(), nullptr);

    std::string batch;
    for (int i = 0; i < 256; ++i) batch += Frame(MessageBody(kPipeTagMessage, L"tick"));
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // Bounded: it ends when asked, when the link goes, or after a minute.
        const DWORD start = GetTickCount();
        DWORD written = 0;
        while (!stop && GetTickCount() - start < 60000 &&
               WriteFile(server.Get(), batch.data(), DWORD(batch.size()), &written, nullptr)) {
        }
    });
    ASSERT_TRUE(WaitUntil([&] { return client->m_messages > 50; }));

    // A guard against a hang, not a speed check.
    std::atomic<bool> returned{false};
    std::thread closer([&] {
        client->Close(0);
        returned = true;
    });
    const bool closed = WaitUntil([&] { return returned.load(); });
    stop = true;
    closer.join();
    writer.join();
    EXPECT_TRUE(closed) << "Close waited for the peer to stop writing";
}

// Counts the handler calls that arrive once its destructor has begun.
class CDyingConn : public CKRPipesConn {
public:
    CDyingConn(HANDLE peer, std::atomic<int>& late) : CKRPipesConn(TRUE), m_peer(peer), m_late(late) {}
    ~CDyingConn() override
    {
        m_dying = true;
        // The peer goes on talking while this part of the object goes.
        const std::string frame = Frame(MessageBody(kPipeTagMessage, L"late"));
        DWORD written = 0;
        WriteFile(m_peer, frame.data(), DWORD(frame.size()), &written, nullptr);
        Sleep(300);
    }
    HRESULT OnMessage(const wchar_t*, const BYTE*, DWORD) override
    {
        Note();
        return 0;
    }
    void OnDisconnected() override { Note(); }
    void OnThreadEnd() override { Note(); }

private:
    void Note()
    {
        if (m_dying) ++m_late;
    }
    HANDLE m_peer;
    std::atomic<int>& m_late;
    std::atomic<bool> m_dying{false};
};

TEST(KRPipesConn, NoHandlerRunsOnceTheConnectionIsBeingDestroyed)
{
    std::atomic<int> late{0};
    const CString name = UniquePipeName();
    UniqueHandle server(CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
    ASSERT_TRUE(server.IsValid());
    ComPtr<CDyingConn> client(new CDyingConn(server.Get(), late));
    ASSERT_EQ(client->Connect(name, kWaitMs, 0), S_OK);
    ConnectNamedPipe(server.Get(), nullptr);
    const LONG objectsBefore = CUnknown::ObjectCount();
    client.Reset();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(CUnknown::ObjectCount(), objectsBefore - 1) << "the last reference took the connection";
}

} // namespace
