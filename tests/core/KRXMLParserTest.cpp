#include "common/Test.h"

#include <memory>
#include <thread>

#include "common/TestFiles.h"
#include "core/KRXMLParser.h"
#include "platform/BStr.h"

namespace {

class KRXMLParserTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(xml.CreateNew(L"configuration"), S_OK); }

    CString Xml()
    {
        CString text;
        EXPECT_EQ(xml.GetXml(text), S_OK);
        return text;
    }
    // The text without the line breaks and indentation a DOM may add, and with
    // double quotes wherever it kept single ones.
    CString Compact()
    {
        CString text = Xml();
        text.Remove(L'\r');
        text.Remove(L'\n');
        text.Remove(L'\t');
        text.Replace(L'\'', L'"');
        return text;
    }

    CKRXMLParser2 xml;
};

TEST_F(KRXMLParserTest, NewDocumentHasTheDeclarationAndAnEmptyRoot)
{
    CString text = Compact();
    EXPECT_TRUE(text.Find(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>") == 0) << text.GetString();
    EXPECT_NE(text.Find(L"<configuration/>"), -1) << text.GetString();

    ASSERT_EQ(xml.CreateNew(L"settings", L"UTF-16"), S_OK);
    EXPECT_NE(Compact().Find(L"encoding=\"UTF-16\""), -1);
    BStr root;
    ASSERT_EQ(xml.Parser().GetRootName(root.Put()), S_OK);
    EXPECT_EQ(root.ToString(), L"settings");
}

TEST_F(KRXMLParserTest, IndexedSegmentsCreateTheMissingElements)
{
    ASSERT_EQ(xml.SetAttribute(L"object 2\\id", L"third"), S_OK);
    EXPECT_EQ(xml.GetCount(L"object"), 3u);
    EXPECT_EQ(xml.GetAttributeValue(L"object 2\\id"), L"third");

    CString value(L"untouched");
    EXPECT_EQ(xml.GetAttribute(L"object 1\\id", value, L"none"), S_FALSE);
    EXPECT_EQ(value, L"none");

    // "name -1" is the first element; "name 3" beyond the end is missing for getters
    ASSERT_EQ(xml.SetAttribute(L"object -1\\id", L"first"), S_OK);
    EXPECT_EQ(xml.GetAttributeValue(L"object 0\\id"), L"first");
    EXPECT_EQ(xml.GetAttributeValue(L"object\\id"), L"first");
    EXPECT_EQ(xml.GetAttributeValue(L"object 3\\id", L"dflt"), L"dflt");
    EXPECT_EQ(xml.GetCount(L"object"), 3u);

    // ... and a setter appends exactly the one element it needs
    ASSERT_EQ(xml.SetAttribute(L"object 3\\id", L"fourth"), S_OK);
    EXPECT_EQ(xml.GetCount(L"object"), 4u);
}

TEST_F(KRXMLParserTest, PathsSkipEmptySegmentsAndOneSegmentIsTheRoot)
{
    ASSERT_EQ(xml.SetAttribute(L"version", L"3"), S_OK);
    EXPECT_NE(Compact().Find(L"<configuration version=\"3\"/>"), -1);

    ASSERT_EQ(xml.SetAttribute(L"\\appSettings\\\\browser\\x", L"1"), S_OK);
    EXPECT_EQ(xml.GetAttributeValue(L"appSettings\\browser\\x"), L"1");

    EXPECT_EQ(xml.SetAttribute(L"appSettings\\", L"v"), E_INVALIDARG);
    EXPECT_EQ(xml.SetAttribute(L"", L"v"), E_FAIL);
    EXPECT_EQ(xml.GetCount(L"appSettings\\browser\\missing"), 0u);
}

TEST_F(KRXMLParserTest, GettersLeaveTheDocumentAsItWas)
{
    const CString before = Xml();
    EXPECT_EQ(xml.GetText(L"a\\b", L"dflt"), L"dflt");
    CString node;
    EXPECT_EQ(xml.GetNodeXml(L"a", TRUE, node, L"<none/>"), S_FALSE);
    EXPECT_EQ(node, L"<none/>");
    EXPECT_EQ(Xml(), before);

    // Null paths fail; the fronts then give an empty string
    EXPECT_EQ(xml.GetAttributeValue(nullptr, L"dflt"), L"");
    EXPECT_EQ(xml.GetText(nullptr, L"dflt"), L"");
    CString unchanged(L"keep");
    EXPECT_EQ(xml.GetAttribute(nullptr, unchanged, L"dflt"), E_POINTER);
    EXPECT_EQ(unchanged, L"keep");
}

TEST_F(KRXMLParserTest, TextsAndNodeXml)
{
    ASSERT_EQ(xml.LoadXml(L"<r><arguments><string>one</string><string>two<b>!</b></string></arguments></r>"), S_OK);
    EXPECT_EQ(xml.GetText(L"arguments\\string 0"), L"one");
    EXPECT_EQ(xml.GetText(L"arguments\\string 1"), L"two!");

    CString shallow, deep;
    ASSERT_EQ(xml.GetNodeXml(L"arguments\\string 1", FALSE, shallow), S_OK);
    ASSERT_EQ(xml.GetNodeXml(L"arguments\\string 1", TRUE, deep), S_OK);
    EXPECT_EQ(shallow.Find(L"two"), -1);
    EXPECT_NE(deep.Find(L"<b>!</b>"), -1);

    // SetText replaces every child by the text
    ASSERT_EQ(xml.SetText(L"arguments", L"flat"), S_OK);
    EXPECT_EQ(xml.GetCount(L"arguments\\string"), 0u);
    EXPECT_EQ(xml.GetText(L"arguments"), L"flat");
    EXPECT_EQ(xml.GetText(L""), L"flat");
}

TEST_F(KRXMLParserTest, AppendAndReplaceXml)
{
    CKRXMLParser& parser = xml.Parser();
    EXPECT_EQ(parser.ReplaceXml(L"scenes\\scene", L"<scene id='1'/>"), E_FAIL);
    ASSERT_EQ(xml.AppendXml(L"scenes\\scene", L"<item id='1'/>"), S_OK);
    EXPECT_EQ(xml.GetAttributeValue(L"scenes\\scene\\item\\id"), L"1");

    ASSERT_EQ(parser.ReplaceXml(L"scenes\\scene", L"<scene id='2'><item id='9'/></scene>"), S_OK);
    EXPECT_EQ(xml.GetAttributeValue(L"scenes\\scene\\id"), L"2");
    EXPECT_EQ(xml.GetAttributeValue(L"scenes\\scene\\item\\id"), L"9");

    const CString before = Xml();
    EXPECT_EQ(parser.ReplaceXml(L"scenes\\scene", L"<broken"), E_INVALIDARG);
    EXPECT_EQ(Xml(), before);

    // A malformed fragment fails after its path was created; the elements stay
    EXPECT_EQ(xml.AppendXml(L"new\\branch", L"<broken"), E_INVALIDARG);
    EXPECT_EQ(xml.GetCount(L"new\\branch"), 1u);
    EXPECT_EQ(xml.AppendXml(L"new\\branch", L""), E_INVALIDARG);
    EXPECT_EQ(xml.AppendXml(L"", L"<a/>"), E_FAIL);
}

// A text that does not parse leaves an empty document; an empty or null
// source is refused before anything is replaced.
TEST(KRXMLParser, LoadFailuresLeaveAnEmptyDocumentAndRefusalsKeepTheOldOne)
{
    CKRXMLParser2 xml;
    ASSERT_EQ(xml.LoadXml(L"<a x='1'/>"), S_OK);
    EXPECT_EQ(xml.LoadXml(L"<a><b></a>"), E_INVALIDARG);
    EXPECT_EQ(xml.GetAttributeValue(L"x", L"gone"), L"gone");
    ASSERT_EQ(xml.LoadXml(L"<a x='1'/>"), S_OK);
    EXPECT_EQ(xml.LoadXml(L""), E_INVALIDARG);
    EXPECT_EQ(xml.Parser().Load(L"", TRUE), E_INVALIDARG);
    EXPECT_EQ(xml.LoadXml(nullptr), E_POINTER);
    EXPECT_EQ(xml.GetAttributeValue(L"x", L"gone"), L"1");
    EXPECT_EQ(xml.Parser().Load(L"C:\\no\\such\\file.xml", TRUE), E_ACCESSDENIED);
}

// Copies of a holder share its document, also on another thread and after the
// first holder went; a new document in one copy leaves the others the old one.
TEST(KRXMLParser, CopiesShareTheLoadedDocument)
{
    auto original = std::make_unique<CKRXMLParser2>();
    ASSERT_EQ(original->LoadXml(L"<channel name='a'/>"), S_OK);
    CKRXMLParser2 copy = *original;
    ASSERT_EQ(copy.SetAttribute(L"name", L"b"), S_OK);
    EXPECT_EQ(original->GetAttributeValue(L"name"), L"b");

    CString seen;
    std::thread reader([handed = *original, &seen]() mutable {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        seen = handed.GetAttributeValue(L"name");
        handed.SetAttribute(L"run", L"1");
        if (SUCCEEDED(com)) CoUninitialize();
    });
    original.reset();
    reader.join();
    EXPECT_EQ(seen, L"b");
    EXPECT_EQ(copy.GetAttributeValue(L"run"), L"1");

    CKRXMLParser2 other = copy;
    ASSERT_EQ(other.LoadXml(L"<other/>"), S_OK);
    EXPECT_EQ(copy.GetAttributeValue(L"name"), L"b");
}

TEST(KRXMLParser, WithoutADocument)
{
    CKRXMLParser parser;
    BSTR text = nullptr;
    EXPECT_EQ(parser.GetXml(&text), E_UNEXPECTED);
    EXPECT_EQ(parser.GetRootName(&text), E_UNEXPECTED);
    EXPECT_EQ(parser.Save(L"x.xml"), E_UNEXPECTED);
    EXPECT_EQ(parser.SetAttribute(L"a\\b", L"1"), E_FAIL);
    EXPECT_EQ(parser.CreatePath(L"a"), E_FAIL);
    EXPECT_EQ(parser.AppendXml(L"a", L"<b/>"), E_FAIL);
    EXPECT_EQ(parser.GetCount(L"a"), 0u);
    EXPECT_EQ(parser.GetAttribute(L"a\\b", &text, L"d"), S_FALSE);
    EXPECT_EQ(BStr(text, SysStringLen(text)).ToString(), L"d");
    SysFreeString(text);
    EXPECT_EQ(parser.GetText(L"a", &text, nullptr), S_FALSE);
    EXPECT_EQ(text, nullptr);
}

TEST(KRXMLParser, SaveAndLoadAFile)
{
    ScratchFolder folder;
    const CString path = folder.File(L"settings.config");
    CKRXMLParser2 xml;
    ASSERT_EQ(xml.CreateNew(L"configuration"), S_OK);
    ASSERT_EQ(xml.SetAttributeInt64(L"appSettings\\frames", -9000000000LL), S_OK);
    ASSERT_EQ(xml.SetAttributeInt(L"appSettings\\fps", 30), S_OK);
    ASSERT_EQ(xml.Parser().Save(path), S_OK);

    CKRXMLParser2 loaded;
    ASSERT_EQ(loaded.Parser().Load(path, TRUE), S_OK);
    EXPECT_EQ(loaded.GetAttributeValue(L"appSettings\\frames"), L"-9000000000");
    EXPECT_EQ(loaded.GetAttributeValue(L"appSettings\\fps"), L"30");

    // A malformed file: no document element, so it reads as a file that is not there
    WriteFileBytes(path, "<configuration><open></configuration>");
    EXPECT_EQ(loaded.Parser().Load(path, TRUE), E_ACCESSDENIED);
}

} // namespace
