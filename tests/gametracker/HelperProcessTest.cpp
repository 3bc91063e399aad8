#include <winternl.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

#include "GameHelperRun.h"
#include "common/Test.h"
#include "core/Base64Codec.h"
#include "core/StringHelpers.h"
#include "plugins/gametracker/GameTrackerPlugin.h"
#include "plugins/gametracker/ProcessInspection.h"

namespace {

using Json = nlohmann::json;

CriticalSection g_seenLock;
std::set<DWORD> g_seenRights;

HANDLE RecordingOpener(DWORD access, DWORD processId)
{
    {
        ScopedLock hold(g_seenLock);
        g_seenRights.insert(access);
    }
    return ::OpenProcess(access, FALSE, processId);
}

class HelperProcess : public testing::Test {
protected:
    void SetUp() override
    {
        GameTrackerInit();
        SetProcessOpener(&RecordingOpener);
    }
    void TearDown() override
    {
        GameTrackerDestroy();
        SetProcessOpener(nullptr);
    }
    TestContext::Call Fingerprint(DWORD processId, const wchar_t* attributes = L"")
    {
        TestContext::Call call;
        const int id = RequestFingerprint(m_context, processId, attributes);
        EXPECT_GE(id, 0);
        EXPECT_TRUE(m_context.WaitFor(id, call));
        return call;
    }
    TestContext m_context;
};

std::string Utf8(const Json& value) { return value.is_string() ? value.get<std::string>() : "<" + value.dump() + ">"; }

TEST_F(HelperProcess, SignedHelperWithItsWindowAndChild)
{
    HelperGame game(L"\"a b\" c");
    const TestContext::Call call = Fingerprint(game.Id(), L"wndname=\"Quest\" GapiType=\"D3D9\" width=\"640\"");
    ASSERT_EQ(call.function, L"GameFingerprint");
    ASSERT_EQ(call.arguments.size(), 3u);
    const Json json = Json::parse(ToUtf8(call.arguments[1]));
    EXPECT_EQ(Utf8(json["process"]["CommandLine"]), "a b c");
    EXPECT_EQ(json["process"]["Is64Bit"], true);
    EXPECT_EQ(Utf8(json["process"]["IntegrityLevel"]), "High") << "Wine runs everything elevated";
    EXPECT_EQ(Utf8(json["file"]["Filename"]), "GameHelperSigned.exe");
    EXPECT_EQ(Utf8(json["file"]["CompanyName"]), "Helper Games Ltd");
    EXPECT_EQ(Utf8(json["signature"]["Subject"]), "Tessaly Limited");
    EXPECT_EQ(Utf8(json["signature"]["Issuer"]), "DigiCert EV Code Signing CA (SHA2)");
    EXPECT_EQ(Utf8(json["game"]["Title"]), "Quest");
    EXPECT_EQ(json["gameex"]["Width"], 640);
    ASSERT_EQ(json["parent"].size(), 1u);
    EXPECT_EQ(Utf8(json["parent"][0]["Filename"]), "test_gametracker.exe");
    ASSERT_EQ(json["children"].size(), 1u);
    EXPECT_EQ(Utf8(json["children"][0]["Filename"]), "GameHelperSigned.exe");
    EXPECT_EQ(Utf8(json["children"][0]["OriginalFilename"]), "GameHelper.exe");
    ASSERT_FALSE(json["modules"].empty());
    EXPECT_EQ(Utf8(json["modules"][0]["Filename"]), "GameHelperSigned.exe");
    EXPECT_EQ(Utf8(json["modules"][0]["OriginalFilename"]), "");

    const std::string icon = Utf8(json["game"]["Icon64"]);
    BYTE jpeg[4] = {};
    size_t length = sizeof(jpeg);
    CBase64Codec().DecodeBlock(icon.c_str(), std::min<size_t>(icon.size(), 8), jpeg, &length);
    EXPECT_TRUE(length >= 3 && jpeg[0] == 0xFF && jpeg[1] == 0xD8 && jpeg[2] == 0xFF) << icon.substr(0, 16);

    // The hashes are those of the record the document shows.
    const Json hashes = Json::parse(ToUtf8(call.arguments[2]));
    EXPECT_EQ(Utf8(hashes["SteamId"]), "0");
    EXPECT_EQ(Utf8(hashes["Hash3"]).size(), 32u);

    // Only queries: the command line's memory read only where the system lacks its class.
    ULONG needed = 0;
    using Query = NTSTATUS(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    const bool lacksClass = query(game.Process(), 60, nullptr, 0, &needed) == NTSTATUS(0xC0000003);
    ScopedLock hold(g_seenLock);
    for (DWORD rights : g_seenRights) {
        const bool allowed = rights == kProcessQueryRights ||
                             (lacksClass && rights == (PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ));
        EXPECT_TRUE(allowed) << std::hex << rights;
    }
}

TEST_F(HelperProcess, EndedButHeldOpenIsNotTheGame)
{
    HelperGame game;
    game.Terminate();
    const TestContext::Call call = Fingerprint(game.Id());
    ASSERT_EQ(call.arguments.size(), 3u);
    EXPECT_EQ(call.arguments[1], L"");
    EXPECT_EQ(call.arguments[2], L"");
    EXPECT_EQ(CallPlugin(L"corvix.GameTracker.ProcessStartupTime", {FormatString(L"%u", game.Id())}), L"0,0");
}

TEST_F(HelperProcess, HungWindowIsAnsweredInTime)
{
    HelperGame game;
    ::PostMessageW(game.Window(), WM_APP, 0, 0);
    ::Sleep(200);
    const ULONGLONG start = ::GetTickCount64();
    const TestContext::Call call =
        Fingerprint(game.Id(), FormatString(L"hwnd=\"%llu\"", uint64_t(reinterpret_cast<UINT_PTR>(game.Window()))));
    EXPECT_LT(::GetTickCount64() - start, 15000u);
    ASSERT_EQ(call.arguments.size(), 3u);
    EXPECT_NE(call.arguments[1].Find(L"\"Icon64\":\""), -1) << "the class icon still serves";
}

} // namespace
