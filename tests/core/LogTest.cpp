#include "common/Test.h"

#include <regex>
#include <sstream>
#include <thread>

#include "common/LogCapture.h"
#include "core/AddressForLog.h"
#include "core/Log.h"

namespace {

const std::wregex kStamp(LR"(\[\d{6}/\d{6}\.\d{3}\] )");

TEST(Log, LinesStartWithTheTimeStampAndEndOnce)
{
    struct Case { const wchar_t* text; const wchar_t* expectedAfterStamp; };
    const Case cases[] = {
        {L"started", L"started\n"},
        {L"ends itself\r\n", L"ends itself\r\n"},
        {L"carriage\r", L"carriage\r"},
        {L"", L"\n"},
        {nullptr, L"\n"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        WriteLogLine(c.text);
        const std::wstring line = capture.Text();
        std::wsmatch match;
        ASSERT_TRUE(std::regex_search(line, match, kStamp, std::regex_constants::match_continuous)) << line;
        EXPECT_EQ(line.substr(size_t(match.length())), c.expectedAfterStamp);
    }
}

// A writer thread's line beside the window's: each line comes out whole.
TEST(Log, LinesOfTwoThreadsStayWhole)
{
    const std::wstring texts[] = {std::wstring(200, L'a'), std::wstring(150, L'b')};
    LogCapture capture;
    std::thread other([&] {
        for (int line = 0; line < 300; ++line) WriteLogLine(texts[1].c_str());
    });
    for (int line = 0; line < 300; ++line) WriteLogLine(texts[0].c_str());
    other.join();
    std::wistringstream lines(capture.Text());
    int count = 0;
    for (std::wstring line; std::getline(lines, line); ++count) {
        std::wsmatch match;
        ASSERT_TRUE(std::regex_search(line, match, kStamp, std::regex_constants::match_continuous)) << count;
        const std::wstring text = line.substr(size_t(match.length()));
        ASSERT_TRUE(text == texts[0] || text == texts[1]) << count;
    }
    EXPECT_EQ(count, 600);
}

TEST(Log, NarrowLinesAndFormattedLines)
{
    LogCapture capture;
    WriteLogLineA("narrow");
    LogPrintf(L"%s=%I64u", L"frames", 18446744073709551615ull);
    const std::wstring text = capture.Text();
    EXPECT_NE(text.find(L"] narrow\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"] frames=18446744073709551615\n"), std::wstring::npos);
}

TEST(Log, FormattedLinesAreCutAt1023Characters)
{
    LogCapture capture;
    LogPrintf(L"%s", std::wstring(5000, L'x'));
    const std::wstring text = capture.Text();
    const size_t stamp = text.find(L"] ") + 2;
    EXPECT_EQ(text.substr(stamp), std::wstring(1023, L'x') + L"\n");
}

TEST(Log, AddressesLoseTheirSecrets)
{
    const struct {
        const wchar_t* address;
        const wchar_t* logged;
    } cases[] = {
        {L"rtsp://user:pass@h/x", L"rtsp://h/x"},
        {L"rtmp://h/app+key?token=t", L"rtmp://h/app+***"},
        {L"rtmp://live.h/app/abc-123", L"rtmp://live.h/app/***"},
        {L"RTMPS://u:p@h:443/app/inst/abc?x=1", L"RTMPS://h:443/app/inst/***?x=1"},
        {L"rtmp://h/app", L"rtmp://h/app"},
        {L"rtmp://h/app/", L"rtmp://h/app/"},
        {L"https://h/a/b", L"https://h/a/b"},  // the last segment is an rtmp address's key only
        {L"srt://h:9000?streamid=#!::r=live,u=me&passphrase=s3cret&latency=20",
         L"srt://h:9000?streamid=***&passphrase=***&latency=20"},
        {L"https://h/p?Key=1&monkey=2&password=&TOKEN=z#top", L"https://h/p?Key=***&monkey=2&password=***&TOKEN=***"},
        {L"http://h/p?config=file:///C:/a.swf&width=5", L"http://h/p?config=file:///C:/a.swf&width=5"},
        {L"C:\\media\\key=1.mp4", L"C:\\media\\key=1.mp4"},  // a path keeps its name
        {L"http://h/?key=a\nforged", L"http://h/?key=***"},
        {L"http://h/\r\nforged", L"http://h/\\r\\nforged"},
        {nullptr, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(AddressForLog(c.address), c.logged) << (c.address ? c.address : L"null");
}

} // namespace
