#include "common/Test.h"

#include <string>
#include <vector>

#include "app/CorvixErrorLog.h"
#include "common/StartProcess.h"
#include "common/TestFiles.h"
#include "platform/Handles.h"

namespace {

class CRecordedLog : public CCorvixErrorLog {
public:
    std::vector<std::string> lines;

protected:
    void OutputLine(const char* line) override { lines.push_back(line); }
};

// Feeds the chunks to a log with a file and the debugger output on; the lines
// and the file's bytes.
struct Fed {
    std::vector<std::string> lines;
    std::string file;
};

Fed Feed(const std::vector<std::string>& chunks)
{
    ScratchFolder folder;
    const CString path = folder.File(L"log.txt");
    ComPtr<CRecordedLog> log(new CRecordedLog);
    log->SetEnabled(true);
    {
        UniqueHandle file(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr));
        EXPECT_EQ(log->SetLogFile(file.Get(), true), S_OK);
    }
    for (const std::string& chunk : chunks)
        log->OnRawData(reinterpret_cast<const BYTE*>(chunk.data()), DWORD(chunk.size()));
    log->SetLogFile(nullptr, false);
    return {log->lines, ReadFileBytes(path)};
}

TEST(ErrorLog, CutsLinesOfAtMost128PrintableBytesAndKeepsTheRawBytes)
{
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
    };
    const std::string run(300, 'x');
    // Built with a character append: GCC 12 mistakes a literal appended to a long temporary for an overflow.
    const auto line = [](size_t count) {
        std::string text(count, 'x');
        text += '\n';
        return text;
    };
    const Case cases[] = {
        {"CR LF ends one line", {"abc\r\n"}, {"abc\n"}},
        {"LF LF ends two", {"abc\n\n"}, {"abc\n", "\n"}},
        {"CR and LF in two chunks", {"abc\r", "\ndef\n"}, {"abc\n", "def\n"}},
        {"a long run", {run, "\n"}, {line(128), line(128), line(44)}},
        {"controls and 0xFF as spaces", {"a\tb\xFF" "c\n"}, {"a b c\n"}},
    };
    for (const Case& c : cases) {
        const Fed fed = Feed(c.chunks);
        EXPECT_EQ(fed.lines, c.lines) << c.what;
        std::string raw;
        for (const std::string& chunk : c.chunks) raw += chunk;
        EXPECT_EQ(fed.file, raw) << c.what;
    }
}

void FixedClock(SYSTEMTIME* now)
{
    *now = SYSTEMTIME{2024, 3, 2, 5, 7, 8, 9, 0};
}

TEST(ErrorLog, LogFilePathTakesTheDateAndTimeAndAMissingFolderLeavesNone)
{
    ScratchFolder folder;
    SetLogClock(&FixedClock);
    EXPECT_EQ(OpenLogFile(folder.File(L"l-%DATE-%TIME.txt")), S_OK);
    EXPECT_EQ(LogFilePath(), folder.File(L"l-240305-070809.txt"));
    EXPECT_FALSE(FAILED(OpenLogFile(folder.File(L"l-%DATE-%TIME.txt")))) << "opened again, appending";

    EXPECT_TRUE(FAILED(OpenLogFile(folder.File(L"missing\\l.txt"))));
    EXPECT_TRUE(LogFilePath().IsEmpty());
    EXPECT_EQ(GetFileAttributesW(folder.File(L"missing")), INVALID_FILE_ATTRIBUTES) << "no folder is made";
    EXPECT_EQ(OpenLogFile(L""), S_OK);
    SetLogClock(nullptr);
}

TEST(ErrorLog, ReadersOpenTheFileWhileItIsWrittenAndOtherWritersDoNot)
{
    ScratchFolder folder;
    const CString path = folder.File(L"shared.txt");
    ASSERT_EQ(OpenLogFile(path), S_OK);
    const std::string written = "written\n";
    CCorvixErrorLog::Instance().OnRawData(reinterpret_cast<const BYTE*>(written.data()), DWORD(written.size()));
    UniqueHandle reader(
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(reader);
    char text[16] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(reader.Get(), text, sizeof(text), &read, nullptr));
    EXPECT_EQ(std::string(text, read), written);
    // A second writer, such as another studio given the same log, is refused.
    UniqueHandle writer(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    0, nullptr));
    EXPECT_FALSE(writer);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(OpenLogFile(L""), S_OK);
}

TEST(ErrorLog, StandardErrorOfTheProcessAndItsChildrenReachesTheFile)
{
    ScratchFolder folder;
    CCorvixErrorLog& log = CCorvixErrorLog::Instance();
    ASSERT_EQ(log.RedirectStdErr(), S_OK);
    ASSERT_EQ(OpenLogFile(folder.File(L"stderr.txt")), S_OK);
    fputs("from the runtime\n", stderr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), "from Win32\n", 11, &written, nullptr);
    // A child started with inherited handles writes into the same pipe.
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child{};
    wchar_t command[] = L"cmd.exe /c echo from the child 1>&2";
    ASSERT_TRUE(StartProcess(nullptr, command, TRUE, startup, child));
    WaitForSingleObject(child.hProcess, 30000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    log.RestoreStdErr();
    OpenLogFile(L"");
    const std::string text = ReadFileBytes(folder.File(L"stderr.txt"));
    EXPECT_NE(text.find("from the runtime"), std::string::npos) << text;
    EXPECT_NE(text.find("from Win32"), std::string::npos) << text;
    EXPECT_NE(text.find("from the child"), std::string::npos) << text;
}

} // namespace
