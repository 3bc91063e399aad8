// Why a document did not load, as a user who edits it by hand reads it: the
// fault in plain words, on the line where it is, the same for a text and for
// the file that holds it.
#include "common/Test.h"

#include <windows.h>

#include <string>

#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "core/XmlLoadFailure.h"

namespace {

CString LoadFailureOf(const CString& source, bool fromFile)
{
    CXMLSerializeContext context(1, 0);
    EXPECT_FALSE(context.Load(source, fromFile)) << ToUtf8(source);
    return context.LoadFailure();
}

TEST(XmlLoadFailure, FaultsAreToldInAUsersWordsOnTheirOwnLine)
{
    const struct {
        const char* document;
        const wchar_t* told;
    } cases[] = {
        {"", L"it is empty"},
        {"  \n \n", L"it is empty"},
        {"hello world\nsecond line\n", L"it is plain text, not XML (line 1)"},
        {"<configuration>\n<placement name=\"cut", L"the quoted value of name is not closed (line 2)"},
        {"<configuration>\n<placement name='a/>\n</configuration>", L"the quoted value of name is not closed (line 2)"},
        {"<configuration>\n<placement name=\"cut>\n<item x=\"1\"/>\n</placement>\n</configuration>",
         L"the quoted value of name is not closed (line 2)"},
        {"<configuration>\n<placement name=\"a\" title=\"b\n<item x=\"1\"/>\n</placement>\n</configuration>",
         L"the quoted value of title is not closed (line 2)"},
        {"<configuration>\n<placement name=a/>\n</configuration>", L"the value of name has no quotes around it (line 2)"},
        {"<configuration>\n<placement name=\"A & B\"/>\n</configuration>",
         L"a \"&\" starts no entity: write a lone \"&\" as &amp; (line 2)"},
        {"<configuration>\n\n<placement name=\"a\">Tom & Jerry</placement>\n</configuration>",
         L"a \"&\" starts no entity: write a lone \"&\" as &amp; (line 3)"},
        {"<configuration>\n<placement name=\"&bogus;\"/>\n</configuration>",
         L"\"&bogus;\" names no entity: write a lone \"&\" as &amp; (line 2)"},
        {"<configuration>\n<placement name=\"a<b\"/>\n</configuration>",
         L"a \"<\" stands in the value of name: write it as &lt; (line 2)"},
        {"<configuration>\n<placement name=\"a>b<c\"/>\n</configuration>",
         L"a \"<\" stands in the value of name: write it as &lt; (line 2)"},
        {"<?xml version=\"1.0\"?>\n<configuration>\n<placement name=\"a\" name=\"b\"/>\n</configuration>",
         L"the attribute name is given twice (line 3)"},
        {"<configuration>\n<placement>\n</configuration>",
         L"</configuration> closes <placement>, opened on line 2 (line 3)"},
        {"<configuration>\n<placement>\n<item x=\"1\"/>", L"it is cut off: <placement> is not closed (line 2)"},
        {"<configuration>\n<placement/>\n</configuration>\n<more/>",
         L"something follows the end of its root element <configuration> (line 4)"},
        {"<configuration>\n<1placement/>\n</configuration>", L"a \"<\" starts no element: write it as &lt; (line 2)"},
        {"\n\n<?xml version=\"1.0\"?>\n<configuration/>",
         L"the <?xml ...?> declaration is not at the very start: nothing may stand before it (line 3)"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE x>\n<configuration/>",
         L"a document type declaration (DTD) is not accepted (line 2)"},
    };
    ScratchFolder folder;
    const CString file = folder.File(L"show.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_EQ(LoadFailureOf(FromUtf8(c.document), false), c.told) << "as text";
        WriteFileBytes(file, c.document);
        EXPECT_EQ(LoadFailureOf(file, true), c.told) << "as a file";
    }

    // A UTF-16 file is read as the characters it holds.
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("<configuration>\n<placement name=\"cut")) utf16 += std::string{c, '\0'};
    WriteFileBytes(file, utf16);
    EXPECT_EQ(LoadFailureOf(file, true), L"the quoted value of name is not closed (line 2)");
}

// What only the bytes of a file show: an encoding they are not in.
TEST(XmlLoadFailure, BytesThatAreNotTheirEncodingAreToldAsSuch)
{
    ScratchFolder folder;
    const CString file = folder.File(L"show.xml");
    WriteFileBytes(file, "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<configuration/>");
    EXPECT_EQ(LoadFailureOf(file, true).Find(L"it says it is UTF-16 text but holds UTF-8 text"), 0);
    WriteFileBytes(file, "<configuration>\n<placement name=\"\xFF\xFE\"/>\n</configuration>");
    EXPECT_EQ(LoadFailureOf(file, true).Find(L"it holds bytes that are not UTF-8 text: save it as UTF-8"), 0);
    // On their own line, after lines of good text in several bytes a character.
    const struct {
        const char* bytes;
        const wchar_t* words;
    } cases[] = {
        {"<configuration>\n<placement name=\"caf\xC3\xA9\">\n<item/>\n</placement>\n<placement name=\"\xE9t\xE9\"/>"
         "\n</configuration>",
         L"it holds bytes that are not UTF-8 text: save it as UTF-8 (line 5)"},
        {"<configuration>\n\n<placement name=\"\xC3\"/>\n</configuration>",
         L"it holds bytes that are not UTF-8 text: save it as UTF-8 (line 3)"},
    };
    for (const auto& c : cases) {
        WriteFileBytes(file, c.bytes);
        EXPECT_EQ(LoadFailureOf(file, true), c.words) << c.bytes;
    }
}

// A document that parses with another root element: the line that element starts on.
TEST(XmlLoadFailure, TheRootElementsLineIsFoundInATextAndAFile)
{
    const char document[] = "<?xml version=\"1.0\"?>\n<!-- <configuration> -->\n\n<show name=\"a\"/>";
    ScratchFolder folder;
    const CString file = folder.File(L"show.xml");
    WriteFileBytes(file, document);
    EXPECT_EQ(RootElementLine(FromUtf8(document), false), 4);
    EXPECT_EQ(RootElementLine(file, true), 4);
    EXPECT_EQ(RootElementLine(L"no element here", false), 0);

    // A file in a one-byte encoding keeps its lines too, and its DTD's.
    const char latin1[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n\n<show name=\"caf\xE9\"/>";
    WriteFileBytes(file, latin1);
    EXPECT_EQ(RootElementLine(file, true), 3);
    WriteFileBytes(file, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE x>\n<show name=\"caf\xE9\"/>");
    EXPECT_EQ(LoadFailureOf(file, true), L"a document type declaration (DTD) is not accepted (line 2)");
}

} // namespace
