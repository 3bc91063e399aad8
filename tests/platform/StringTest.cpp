#include "common/Test.h"

#include <oleauto.h>

#include <map>
#include <utility>

#include "platform/String.h"

namespace {

TEST(CString, PiecesClampToTheText)
{
    const CString text(L"scene-obj-42");
    EXPECT_EQ(text.Left(5), L"scene");
    EXPECT_EQ(text.Right(2), L"42");
    EXPECT_EQ(text.Mid(6), L"obj-42");
    EXPECT_EQ(text.Mid(6, 3), L"obj");
    EXPECT_EQ(text.Left(100), text);
    EXPECT_EQ(text.Mid(100), L"");
    EXPECT_EQ(text.Right(-1), L"");
    EXPECT_EQ(text.Find(L'-'), 5);
    EXPECT_EQ(text.Find(L"obj"), 6);
    EXPECT_EQ(text.Find(L'-', 6), 9);
    EXPECT_EQ(text.ReverseFind(L'-'), 9);
    EXPECT_EQ(text.Find(L'z'), -1);
}

TEST(CString, ChangesInPlace)
{
    CString text(L"  a,b,,a  ");
    text.Trim();
    EXPECT_EQ(text, L"a,b,,a");
    EXPECT_EQ(text.Replace(L"a", L"xyz"), 2);
    EXPECT_EQ(text, L"xyz,b,,xyz");
    EXPECT_EQ(text.Remove(L','), 3);
    EXPECT_EQ(text, L"xyzbxyz");
    text.MakeUpper();
    EXPECT_EQ(text, L"XYZBXYZ");
    EXPECT_EQ(text.CompareNoCase(L"xyzbxyz"), 0);

    CString path(L"\\\\share\\dir\\");
    path.TrimRight(L"\\");
    EXPECT_EQ(path, L"\\\\share\\dir");
}

TEST(CString, TokenizeSkipsEmptyTokens)
{
    const CString text(L",one,,two,");
    int position = 0;
    std::vector<CString> tokens;
    for (CString token = text.Tokenize(L",", position); position >= 0; token = text.Tokenize(L",", position))
        tokens.push_back(token);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0], L"one");
    EXPECT_EQ(tokens[1], L"two");
}

TEST(CString, BuffersAndBstrKeepEmbeddedZeros)
{
    CString text;
    wchar_t* buffer = text.GetBuffer(16);
    wcscpy(buffer, L"filled");
    text.ReleaseBuffer();
    EXPECT_EQ(text.GetLength(), 6);

    const CString withZero(L"a\0b", 3);
    BSTR bstr = withZero.AllocSysString();
    EXPECT_EQ(SysStringLen(bstr), 3u);
    SysFreeString(bstr);
}

TEST(CString, NarrowTextConvertsFromTheAnsiCodePage)
{
    EXPECT_EQ(CString("plain"), L"plain");
    EXPECT_EQ(CString(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(CString(static_cast<const wchar_t*>(nullptr)), L"");
}

} // namespace

namespace {

TEST(CString, OrdersByTextAlsoInsidePairs)
{
    // Two equal texts in different buffers: a comparison by pointer would tell them apart.
    const CString a(L"camera"), b(std::wstring(L"camera"));
    EXPECT_TRUE((std::pair<int, CString>(1, a) == std::pair<int, CString>(1, b)));
    std::map<std::pair<int, CString>, int> map;
    map[{1, a}] = 7;
    EXPECT_EQ(map.count({1, b}), 1u);
    EXPECT_LT(CString(L"a"), CString(L"b"));
}

} // namespace
