// The channel description as the outputs read it, and the writer target it
// resolves to.
#include "outputs/ChannelDescription.h"

#include "common/Test.h"
#include "core/KRXMLParser.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"

namespace {

constexpr SIZE kStudioSize{1280, 720};

CChannelDescription Read(const wchar_t* xml, HRESULT expected = S_OK)
{
    CChannelDescription description;
    EXPECT_EQ(description.Load(xml, kStudioSize), expected) << xml;
    return description;
}

TEST(ChannelDescription, DefaultsAndBoundsOfItsValues)
{
    const CChannelDescription defaults = Read(L"<channel name=\"a\"/>");
    EXPECT_EQ(defaults.fileType, L"flv");
    EXPECT_EQ(defaults.videoCodec, L"libx264ext");
    EXPECT_EQ(defaults.aspectMode, L"smart");
    EXPECT_EQ(defaults.padColor, 0xFF000000ull);
    EXPECT_EQ(defaults.outPremul, 1u);
    EXPECT_EQ(defaults.run, 1);
    EXPECT_FALSE(defaults.hasView || defaults.hasVideoItem || defaults.hasVideoItemSource || defaults.hasScene);

    const CChannelDescription bounded = Read(
        L"<channel name=\"a\" replaytime=\"\"><configuration priority=\"\">"
        L"<video width=\"1920\" height=\"0\" bitrate=\"0\" keyfrrate=\"-1\"><pad left=\"-5\" top=\"7\"/></video>"
        L"<audio bitrate=\"0\"/></configuration></channel>");
    EXPECT_EQ(bounded.width, 1280);  // one side below 1: the studio's size for both
    EXPECT_EQ(bounded.height, 720);
    EXPECT_EQ(bounded.bitrate, 400000);
    EXPECT_EQ(bounded.keyFrameRate, 4);
    EXPECT_EQ(bounded.audioBitrate, 32000);
    EXPECT_EQ(bounded.padLeft, 0);
    EXPECT_EQ(bounded.padTop, 7);
    EXPECT_EQ(bounded.replayTime, 0);
    EXPECT_TRUE(bounded.hasPriority);

    // The same table below a channel command's element.
    CKRXMLParser2 command;
    ASSERT_EQ(command.LoadXml(L"<configuration name=\"a\"><cmd><configuration><video width=\"640\" height=\"360\" "
                              L"bitrate=\"900\"/></configuration></cmd></configuration>"),
              S_OK);
    CChannelDescription inCommand;
    ASSERT_EQ(inCommand.Read(command, L"cmd 0\\", kStudioSize), S_OK);
    EXPECT_EQ(inCommand.width, 640);
    EXPECT_EQ(inCommand.bitrate, 900);
}

TEST(ChannelDescription, StartsNeedANameAViewNotNegativeAndASizeTheEngineCanMake)
{
    struct Case {
        const wchar_t* xml;
        HRESULT read, start;
    };
    const Case cases[] = {
        {L"<channel/>", S_OK, E_INVALIDARG},
        {L"<channel name=\"\"/>", S_OK, E_INVALIDARG},
        {L"<channel name=\"a\" view=\"-1\"/>", S_OK, E_INVALIDARG},
        {L"<channel name=\"a\" view=\"x\"/>", S_OK, S_OK},  // not a number: view 0
        {L"<channel name=\"a\"><configuration><video width=\"16384\" height=\"16384\"/></configuration></channel>",
         S_OK, S_OK},
        {L"<channel name=\"a\"><configuration><video width=\"16385\" height=\"10\"/></configuration></channel>",
         E_INVALIDARG, S_OK},
        {L"<channel name=\"a\"><configuration><video width=\"10\" height=\"99999999\"/></configuration></channel>",
         E_INVALIDARG, S_OK},
    };
    for (const Case& c : cases) {
        const CChannelDescription description = Read(c.xml, c.read);
        if (c.read == S_OK) {
            EXPECT_EQ(description.CheckStart(), c.start) << c.xml;
        }
    }
    EXPECT_EQ(Read(L"<channel name=\"a\" view=\"x\"/>").ViewIndex(), 0);
}

class OutputTargets : public testing::Test {
protected:
    OutputTargets() : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"targets")) {}
    CCorvixMavrenDlg dlg;
};

TEST_F(OutputTargets, TargetTextAndTypeByFileType)
{
    struct Case {
        const wchar_t* attributes;
        const wchar_t* children;
        const wchar_t* file;
        HRESULT result;
        const wchar_t* target;
        const wchar_t* type;
    };
    const Case cases[] = {
        {L"rtmpUrl=\"rtmp://host/app\" streamName=\"key\"", L"", L"", S_OK,
         L"rtmp://host/app+key\\\\vid:libx264ext", L"flash\\rtmp"},
        {L"rtmpUrl=\"rtmp://nomaster\"", L"", L"C:\\a.flv", S_OK,
         L"rtmp://nomaster+C:\\a.flv\\\\vid:libx264ext", L"flash\\rtmp"},
        {L"rtmpUrl=\"rtmp://host/app\"", L"", L"C:\\a.flv", S_OK, L"C:\\a.flv\\\\vid:libx264ext",
         L"flash\\flv"},
        {L"rtmpUrl=\"rtmp://host/app\"", L"", L"", E_INVALIDARG, L"(old)", L"flash\\rtmp"},
        {L"filetype=\"mp4\"", L"<configuration><video codec=\"\"/></configuration>", L"D:\\b.mp4", S_OK,
         L"D:\\b.mp4", L"unk\\mp4"},
        {L"filetype=\"mkv\" extraConfig=\"opt\"", L"<configuration><audio codec=\"aac\"/></configuration>",
         L"D:\\b.mkv", S_OK, L"D:\\b.mkv\\\\vid:libx264ext\\aud:aac\\opt", L"unk\\mkv"},
        {L"filetype=\"asf\"", L"<configuration><audio codec=\"wma\"/></configuration>", L"D:\\c.asf", S_OK,
         L"D:\\c.asf", L"asf"},
        {L"filetype=\"renderdev\"", L"", L"", E_INVALIDARG, L"(old)", L""},
        {L"filetype=\"replay\"", L"", L"", S_OK, L"(old)", L"replay"},
    };
    for (const Case& c : cases) {
        COutputChannel output;
        output.configuration = FormatString(L"<channel name=\"a\" %s>%s</channel>", c.attributes, c.children);
        output.currentFile = c.file;
        CString target = L"(old)", type;
        EXPECT_EQ(dlg.ResolveOutputTarget(output, target, type), c.result) << output.configuration;
        EXPECT_EQ(target, c.target) << output.configuration;
        EXPECT_EQ(type, c.type) << output.configuration;
    }
    COutputChannel broken;
    broken.configuration = L"<channel";
    CString target, type;
    EXPECT_TRUE(FAILED(dlg.ResolveOutputTarget(broken, target, type)));
}

} // namespace
