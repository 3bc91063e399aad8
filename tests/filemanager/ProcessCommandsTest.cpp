// Programs pages start, allowed by full path: a helper the build makes, copied
// into a folder whose name holds a blank.
#include "common/Test.h"
#include "common/TestFiles.h"
#include "common/WaitUntil.h"
#include "core/StringHelpers.h"
#include "plugins/filemanager/FileManagerPlugin.h"
#include "plugins/filemanager/ProcessCommands.h"
#include "JournalContext.h"
#include "PluginCalls.h"

namespace {

class ProcessCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clean();
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        CreateDirectoryW(m_scratch.File(L"my tools"), nullptr);
        m_helper = m_scratch.File(L"my tools\\helper.exe");
        ASSERT_TRUE(CopyFileW(DirectoryOfPath(self) + L"\\FileManagerProcessHelper.exe", m_helper, FALSE));
        Allow(m_helper);
    }
    void TearDown() override
    {
        EndListedProcesses(false);
        Clean();
    }
    static void Clean()
    {
        FileManagerDestroy();
        DeleteRegistryTree(HKEY_CURRENT_USER, kPluginKey);
    }
    static void Allow(const CString& list)
    {
        WritePluginSetting(kSettingApplications, list);
        FileManagerPlugin::DeleteInstance();
    }
    static CString DirectoryOfPath(const CString& path) { return path.Left(path.ReverseFind(L'\\')); }
    CString Run(const CString& arguments, const wchar_t* options = L"", ICorvixScriptDllContext* page = nullptr)
    {
        return CallPlugin(L"corvix.FileManager.RunProcess", {L"\"" + m_helper + L"\" " + arguments, options}, page);
    }
    static CString Check(const CString& token) { return CallPlugin(L"corvix.FileManager.CheckProcess", {token}); }
    // The reply once the process has ended.
    static CString Ended(const CString& token)
    {
        CString reply;
        WaitUntil([&] { return (reply = Check(token)) != L"active"; });
        return reply;
    }
    static CString TokenOf(const CString& reply) { return StringStartsWith(reply, L"token:") ? reply.Mid(6) : CString(); }

    ScratchFolder m_scratch;
    CString m_helper;
};

TEST_F(ProcessCommands, ATokenFollowsItsProcessUntilItsEndIsReported)
{
    const CString running = TokenOf(Run(L"wait"));
    ASSERT_EQ(running.GetLength(), 38);
    EXPECT_EQ(Check(running), L"active");
    EXPECT_EQ(Check(L"token:" + running), L"result:2147943568");
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.StopProcess", {running}), L"result:0");
    EXPECT_EQ(Check(running), L"result:2147943568");

    const CString exiting = TokenOf(Run(L"exit 5"));
    EXPECT_EQ(Ended(exiting), L"exitcode:5");
    EXPECT_EQ(Check(exiting), L"result:2147943568");
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.StopProcess", {}), L"result:2147942487");
}

TEST_F(ProcessCommands, OnlyTheFullPathOfAnEntryStarts)
{
    CString upper = m_helper;
    upper.MakeUpper();
    WriteFileBytes(m_scratch.File(L"my tools\\helper.bat"), "@exit 3\r\n");
    WriteFileBytes(m_scratch.File(L"my tools\\helper.cmd"), "@exit 3\r\n");
    const struct {
        CString allowList;
        CString commandLine;
    } refused[] = {
        {m_helper, L"helper.exe exit 1"},
        {L"helper.exe", L"helper.exe exit 1"},
        {m_helper, L"\"" + upper + L"\" exit 1"},
        {m_helper, L"cmd.exe /c type " + m_helper},
        {L"my tools", L"\"" + m_helper + L"\" exit 1"},
        {m_helper + L",", L"\"" + m_scratch.File(L"my tools\\helper.ex") + L"\""},
        {m_scratch.File(L"my tools\\helper.bat"), L"\"" + m_scratch.File(L"my tools\\helper.bat") + L"\""},
        {m_scratch.File(L"my tools\\helper.cmd"), L"\"" + m_scratch.File(L"my tools\\helper.CMD") + L"\""},
        {L"", L"\"" + m_helper + L"\""},
    };
    for (const auto& row : refused) {
        Allow(row.allowList);
        EXPECT_EQ(CallPlugin(L"corvix.FileManager.RunProcess", {row.commandLine, L""}), L"result:2147943568")
            << row.commandLine.GetString();
        EXPECT_EQ(CallPlugin(L"corvix.FileManager.ShellExecute", {row.commandLine}), L"result:2147942405")
            << row.commandLine.GetString();
    }
    EXPECT_FALSE(AllowListMatches(m_scratch.File(L"my tools\\helper.bat"), m_scratch.File(L"my tools\\helper.bat. ")));
    Allow(L"C:\\other.exe," + m_helper);
    EXPECT_EQ(Ended(TokenOf(Run(L"exit 7"))), L"exitcode:7");
}

TEST_F(ProcessCommands, OptionsChooseTheShowStateAndOnlySafeCreationFlags)
{
    const struct {
        const wchar_t* options;
        const wchar_t* reply;
    } rows[] = {
        {L"", L"exitcode:0"},
        {L"flags:0&show:0", L"exitcode:1000"},
        {L"show:3&show:1", L"exitcode:1001"},
        {L"flags:16384&show:2", L"exitcode:1002"},  // below normal priority
        {L"flags:4", L"result:2147942487"},         // suspended
        {L"flags:1", L"result:2147942487"},         // debugged
        {L"flags:256", L"result:2147942487"},       // real-time
        {L"flags:524288", L"result:2147942487"},    // extended start-up information
    };
    for (const auto& row : rows) {
        const CString reply = Run(L"show", row.options);
        EXPECT_EQ(StringStartsWith(reply, L"token:") ? Ended(TokenOf(reply)) : reply, row.reply) << row.options;
    }
}

TEST_F(ProcessCommands, ArgumentsArriveAsThePageSplitThem)
{
    const CString out = m_scratch.File(L"args.txt");
    EXPECT_EQ(Ended(TokenOf(Run(L"args \"" + out + L"\" \"a b\" c\\\"d \"e\\\\\" & f|g"))), L"exitcode:0");
    EXPECT_EQ(ReadFileBytes(out), "a b\nc\"d\ne\\\n&\nf|g\n");
    EXPECT_EQ(BuildCommandLine(L"C:\\a b\\p.exe", L" x \"y z\" "), L"\"C:\\a b\\p.exe\" \"x\" \"y z\"");
    CString rest;
    EXPECT_EQ(ProgramPartOf(L"\"C:\\a b\\p.exe\" x", rest), L"C:\\a b\\p.exe");
    EXPECT_EQ(rest, L" x");
    EXPECT_EQ(ProgramPartOf(L"C:\\p.exe\tx y", rest), L"C:\\p.exe");
    EXPECT_EQ(rest, L"x y");
}

TEST_F(ProcessCommands, AProcessOfAPageThatWentAwayEndsAtTheNextCommand)
{
    class GoneContext : public JournalContext {
    public:
        HRESULT STDMETHODCALLTYPE IsValid(HANDLE*) override { return gone ? RPC_E_DISCONNECTED : S_OK; }
        bool gone = false;
    } page;
    const CString ofPage = TokenOf(Run(L"wait", L"", &page));
    const CString withoutPage = TokenOf(Run(L"wait"));
    EXPECT_EQ(page.References(), 2);
    EXPECT_EQ(Check(ofPage), L"active");
    page.gone = true;
    EXPECT_EQ(Check(L"{00000000-0000-0000-0000-000000000000}"), L"result:2147943568");
    EXPECT_EQ(page.References(), 1);
    EXPECT_EQ(Check(ofPage), L"result:2147943568");
    EXPECT_EQ(Check(withoutPage), L"active");  // a call without a page stays
}

TEST_F(ProcessCommands, ShellExecuteStartsAnAllowedProgramWithQuotedParameters)
{
    const CString out = m_scratch.File(L"shell.txt");
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.ShellExecute", {m_helper, L"args \"" + out + L"\" \"one two\""}),
              L"result:0");
    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(out).find("one two\n") != std::string::npos; }));
    FileManagerPlugin::DeleteInstance();
    DeleteRegistryTree(HKEY_CURRENT_USER, kPluginKey);
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.ShellExecute", {m_helper}), L"result:2147943568");
}

} // namespace
