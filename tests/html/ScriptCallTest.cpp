#include "html/ScriptCall.h"

#include "common/Test.h"
#include "platform/BStr.h"

namespace {

TEST(ScriptCall, AsynchronousAnswersTakeTheCallIdFirst)
{
    struct Case {
        CString statement;
        const wchar_t* expected;
    } cases[] = {
        {AsyncAnswer::Signed(3, -5), L"OnAsyncCallback(3, -5);"},
        {AsyncAnswer::Unsigned(3, 0xFFFFFFFFu), L"OnAsyncCallback(3, 4294967295);"},
        {AsyncAnswer::Int64Text(3, -9000000000LL), L"OnAsyncCallback(3, '-9000000000');"},
        {AsyncAnswer::Null(3), L"OnAsyncCallback(3, null);"},
        {AsyncAnswer::NotSupported(3), L"OnAsyncCallback(3, 'not_supported');"},
        {AsyncAnswer::YesNo(3, true), L"OnAsyncCallback(3, 1);"},
        {AsyncAnswer::YesNo(3, false), L"OnAsyncCallback(3, 0);"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.statement, c.expected);

    // Free text keeps its line breaks inside the literal, so the page still parses it.
    CString text;
    EXPECT_EQ(AsyncAnswer::Text(text, 4, L"say \"hi\"\r\nC:\\x 'q'"), S_OK);
    EXPECT_EQ(text, L"OnAsyncCallback(4, \"say \\\"hi\\\"\\r\\nC:\\\\x 'q'\");");
}

TEST(ScriptCall, CallIdsComeFromOneCounter)
{
    const int32_t first = NextAsyncCallId();
    EXPECT_GE(first, 1);
    EXPECT_EQ(NextAsyncCallId(), first + 1);
}

TEST(ScriptCall, OnlyTheAsynchronousAnswerNamesCarryTheCallId)
{
    BStr a(L"a"), b(L"it's");
    BSTR parameters[] = {a, b, nullptr};
    struct Case {
        const wchar_t* name;
        ULONG count;
        const wchar_t* expected;
    } cases[] = {
        {L"OnAsyncCallError", 2, L"OnAsyncCallError(7,'a','it\\'s');"},
        {L"OnAsyncCallback", 3, L"OnAsyncCallback(7,'a','it\\'s','');"},
        {L"", 1, L"OnAsyncCallback(7,'a');"},
        {nullptr, 0, L"OnAsyncCallback(7);"},
        {L"Done", 2, L"Done('a','it\\'s');"},
        {L"Done", 0, L"Done();"},
        {L"onasynccallback", 1, L"onasynccallback('a');"},  // names are compared exactly
    };
    for (const Case& c : cases) {
        CString statement;
        EXPECT_EQ(FormatCallbackStatement(statement, c.name, parameters, c.count, 7), S_OK);
        EXPECT_EQ(statement, c.expected) << (c.name ? c.name : L"(null)");
    }
}

} // namespace
