// The downloader against a loopback HTTP server written for these tests
// (data/download_server.py, started once for the suite), and its page answers.
#include <iterator>
#include <string>
#include <vector>

#include "DownloadServer.h"
#include "HtmlDialogTesting.h"
#include "common/Test.h"
#include "html/AsyncDownloader.h"
#include "html/AsyncDownloaderCB.h"
#include "platform/Handles.h"

namespace {

constexpr wchar_t kAgent[] = L"Corvix/Tessaly";
constexpr DWORD kBuffer = 16384;

std::vector<BYTE> PseudoRandom(size_t count)
{
    std::vector<BYTE> bytes(count);
    uint64_t x = 1;
    for (BYTE& byte : bytes) {
        x = (x * 1103515245 + 12345) % 2147483648u;
        byte = BYTE(x >> 16);
    }
    return bytes;
}

// What the downloader reported, in order.
class RecordingCB : public IAsyncDownloaderCB {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_IUnknown && iid != __uuidof(IAsyncDownloaderCB)) return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&m_refs)); }
    STDMETHODIMP_(ULONG) Release() override { return ULONG(InterlockedDecrement(&m_refs)); }
    STDMETHODIMP OnData(const BYTE* bytes, DWORD count) override
    {
        data.emplace_back(bytes, bytes + count);
        nullData += bytes == nullptr;
        return S_OK;
    }
    STDMETHODIMP OnResult(HRESULT result) override
    {
        results.push_back(result);
        return S_OK;
    }
    std::vector<BYTE> Joined() const
    {
        std::vector<BYTE> all;
        for (const auto& piece : data) all.insert(all.end(), piece.begin(), piece.end());
        return all;
    }

    std::vector<std::vector<BYTE>> data;
    int nullData = 0;
    std::vector<HRESULT> results;
    LONG m_refs = 1;
};

class AsyncDownloader : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_port = download_server::Start();
        ASSERT_NE(s_port, 0) << "the test server did not start";
    }
    static void TearDownTestSuite() { download_server::Quit(s_port); }
    static CString Url(const wchar_t* path, int port = s_port)
    {
        return download_server::Url(port, path);
    }
    // True when the download ended within 'ms'.
    static bool WaitForEnd(const CAsyncDownloader& downloader, DWORD ms = 60000)
    {
        const ULONGLONG end = GetTickCount64() + ms;
        while (downloader.IsRunning() && GetTickCount64() < end) Sleep(5);
        return !downloader.IsRunning();
    }
    // Downloads 'url' whole; what was reported.
    static void Download(const CString& url, RecordingCB& callback, int pieceMode = 0, uint64_t limit = 0)
    {
        CAsyncDownloader downloader;
        if (limit) downloader.m_bodyLimit = limit;
        ASSERT_EQ(downloader.Start(url, &callback, kAgent, pieceMode, kBuffer), S_OK) << url;
        ASSERT_TRUE(WaitForEnd(downloader)) << url;
    }

    static int s_port;
};
int AsyncDownloader::s_port = 0;

TEST_F(AsyncDownloader, BodiesArriveExactlyWholeOrInPieces)
{
    const struct {
        const wchar_t* path;
        size_t size;
        int pieceMode;
        size_t calls;
    } cases[] = {
        {L"/bytes/0", 0, 0, 1},
        {L"/bytes/16384", 16384, 0, 1},
        {L"/bytes/16385", 16385, 0, 1},
        {L"/stream/50000", 50000, 0, 1},
        {L"/bytes/0", 0, 1, 0},        // pieces: the end is not reported
        {L"/stream/50000", 50000, 1, 0},  // as many pieces as the reads gave
    };
    for (const auto& c : cases) {
        RecordingCB callback;
        Download(Url(c.path), callback, c.pieceMode);
        EXPECT_TRUE(callback.results.empty()) << c.path;
        if (c.calls) {
            EXPECT_EQ(callback.data.size(), c.calls) << c.path;
        }
        EXPECT_EQ(callback.Joined(), PseudoRandom(c.size)) << c.path;
        if (!c.pieceMode && c.size == 0) {
            EXPECT_EQ(callback.nullData, 1);
        }
        EXPECT_EQ(callback.m_refs, 1) << c.path;  // the callback was let go
    }
}

TEST_F(AsyncDownloader, FailuresAndRefusedBodiesAreReportedOnce)
{
    const HRESULT tooLarge = HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    const struct {
        CString url;
        uint64_t limit;
        HRESULT result;  // S_OK: any failure
    } cases[] = {
        {Url(L"/", download_server::FreePort()), 0, HRESULT(0x80072EFD)},  // cannot connect
        {Url(L"/bytes/2001"), 2000, tooLarge},            // announced too long: refused before reading
        {Url(L"/stream/40000"), 20000, tooLarge},         // found too long while reading
        {Url(L"/redirect?to=ftp://127.0.0.1/"), 0, S_OK},
    };
    for (const auto& c : cases) {
        RecordingCB callback;
        Download(c.url, callback, 0, c.limit);
        EXPECT_TRUE(callback.data.empty()) << c.url;
        ASSERT_EQ(callback.results.size(), 1u) << c.url;
        if (c.result != S_OK) {
            EXPECT_EQ(callback.results[0], c.result) << c.url;
        }
        EXPECT_TRUE(FAILED(callback.results[0])) << c.url;
    }

    RecordingCB exact, redirected;
    Download(Url(L"/bytes/2000"), exact, 0, 2000);
    EXPECT_EQ(exact.Joined(), PseudoRandom(2000));
    Download(Url(L"/redirect?to=/bytes/10"), redirected);
    EXPECT_EQ(redirected.Joined(), PseudoRandom(10));
}

// A fetch is not the user's: it carries none of the user's cookies, answers no
// logon challenge, and keeps no cookie the server sets.
TEST_F(AsyncDownloader, FetchesSendNoStoredCookiesAndNoLogon)
{
    const auto text = [](const RecordingCB& callback) {
        const std::vector<BYTE> body = callback.Joined();
        return std::string(body.begin(), body.end());
    };
    const CString headers = Url(L"/headers");
    ASSERT_TRUE(InternetSetCookieW(headers, L"user", L"secret"));
    RecordingCB echoed;
    Download(headers, echoed);
    const std::string request = text(echoed);
    EXPECT_NE(request.find("Corvix/Tessaly"), std::string::npos) << request;  // the body is the request
    EXPECT_EQ(request.find("secret"), std::string::npos) << request;
    wchar_t cookies[512] = {};
    DWORD size = DWORD(std::size(cookies));
    ASSERT_TRUE(InternetGetCookieW(headers, nullptr, cookies, &size));
    EXPECT_EQ(CString(cookies), L"user=secret");

    RecordingCB challenged;
    Download(FormatString(L"http://me:pw@127.0.0.1:%d/auth", s_port), challenged);
    EXPECT_TRUE(challenged.results.empty());
    EXPECT_EQ(text(challenged), "denied");
}

TEST_F(AsyncDownloader, StartRefusesWhatItCannotFetch)
{
    RecordingCB callback;
    const struct {
        const wchar_t* url;
        IAsyncDownloaderCB* callback;
        const wchar_t* agent;
        DWORD buffer;
        HRESULT result;
    } cases[] = {
        {nullptr, &callback, kAgent, kBuffer, E_POINTER},
        {L"http://127.0.0.1/", nullptr, kAgent, kBuffer, E_POINTER},
        {L"http://127.0.0.1/", &callback, nullptr, kBuffer, E_POINTER},
        {L"http://127.0.0.1/", &callback, kAgent, 0, E_INVALIDARG},
        {L"", &callback, kAgent, kBuffer, E_INVALIDARG},
        {L"http://127.0.0.1/", &callback, L"", kBuffer, E_INVALIDARG},
        {L"ftp://127.0.0.1/", &callback, kAgent, kBuffer, E_INVALIDARG},
        {L"file:///c:/windows/win.ini", &callback, kAgent, kBuffer, E_INVALIDARG},
        {L"c:\\windows\\win.ini", &callback, kAgent, kBuffer, E_INVALIDARG},
    };
    CAsyncDownloader downloader;
    for (const auto& c : cases) {
        EXPECT_EQ(downloader.Start(c.url, c.callback, c.agent, 0, c.buffer), c.result) << (c.url ? c.url : L"null");
        EXPECT_FALSE(downloader.IsRunning());
    }
    EXPECT_TRUE(callback.data.empty() && callback.results.empty());
}

TEST_F(AsyncDownloader, AStoppedDownloadIsNeverReported)
{
    RecordingCB stalled, second;
    CAsyncDownloader downloader;
    ASSERT_EQ(downloader.Start(Url(L"/stall"), &stalled, kAgent, 0, kBuffer), S_OK);
    Sleep(100);
    ASSERT_EQ(downloader.Start(Url(L"/bytes/5"), &second, kAgent, 0, kBuffer), S_OK);
    ASSERT_TRUE(WaitForEnd(downloader));
    EXPECT_EQ(second.Joined(), PseudoRandom(5));
    EXPECT_TRUE(stalled.data.empty() && stalled.results.empty());
    EXPECT_EQ(stalled.m_refs, 1);

    // Start, stop and destroy at once, while the server holds back its headers
    // or the rest of a body.
    for (int i = 0; i < 200; ++i) {
        RecordingCB callback;
        const ULONGLONG start = GetTickCount64();
        {
            ComPtr<CAsyncDownloaderUnk> holder;
            ASSERT_EQ(CAsyncDownloaderUnk::Create(holder), S_OK);
            ASSERT_EQ(holder->m_downloader.Start(Url(i % 2 ? L"/trickle" : L"/stall"), &callback, kAgent, 0, kBuffer),
                      S_OK);
            if (i % 4 == 1) Sleep(20);  // the read is pending by now
            holder->m_downloader.Stop();
        }
        ASSERT_LT(GetTickCount64() - start, 30000u) << i;  // far below the server's stall: no wait for it
        EXPECT_TRUE(callback.data.empty() && callback.results.empty())
            << i << ": " << callback.data.size() << " pieces, result " << std::hex
            << (callback.results.empty() ? 0 : callback.results[0]) << std::dec;
        EXPECT_EQ(callback.m_refs, 1) << i;
    }
}

TEST_F(AsyncDownloader, PagesHearOfTheirDownloadInTheFrameThatAsked)
{
    const ComPtr<ICefBrowser> page = NewStandinBrowser();
    const ComPtr<IStandinControl> journal = ControlOf(page.Get());
    ComPtr<CAsyncDownloaderCB> callback;
    ASSERT_EQ(CAsyncDownloaderCB::Create(callback), S_OK);
    ASSERT_EQ(callback->SetTarget(page.Get(), 7, BStr(L"frm")), S_OK);

    CAsyncDownloader downloader;
    for (const CString& url : {Url(L"/bytes/0"), Url(L"/", download_server::FreePort())}) {
        ASSERT_EQ(downloader.Start(url, callback.Get(), kAgent, 0, kBuffer), S_OK);
        ASSERT_TRUE(WaitForEnd(downloader));
    }
    EXPECT_EQ(callback->OnData(reinterpret_cast<const BYTE*>("abcd"), 4), S_OK);
    const std::vector<CString> lines = JournalOf(journal.Get());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], L"ExecuteScriptInFrame(OnAsyncCallback(7, \"\");, frm)");
    EXPECT_EQ(lines[1], L"ExecuteScriptInFrame(OnAsyncCallback(7, -2147012867);, frm)");
    EXPECT_EQ(lines[2], L"ExecuteScriptInFrame(OnAsyncCallback(7, \"YWJjZA==\");, frm)");

    // The page went away: the download still ends, and nothing is called.
    ASSERT_EQ(callback->SetTarget(nullptr, 0, nullptr), S_OK);
    ASSERT_EQ(downloader.Start(Url(L"/bytes/3"), callback.Get(), kAgent, 0, kBuffer), S_OK);
    ASSERT_TRUE(WaitForEnd(downloader));
    EXPECT_EQ(callback->OnResult(E_FAIL), RPC_E_DISCONNECTED);
    EXPECT_EQ(JournalOf(journal.Get()).size(), 3u);
}

} // namespace
