// The virtual-camera pipe server: the media-type text it offers, the two
// messages a client gets, the events its reports give the main window, and the
// bounds that keep one client from harming the server or the others.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/Test.h"
#include "common/WaitUntil.h"
#include "core/Base64Codec.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenDlgUIEvent.h"
#include "mainwindow/MainDlgTesting.h"
#include "outputs/CorvixMavrenCamFormat.h"
#include "platform/BitmapHeader.h"
#include "platform/MediaType.h"

namespace {

constexpr DWORD kWaitMs = 60000;

// A client as the virtual camera runs it: keeps what the server sends.
class CCamClient : public CKRPipesConn {
public:
    CCamClient() : CKRPipesConn(TRUE) {}
    HRESULT OnMessage(const wchar_t* command, const BYTE*, DWORD) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.emplace_back(command);
        return S_OK;
    }
    std::vector<CString> Messages()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }

private:
    std::mutex m_mutex;
    std::vector<CString> m_messages;
};

CString FormatCommand(const AM_MEDIA_TYPE& type, const wchar_t* name = L"format")
{
    CKeyValueNode node;
    node.m_name = name;
    EXPECT_TRUE(WriteMediaType(node, type));
    CString text;
    node.Format(text);
    return text;
}

CString VideoCommand(const GUID& subtype, int width, int height, WORD bits)
{
    AM_MEDIA_TYPE type{};
    EXPECT_EQ(BuildVideoMediaType(type, width, height, subtype, bits, 333333), S_OK);
    const CString text = FormatCommand(type);
    CoTaskMemFree(type.pbFormat);
    return text;
}

// A format block of the given type and size whose bitmap header sits where that type keeps it.
CString BlockCommand(const GUID& formatType, ULONG size, LONG headerOffset, int width, int height)
{
    std::vector<BYTE> block(size);
    const BITMAPINFOHEADER header = MakeBitmapHeader(width, height, 16, 0x32595559);
    if (headerOffset + sizeof(header) <= size) memcpy(&block[headerOffset], &header, sizeof(header));
    AM_MEDIA_TYPE type{};
    type.majortype = kMediaTypeVideo;
    type.subtype = kSubtypeYuy2;
    type.formattype = formatType;
    type.cbFormat = size;
    type.pbFormat = block.data();
    return FormatCommand(type);
}

class VCamPipeServer : public ::testing::Test {
protected:
    // A message-only window takes the queue's wake-ups; the events wait in the queue.
    VCamPipeServer() : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"vcampipe"))
    {
        dlg.m_hWnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~VCamPipeServer() override { DestroyWindow(std::exchange(dlg.m_hWnd, nullptr)); }
    void SetUp() override
    {
        instance = TestChannel(L"vcamserver");
        ASSERT_EQ(dlg.m_camFormat.StartServer(instance), S_OK);
    }
    void TearDown() override { dlg.m_camFormat.Stop(0); }

    ComPtr<CCamClient> Connect()
    {
        ComPtr<CCamClient> client(new CCamClient);
        const CString pipe = FormatString(L"\\\\.\\pipe\\Tessaly_KRSplitProcServ_%s_VIDEO", instance);
        EXPECT_TRUE(WaitUntil([&] { return client->Connect(pipe, kWaitMs, 0) == S_OK; }));
        EXPECT_TRUE(WaitUntil([&] { return client->Messages().size() >= 2; }));
        return client;
    }
    // The events posted so far, after waiting for 'count' of them and a little more.
    std::vector<ComPtr<CCorvixMavrenDlgUIEvent>> TakeEvents(size_t count)
    {
        std::vector<ComPtr<CCorvixMavrenDlgUIEvent>> events;
        auto drain = [&] {
            while (ComPtr<CUIEvent> event = dlg.PopEvent())
                events.emplace_back(static_cast<CCorvixMavrenDlgUIEvent*>(event.Get()));
            return events.size() >= count;
        };
        EXPECT_TRUE(WaitUntil(drain)) << events.size() << " of " << count;
        Sleep(100);
        drain();
        return events;
    }
    static std::vector<int> Kinds(const std::vector<ComPtr<CCorvixMavrenDlgUIEvent>>& events)
    {
        std::vector<int> kinds;
        for (const auto& event : events) kinds.push_back(event->m_kind);
        return kinds;
    }

    CCorvixMavrenDlg dlg;
    CString instance;
};

TEST(VCamMediaTypes, TextOffersEightyTypesAndTheDefault)
{
    CCorvixMavrenCamFormat server(nullptr);
    const CString& text = server.MediaTypeText();
    EXPECT_EQ(text.Left(5), L"mtyp=");
    EXPECT_GE(text.Find(L"majortype=&ba;73646976-0000-0010-8000-00AA00389B71&ea;"), 0);
    CKeyValueNode root;
    int position = 0;
    ASSERT_EQ(root.Parse(text, position), S_OK);
    ASSERT_EQ(root.m_children.size(), 81u);
    const std::vector<CKeyValueNode> types(root.m_children.begin(), root.m_children.end());
    for (size_t i = 0; i < 80; ++i) EXPECT_EQ(types[i].m_name, L"format") << i;
    EXPECT_EQ(types[80].m_name, L"defaultformat");
    std::vector<CString> keys;
    for (const CKeyValueNode& key : types[0].m_children) keys.push_back(key.m_name);
    EXPECT_EQ(keys, (std::vector<CString>{L"majortype", L"subtype", L"bFixedSizeSamples", L"bTemporalCompression",
                                          L"lSampleSize", L"formattype", L"format", L"bufsize"}));

    struct Case {
        size_t index;
        GUID subtype;
        LONG width, height;
        ULONG size;
        DWORD compression;
    } cases[] = {
        {0, kSubtypeNv12, 160, 90, 21600, 0x3231564E},
        {28, kSubtypeRgb32, 640, 480, 1228800, 0},
        {56, kSubtypeYuy2, 1920, 1080, 4147200, 0x32595559},
        {79, kSubtypeAyuv, 4096, 2160, 35389440, 0x56555941},
        {80, kSubtypeNv12, 1920, 1080, 3110400, 0x3231564E},
    };
    for (const Case& c : cases) {
        CKeyValueNode node = types[c.index];
        AM_MEDIA_TYPE type{};
        ASSERT_TRUE(ReadMediaType(node, type)) << c.index;
        const std::unique_ptr<BYTE, TaskMemDeleter> block(type.pbFormat);
        EXPECT_EQ(type.subtype, c.subtype) << c.index;
        EXPECT_EQ(type.formattype, kFormatVideoInfo) << c.index;
        EXPECT_EQ(type.lSampleSize, c.size) << c.index;
        EXPECT_TRUE(type.bFixedSizeSamples);
        EXPECT_FALSE(type.bTemporalCompression);
        ASSERT_EQ(type.cbFormat, kVideoInfoSize) << c.index;
        const auto& info = *reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
        EXPECT_EQ(info.AvgTimePerFrame, 333333);
        EXPECT_EQ(info.bmiHeader.biWidth, c.width) << c.index;
        EXPECT_EQ(info.bmiHeader.biHeight, c.height) << c.index;
        EXPECT_EQ(info.bmiHeader.biCompression, c.compression) << c.index;
        EXPECT_EQ(info.bmiHeader.biSizeImage, c.size) << c.index;
        CString bufsize;
        node.GetValue(L"bufsize", bufsize, L"");
        EXPECT_EQ(bufsize, FormatString(L"%u", unsigned(c.size)));
    }
    // A key missing, or a format that is not Base64 of anything: nothing read.
    for (const wchar_t* broken : {L"format={majortype=x}", L"format={majortype=,subtype=,bFixedSizeSamples=1,"
                                                           L"bTemporalCompression=0,lSampleSize=1,formattype=}"}) {
        CKeyValueNode node;
        int at = 0;
        ASSERT_EQ(node.Parse(broken, at), S_OK);
        AM_MEDIA_TYPE type{};
        EXPECT_FALSE(ReadMediaType(node, type)) << broken;
        EXPECT_EQ(type.pbFormat, nullptr);
    }
}

TEST_F(VCamPipeServer, ClientGetsItsChannelThenTheTypesAndNothingElse)
{
    const ComPtr<CCamClient> client = Connect();
    Sleep(200);
    const std::vector<CString> messages = client->Messages();
    ASSERT_EQ(messages.size(), 2u);
    const CString prefix = FormatString(L"channel=%s-&ba;", instance);
    EXPECT_EQ(messages[0].Left(prefix.GetLength()), prefix);
    EXPECT_EQ(messages[0].Right(10), L"&ea;_VIDEO");
    EXPECT_EQ(messages[0].GetLength(), prefix.GetLength() + 36 + 10);
    EXPECT_EQ(messages[1], dlg.m_camFormat.MediaTypeText());
}

TEST_F(VCamPipeServer, ReportsBecomeClientEventsInOrder)
{
    const ComPtr<CCamClient> client = Connect();
    CKeyValueNode channel;
    int position = 0;
    ASSERT_EQ(channel.Parse(client->Messages()[0], position), S_OK);
    const CString clientName = channel.m_value.Mid(instance.GetLength() + 1, 38);

    struct Case {
        const char* name;
        CString command;
        std::vector<int> kinds;
        int argb;        // kind 2's settings
        DWORD compression;
        int active;      // kind 4's flag
    } cases[] = {
        {"yuy2 640x480", VideoCommand(kSubtypeYuy2, 640, 480, 16), {3, 2, 4}, 0, 0x32595559, 0},
        {"argb32", VideoCommand(kSubtypeArgb32, 640, 480, 32), {3, 2, 4}, 1, 0, 0},
        {"video info 2 of 100 bytes", BlockCommand(kFormatVideoInfo2, 100, 72, 640, 480), {3}, 0, 0, 0},
        {"video info 2 of 112 bytes", BlockCommand(kFormatVideoInfo2, 112, 72, 640, 480), {3, 2, 4}, 0, 0x32595559, 0},
        {"top-down", VideoCommand(kSubtypeRgb32, 640, -480, 32), {3}, 0, 0, 0},
        {"wider than any view", VideoCommand(kSubtypeYuy2, 16386, 480, 16), {3}, 0, 0, 0},
        {"no such format type", BlockCommand(kFormatWaveFormatEx, 100, 48, 640, 480), {3}, 0, 0, 0},
        {"other case", L"Format=x", {}, 0, 0, 0},
        {"not a node", L"format={", {}, 0, 0, 0},
        {"active without digits", L"active=x", {4}, 0, 0, 0},
        {"active", L"active=1", {4}, 0, 0, 1},
        {"active kept for the next format", VideoCommand(kSubtypeYuy2, 320, 240, 16), {3, 2, 4}, 0, 0x32595559, 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(client->SendCommand(c.command, 0, nullptr), S_OK) << c.name;
        const auto events = TakeEvents(c.kinds.size());
        EXPECT_EQ(Kinds(events), c.kinds) << c.name;
        for (const auto& event : events) {
            EXPECT_EQ(event->m_text, clientName) << c.name;
            if (event->m_kind != 3) {
                EXPECT_EQ(event->m_number, int(GetCurrentProcessId())) << c.name;
            }
            if (event->m_kind == 4) {
                EXPECT_EQ(event->m_flag, c.active) << c.name;
            }
            if (event->m_kind != 2) continue;
            const CCorvixStreamingOutputSet& settings = event->m_settings;
            EXPECT_EQ(event->m_secondText, FormatString(L"%s-%s", instance, clientName));
            EXPECT_EQ(settings.name, L"workspace_wm-0");
            EXPECT_EQ(settings.kind, CCorvixStreamingOutputSet::kEngineObject);
            EXPECT_EQ(settings.mipmap, 1);
            EXPECT_EQ(settings.aspectMode, L"letterbox");
            EXPECT_EQ(settings.biCompression, int32_t(c.compression)) << c.name;
            EXPECT_EQ(settings.argb, c.argb) << c.name;
            EXPECT_EQ(settings.premul, 1 - c.argb) << c.name;
            EXPECT_EQ(settings.padColor, 0xFF000000u);
        }
    }
    const auto last = TakeEvents(0);
    EXPECT_TRUE(last.empty());

    // The client leaves: its output ends.
    client->Close(0);
    const auto gone = TakeEvents(1);
    ASSERT_FALSE(gone.empty());
    for (const auto& event : gone) EXPECT_EQ(event->m_kind, 3);
}

TEST_F(VCamPipeServer, OversizeOrDeepMessagesHarmOnlyTheirSender)
{
    const ComPtr<CCamClient> good = Connect();
    const ComPtr<CCamClient> bad = Connect();
    TakeEvents(0);

    // Nesting far deeper than any media type: ignored, the link stays.
    CString deep = L"format=";
    for (int i = 0; i < 3000; ++i) deep += L"a={";
    ASSERT_EQ(bad->SendCommand(deep, 0, nullptr), S_OK);
    ASSERT_EQ(bad->SendCommand(L"active=1", 0, nullptr), S_OK);
    EXPECT_EQ(Kinds(TakeEvents(1)), std::vector<int>{4});

    // A body over the server's bound: that link ends (kind 3), the other client is still served.
    const CString huge(std::wstring(CCorvixMavrenCamFormat::kMaxMessageBody / 2 + 1, L'x').c_str());
    ASSERT_EQ(bad->SendCommand(L"active=" + huge, 0, nullptr), S_OK);
    EXPECT_TRUE(WaitUntil([&] { return !bad->IsActive(); }));
    const auto dropped = TakeEvents(1);
    ASSERT_FALSE(dropped.empty());
    for (const auto& event : dropped) EXPECT_EQ(event->m_kind, 3);
    ASSERT_EQ(good->SendCommand(L"active=1", 0, nullptr), S_OK);
    const auto served = TakeEvents(1);
    ASSERT_EQ(Kinds(served), std::vector<int>{4});
    EXPECT_EQ(served[0]->m_flag, 1);
}

} // namespace
