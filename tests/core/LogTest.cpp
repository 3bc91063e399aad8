#include "common/Test.h"

#include <regex>

#include "common/LogCapture.h"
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

} // namespace
