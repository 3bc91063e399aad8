// Process queries: wildcard patterns, device paths, parent chains as tables, and
// a real chain of three processes for the list match.
#include "core/ProcessQueries.h"

#include <tlhelp32.h>

#include "common/StartProcess.h"
#include "common/Test.h"
#include "core/StringHelpers.h"
#include "platform/Handles.h"

namespace {

TEST(WildcardMatch, StarsAndQuestionMarks)
{
    const struct {
        const wchar_t* text;
        const wchar_t* pattern;
        bool matches;
    } cases[] = {
        {L"abc", L"*", true},          {L"abc", L"a?c", true},       {L"abc", L"?", false},
        {L"abc", L"ab", false},        {L"", L"*", true},            {L"", L"?", false},
        {L"launcher64.exe", L"launcher*.exe", true}, {L"launcher.exe", L"launcher*.exe", true},
        {L"launcher.ex", L"launcher*.exe", false},   {L"abcabd", L"*ab?", true},
        {L"ABC", L"abc", false},       {L"aXbXc", L"a**b***c", true}, {L"abc", L"abc*", true},
    };
    for (const auto& c : cases) EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.matches) << c.text << L" ~ " << c.pattern;
}

TEST(DevicePaths, ADriveTakesOnlyItsOwnVolume)
{
    const DosDeviceMap devices = {{L'A', L"\\Device\\HarddiskVolume1"},
                                  {L'B', L"\\Device\\HarddiskVolume10"},
                                  {L'C', L"\\Device\\HarddiskVolume3"}};
    const struct {
        const wchar_t* path;
        const wchar_t* converted;
    } cases[] = {
        {L"\\Device\\HarddiskVolume3\\x.exe", L"C:\\x.exe"},
        {L"\\Device\\HarddiskVolume10\\games\\x.exe", L"B:\\games\\x.exe"},
        {L"\\Device\\HarddiskVolume1\\x.exe", L"A:\\x.exe"},
        {L"\\Device\\HarddiskVolume1", L"A:"},
        {L"\\Device\\HarddiskVolume7\\x.exe", nullptr},
    };
    for (const auto& c : cases) {
        CString path = c.path;
        EXPECT_EQ(ConvertDevicePathToDosPath(path, devices), c.converted != nullptr) << c.path;
        EXPECT_EQ(path, c.converted ? c.converted : c.path);
    }
}

TEST(ProcessParentsTable, DescendantsWalkUpAndStopAtLoops)
{
    ProcessParents parents;
    parents.Add(10, 4);   // 10 <- 4 <- 1 <- 0
    parents.Add(4, 1);
    parents.Add(1, 0);
    parents.Add(20, 21);  // 20 <- 21 <- 22 <- 21: reused ids
    parents.Add(21, 22);
    parents.Add(22, 21);
    const struct {
        DWORD process, ancestor;
        bool descends;
    } cases[] = {
        {10, 10, true}, {10, 4, true}, {10, 1, true}, {4, 10, false},
        {10, 99, false}, {77, 1, false}, {20, 22, true}, {20, 5, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsProcessDescendant(c.process, c.ancestor, parents), c.descends) << c.process << " " << c.ancestor;
}

// store.exe starts launcher.exe, which starts game.exe; all end with the holder.
class ProcessChain {
public:
    ProcessChain()
    {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        CString folder(self);
        folder = folder.Left(folder.ReverseFind(L'\\') + 1);
        m_folder.Format(L"%schain%u\\", folder, GetCurrentProcessId());
        CreateDirectoryW(m_folder, nullptr);
        for (const wchar_t* name : {L"store.exe", L"launcher.exe", L"game.exe"})
            CopyFileW(folder + L"ProcessChainHelper.exe", m_folder + name, FALSE);
        const CString stopName = FormatString(L"CorvixChainStop%u", GetCurrentProcessId());
        m_stop.Reset(CreateEventW(nullptr, TRUE, FALSE, stopName));
        m_ready.Reset(CreateEventW(nullptr, TRUE, FALSE, stopName + L"-ready"));
        CString command = FormatString(L"\"%sstore.exe\" launcher.exe game.exe %s", m_folder, stopName);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION store{};
        if (!StartProcess(nullptr, command.GetBuffer(command.GetLength()), FALSE, startup, store))
            return;
        CloseHandle(store.hThread);
        m_store.Reset(store.hProcess);
        storeId = store.dwProcessId;
        if (WaitForSingleObject(m_ready.Get(), 60000) != WAIT_OBJECT_0) return;
        launcherId = ChildOf(storeId, L"launcher.exe");
        gameId = ChildOf(launcherId, L"game.exe");
    }
    ~ProcessChain()
    {
        SetEvent(m_stop.Get());
        if (m_store) WaitForSingleObject(m_store.Get(), 60000);
        Sleep(200);
        for (const wchar_t* name : {L"game.exe", L"launcher.exe", L"store.exe"}) DeleteFileW(m_folder + name);
        RemoveDirectoryW(m_folder);
    }

    DWORD storeId = 0, launcherId = 0, gameId = 0;

private:
    // Wine reuses process ids at once, so a process started before the chain
    // (the desktop's, say) may name one of the chain's ids as its parent: the
    // child is known by its name too.
    static DWORD ChildOf(DWORD parent, const wchar_t* name)
    {
        const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry))
            if (parent && entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, name) == 0)
                return entry.th32ProcessID;
        return 0;
    }

    CString m_folder;
    UniqueHandle m_stop, m_ready, m_store;
};

TEST(ProcessChainMatch, TheHighestMatchOfTheChainAnswers)
{
    ProcessChain chain;
    ASSERT_NE(chain.gameId, 0u);
    ASSERT_NE(chain.launcherId, 0u);
    EXPECT_EQ(MatchProcessAgainstList(chain.gameId, L"store.exe"), chain.storeId);
    EXPECT_EQ(MatchProcessAgainstList(chain.gameId, L"game.exe|store.exe"), chain.storeId);
    EXPECT_EQ(MatchProcessAgainstList(chain.gameId, L" GAME.exe "), chain.gameId);
    EXPECT_EQ(MatchProcessAgainstList(chain.gameId, L"other.exe|"), 0u);  // an empty entry names nothing
    EXPECT_EQ(MatchProcessAgainstList(chain.gameId, nullptr), 0u);
    EXPECT_TRUE(IsProcessDescendant(chain.gameId, chain.storeId));

    CString image;
    ASSERT_TRUE(GetProcessImageFileName(chain.gameId, image));
    EXPECT_TRUE(EndsWith(image.MakeLower(), L"\\game.exe")) << image;
    bool running = false;
    EXPECT_EQ(IsProcessAlive(chain.gameId, running), 1);
    EXPECT_TRUE(running);
}

} // namespace
