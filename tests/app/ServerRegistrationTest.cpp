#include "common/Test.h"

#include <shellapi.h>

#include <vector>

#include "app/CorvixMavrenApp.h"
#include "app/CorvixMavrenModule.h"
#include "app/ElevatedRelaunch.h"
#include "app/SingleInstanceMutex.h"
#include "FakeElevation.h"
#include "common/RegistryText.h"
#include "platform/Handles.h"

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

// A key the AppID script writes, made a link to a key that is not there: the
// script cannot create it.
class BrokenAppIdKey {
public:
    BrokenAppIdKey()
    {
        UniqueRegKey link;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, kPath, 0, nullptr, REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, link.Put(), nullptr),
                  ERROR_SUCCESS);
        const wchar_t target[] = L"\\Registry\\Machine\\Software\\Classes\\CorvixNowhere\\AppID";
        EXPECT_EQ(RegSetValueExW(link.Get(), L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(target),
                                 DWORD(wcslen(target) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    ~BrokenAppIdKey()
    {
        UniqueRegKey link;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kPath, REG_OPTION_OPEN_LINK, KEY_ALL_ACCESS, link.Put()) == ERROR_SUCCESS)
            RegDeleteKeyW(link.Get(), L"");
    }

private:
    static constexpr const wchar_t* kPath = L"AppID\\CorvixMavren.EXE";
};

TEST(ServerRegistration, RegServerAndUnregServerHandleTheClassesWhateverTheAppIdScriptAnswered)
{
    const CString classServer = L"CLSID\\{E76B247F-F269-472A-882A-2E3DB8E7E904}\\LocalServer32";
    CCorvixMavrenModule::UpdateServerRegistration(false);  // fails when nothing was registered
    ASSERT_EQ(ReadClassesRoot(classServer), CString(L"<missing>"));
    const auto run = [](const wchar_t* commandLine) {
        CCommandLineInfo info;
        ParseCommandLine(info, commandLine);
        const ServerSwitchResult result = HandleServerSwitches(info);
        EXPECT_EQ(result.kind, ServerSwitchResult::Exit) << commandLine;
        EXPECT_FALSE(FAILED(CCorvixMavrenModule::RevokeClassObjects()));
        return result.exitCode;
    };
    {
        BrokenAppIdKey broken;
        ASSERT_TRUE(FAILED(CCorvixMavrenModule::UpdateRegistryAppId(true)));
        // The script's failure is the exit code; the classes are registered all the same.
        EXPECT_EQ(run(L"prog.exe /RegServer"), int(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
        EXPECT_NE(ReadClassesRoot(classServer), CString(L"<missing>"));
    }
    EXPECT_EQ(run(L"prog.exe /UnregServer"), 0);
    EXPECT_EQ(ReadClassesRoot(classServer), CString(L"<missing>"));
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

    // A name held by someone whose mutex this user may not open counts as taken too.
    SECURITY_DESCRIPTOR nobody{};
    ASSERT_TRUE(InitializeSecurityDescriptor(&nobody, SECURITY_DESCRIPTOR_REVISION));
    ACL empty{};
    ASSERT_TRUE(InitializeAcl(&empty, sizeof(empty), ACL_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&nobody, TRUE, &empty, FALSE));
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), &nobody, FALSE};
    UniqueHandle closed(CreateMutexW(&attributes, TRUE, L"CorvixTestSingleInstanceClosed"));
    ASSERT_TRUE(closed.IsValid());
    SingleInstanceMutex third;
    EXPECT_EQ(third.Acquire(L"CorvixTestSingleInstanceClosed"), 1);
    EXPECT_FALSE(third.Held());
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

    // The command line as the system reports it follows the wait word; the
    // quoted program path joins that word and every word after it comes back as
    // it was (a space, a quote and a trailing backslash inside).
    system.administrator = false;
    system.commandLine = LR"("C:\Studio Folder\CorvixMavren.exe" no-htmlindex "p:title=a b" "say \"hi\"" "C:\out dir\\")";
    ASSERT_EQ(RelaunchElevated(system), S_OK);
    ASSERT_EQ(system.started.size(), 2u);
    EXPECT_EQ(system.started[0], CString(L"C:\\Studio Folder\\CorvixMavren.exe"));
    EXPECT_EQ(system.started[1], L"waitpid:4242:" + system.commandLine);
    EXPECT_EQ(SplitWords(system.started[1]),
              (std::vector<CString>{L"waitpid:4242:C:\\Studio Folder\\CorvixMavren.exe", L"no-htmlindex",
                                    L"p:title=a b", L"say \"hi\"", L"C:\\out dir\\"}));
}

} // namespace
