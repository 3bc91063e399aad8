#include "common/Test.h"

#include "core/StringHelpers.h"

namespace {

TEST(StringHelpers, PrefixAndSuffixTests)
{
    struct Case { const wchar_t* text; const wchar_t* affix; bool starts, ends, startsNoCase; };
    const Case cases[] = {
        {L"", L"", true, true, true},
        {L"abc", L"", true, true, true},
        {L"abc", nullptr, false, false, false},
        {L"abc", L"abc", true, true, true},
        {L"ab", L"abc", false, false, false},
        {L"ABC", L"abc", false, false, true},
        {L"global:x", L"global:", true, false, true},
        {L"file.xml", L".xml", false, true, false},
    };
    for (const Case& c : cases) {
        const CString text(c.text);
        EXPECT_EQ(StringStartsWith(text, c.affix), c.starts) << c.text;
        EXPECT_EQ(EndsWith(text, c.affix), c.ends) << c.text;
        EXPECT_EQ(StartsWithNoCase(text, c.affix), c.startsNoCase) << c.text;
    }
}

TEST(StringHelpers, EachScriptQuotingEscapesItsOwnCharacters)
{
    // One text with every character any quoting escapes.
    const wchar_t* text = L"a'b\"c\\d\re\nf";
    struct Case {
        ScriptQuoting quoting;
        const wchar_t* escaped;
    } cases[] = {
        {ScriptQuoting::kSingle, L"a\\'b\"c\\\\d\\re\\nf"},
        // Line breaks too: a raw one would end the literal and the statement would not parse.
        {ScriptQuoting::kDoubleEscaped, L"a'b\\\"c\\\\d\\re\\nf"},
        {ScriptQuoting::kDoubleFull, L"a\\'b\\\"c\\\\d\\re\\nf"},
    };
    for (const Case& c : cases) {
        CString out(L"stale");
        EXPECT_EQ(EscapeScriptString(out, text, c.quoting), S_OK);
        EXPECT_EQ(out, c.escaped) << int(c.quoting);
        EXPECT_EQ(EscapeScriptString(out, nullptr, c.quoting), S_OK);
        EXPECT_EQ(out, L"");
    }
    CString single;
    EXPECT_EQ(EscapeJsString(single, text), S_OK);
    EXPECT_EQ(single, cases[0].escaped);
}

TEST(StringHelpers, UrlEscapeEncodesUnsafeCharactersAndPercent)
{
    CString out;
    ASSERT_TRUE(UrlEscapeString(L"C:/My Videos/100%<a>#é.html", out));
    EXPECT_EQ(out, L"C:/My%20Videos/100%25%3Ca%3E%23%C3%A9.html");
}

TEST(StringHelpers, Splitting)
{
    std::list<CString> list;
    SplitToList(list, L",a,", L',');
    EXPECT_EQ(list, (std::list<CString>{L"", L"a", L""}));
    list.clear();
    SplitToList(list, L"a", L',');
    EXPECT_EQ(list, (std::list<CString>{L"a"}));
    list.clear();
    SplitToList(list, L"", L',');
    EXPECT_EQ(list, (std::list<CString>{L""}));
    list.clear();
    SplitToList(list, nullptr, L',');
    EXPECT_TRUE(list.empty());

    std::vector<CString> vector;
    SplitToVector(vector, L"a,,b", L',');
    EXPECT_EQ(vector, (std::vector<CString>{L"a", L"", L"b"}));

    CString left, right;
    SplitAtChar(left, right, L"key=value=more", L'=');
    EXPECT_EQ(left, L"key");
    EXPECT_EQ(right, L"value=more");
    SplitAtChar(left, right, L"plain", L'=');
    EXPECT_EQ(left, L"plain");
    EXPECT_EQ(right, L"");

    std::map<CString, CString> map;
    SplitPairsToMap(map, {L"a=1", L"b", L"a=2"}, L'=');
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map[L"a"], L"2");
    EXPECT_EQ(map[L"b"], L"");
    SplitPairsToMap(map, {L"a:b:c", L"d"}, L':');
    EXPECT_EQ(map[L"a"], L"b:c");  // the rest, second separator included
    EXPECT_EQ(map[L"d"], L"");
}

TEST(StringHelpers, NumbersGuidsAndCounters)
{
    EXPECT_EQ(ParseLong(L" -12x"), -12);
    EXPECT_EQ(ParseLong(nullptr), 0);
    EXPECT_EQ(ParseLong(L"ff", 16), 255);
    EXPECT_EQ(ParseULong(L"4294967295"), 4294967295ul);
    EXPECT_EQ(ParseInt64(L"-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(ParseUInt64(L"18446744073709551615"), UINT64_MAX);

    const GUID guid = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
    CString text;
    FormatGuid(text, guid);
    EXPECT_EQ(text, L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");

    const uint64_t first = NextObjectId();
    EXPECT_EQ(NextObjectId(), first + 1);
    // Object names take the next numbers; a GUID that could not be made leaves its part empty.
    EXPECT_EQ(FormatObjectId(L"obj-%s-%I64u", &guid), FormatString(L"obj-%s-%I64u", text, first + 2));
    EXPECT_EQ(FormatObjectId(L"obj-%s-%I64u", nullptr), FormatString(L"obj--%I64u", first + 3));

    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(BoolToHResult(FALSE), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    SetLastError(0);
    EXPECT_EQ(BoolToHResult(FALSE), S_OK);
    EXPECT_EQ(BoolToHResult(TRUE), S_OK);
}

TEST(StringHelpers, Utf8RoundTrip)
{
    const CString text(L"Grüße \x4E16\xD83D\xDE00");
    const std::string utf8 = ToUtf8(text);
    EXPECT_EQ(utf8, "Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\x96\xF0\x9F\x98\x80");
    EXPECT_EQ(FromUtf8(utf8.c_str()), text);
}

} // namespace
