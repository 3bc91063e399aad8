#include "GameHelperRun.h"
#include "common/Test.h"
#include "core/ProcessQueries.h"
#include "platform/BStr.h"
#include "plugins/gametracker/GameTrackerPlugin.h"

namespace {

class PluginCall : public testing::Test {
protected:
    void SetUp() override { GameTrackerInit(); }
    void TearDown() override { GameTrackerDestroy(); }
};

TEST_F(PluginCall, NamesArgumentsAndReplies)
{
    TestContext context;
    const struct {
        const wchar_t* name;
        std::vector<CString> arguments;
        int handled;
        const wchar_t* reply;
    } rows[] = {
        {L"Corvix.GameTracker.Fingerprint", {L"<r/>"}, 0, L""},
        {L"corvix.GameTracker", {}, 0, L""},
        {L"corvix.GameTracker.fingerprint", {L"<r/>"}, 1, L"result:2147614723"},
        {L"corvix.GameTracker.", {}, 1, L"result:2147614723"},
        {L"corvix.GameTracker.FingerprintX", {L"<r/>"}, 1, L"result:2147614723"},
        {L"corvix.GameTracker.Fingerprint", {}, 1, L"result:2147614734"},
        {L"corvix.GameTracker.Fingerprint", {L"a", L"b"}, 1, L"result:2147614734"},
        {L"corvix.GameTracker.Fingerprint", {L"<r/>"}, 1, L"result:2147942487"},
        {L"corvix.GameTracker.Fingerprint", {L"<r><src pid=\"x\"/></r>"}, 1, L"result:2147942487"},
        {L"corvix.GameTracker.Fingerprint", {L"x"}, 1, L"result:2147942487"},
        {L"corvix.GameTracker.ProcessStartupTime", {}, 1, L""},
        {L"corvix.GameTracker.ProcessStartupTime", {L"abc"}, 1, L"result:2147942487"},
        {L"corvix.GameTracker.ProcessStartupTime", {L"4000000000"}, 1, L"0,0"},
    };
    for (const auto& row : rows) {
        int handled = -1;
        EXPECT_EQ(CallPlugin(row.name, row.arguments, &context, &handled), row.reply) << row.name;
        EXPECT_EQ(handled, row.handled) << row.name;
    }
    // Rejected requests used no id.
    EXPECT_EQ(RequestFingerprint(context, GetCurrentProcessId()), 0);

    BStr reply;
    EXPECT_EQ(GameTrackerCall(&context, nullptr, nullptr, 0, reply.Put()), 0);
    BStr name(L"corvix.GameTracker.Fingerprint");
    EXPECT_EQ(GameTrackerCall(&context, name.Get(), nullptr, 0, nullptr), 0);
    TestContext::Call call;
    EXPECT_TRUE(context.WaitFor(0, call));
}

TEST_F(PluginCall, ProcessStartupTimeReadsTheLeadingNumber)
{
    FILETIME created{}, exited{}, kernel{}, user{};
    ASSERT_TRUE(GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user));
    const CString expected = FormatString(L"%d,%d", int32_t(created.dwHighDateTime), int32_t(created.dwLowDateTime));
    EXPECT_EQ(CallPlugin(L"corvix.GameTracker.ProcessStartupTime", {FormatString(L" %uab", GetCurrentProcessId())}),
              expected);
}

TEST_F(PluginCall, WithoutObjectOrContextNothingStarts)
{
    TestContext context;
    EXPECT_EQ(CallPlugin(L"corvix.GameTracker.Fingerprint", {FormatString(L"<r><src pid=\"%u\"/></r>", GetCurrentProcessId())}),
              L"result:2147500035");
    GameTrackerDestroy();
    EXPECT_EQ(CallPlugin(L"corvix.GameTracker.Fingerprint",
                         {FormatString(L"<r><src pid=\"%u\"/></r>", GetCurrentProcessId())}, &context),
              L"result:2147549183");
    EXPECT_EQ(context.References(), 1);
    // A second Init starts the ids again.
    GameTrackerInit();
    EXPECT_EQ(RequestFingerprint(context, GetCurrentProcessId()), 0);
    GameTrackerInit();
    EXPECT_EQ(context.CallCount(), 1u) << "the replaced object finished its request";
    EXPECT_EQ(RequestFingerprint(context, GetCurrentProcessId()), 0);
    GameTrackerDestroy();
    EXPECT_EQ(context.References(), 1) << "every worker let go of the context";
}

} // namespace
