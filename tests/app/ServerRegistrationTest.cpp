#include "common/Test.h"

#include <shellapi.h>

#include <vector>

#include "app/CorvixMavrenModule.h"
#include "app/ElevatedRelaunch.h"
#include "app/SingleInstanceMutex.h"
#include "FakeElevation.h"
#include "common/RegistryText.h"

namespace {

TEST(ServerRegistration, AppIdScriptWritesAndRemovesTheServerAppId)
{
    ASSERT_EQ(CCorvixMavrenModule::UpdateRegistryAppId(true), S_OK);
    EXPECT_EQ(ReadClassesRoot(L"AppID\\{FED12A37-04E5-412A-9C05-1F9DE59F598E}", nullptr), CString(L"CorvixMavren"));
    EXPECT_EQ(ReadClassesRoot(L"AppID\\CorvixMavren.EXE", L"AppID"),
              CString(L"{FED12A37-04E5-412A-9C05-1F9DE59F598E}"));
    ASSERT_EQ(CCorvixMavrenModule::UpdateRegistryAppId(false), S_OK);
    EXPECT_EQ(ReadClassesRoot(L"AppID\\CorvixMavren.EXE", L"AppID"), CString(L"<missing>"));
    EXPECT_EQ(ReadClassesRoot(L"AppID\\{FED12A37-04E5-412A-9C05-1F9DE59F598E}", nullptr), CString(L"<missing>"));
}

TEST(ServerRegistration, SingleInstanceMutexTellsASecondHolder)
{
    SingleInstanceMutex first, second;
    EXPECT_EQ(first.Acquire(L"CorvixTestSingleInstance"), 0);
    EXPECT_EQ(second.Acquire(L"CorvixTestSingleInstance"), 1);
    EXPECT_FALSE(second.Held());
    // Acquiring again lets the held name go first.
    EXPECT_EQ(first.Acquire(L"CorvixTestSingleInstance"), 0);
    first.Release();
    EXPECT_EQ(second.Acquire(L"CorvixTestSingleInstance"), 0);
}

std::vector<CString> SplitWords(const CString& parameters)
{
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(L"x.exe " + parameters, &count);
    std::vector<CString> result(words + 1, words + count);
    LocalFree(words);
    return result;
}

TEST(ServerRegistration, ElevatedCopyGetsTheWaitAndEveryWordUnchanged)
{
    CFakeElevation system;
    system.administrator = true;
    EXPECT_EQ(RelaunchElevated(system), 1);
    EXPECT_TRUE(system.started.empty());

    // A quoted program path directly followed by a word, and words holding a
    // space, a quote and a trailing backslash.
    system.administrator = false;
    system.commandLine = LR"("C:\Studio Folder\CorvixMavren.exe"no-htmlindex "p:title=a b" "say \"hi\"" "C:\out dir\\")";
    ASSERT_EQ(RelaunchElevated(system), S_OK);
    ASSERT_EQ(system.started.size(), 2u);
    EXPECT_EQ(system.started[0], CString(L"C:\\Studio Folder\\CorvixMavren.exe"));
    EXPECT_EQ(SplitWords(system.started[1]),
              (std::vector<CString>{L"waitpid:4242", L"no-htmlindex", L"p:title=a b", L"say \"hi\"",
                                    L"C:\\out dir\\"}));
}

} // namespace
