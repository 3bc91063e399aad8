// Every document the XML classes make refuses DTDs and reaches nothing outside;
// files are read and written under their literal names and saves reach the disk
// before they replace the old file.
#include "common/Test.h"

#include <windows.h>

#include <random>

#include "common/DtdDocuments.h"
#include "common/StartProcess.h"
#include "common/TestFiles.h"
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "core/XmlDom.h"
#include "platform/BStr.h"
#include "platform/Handles.h"
#include "platform/Variant.h"

namespace {

CString ParserXml(CKRXMLParser2& xml)
{
    CString text;
    xml.GetXml(text);
    return text.Trim();
}

TEST(XmlDom, DocumentsWithADtdAreRefusedAndReachNothing)
{
    DtdDocuments hostile;
    ScratchFolder folder;
    const CString file = folder.File(L"hostile.xml");
    for (const DtdDocument& document : hostile.Around(L"<configuration name=\"&e;\"><a>&e;</a></configuration>")) {
        SCOPED_TRACE(document.name);

        CKRXMLParser2 parser;
        EXPECT_EQ(parser.LoadXml(document.text), E_INVALIDARG);
        EXPECT_EQ(ParserXml(parser), L"");

        ASSERT_EQ(parser.CreateNew(L"root"), S_OK);
        EXPECT_EQ(parser.AppendXml(L"into", document.text), E_INVALIDARG);
        EXPECT_EQ(parser.GetCount(L"into\\configuration"), 0u);
        EXPECT_FALSE(DtdDocuments::Leaks(ParserXml(parser)));

        CXMLSerializeContext context(1, 0);
        EXPECT_FALSE(context.Load(document.text, false));
        EXPECT_FALSE(DtdDocuments::Leaks(context.GetDocumentXml()));

        // The same documents as files, in UTF-8.
        WriteFileBytes(file, ToUtf8(document.text));
        EXPECT_EQ(parser.Parser().Load(file, TRUE), E_ACCESSDENIED);
        EXPECT_EQ(ParserXml(parser), L"");
        CXMLSerializeContext fromFile(1, 0);
        EXPECT_FALSE(fromFile.Load(file, true));
        EXPECT_FALSE(DtdDocuments::Leaks(fromFile.GetDocumentXml()));
    }
    EXPECT_EQ(hostile.Connections(), 0);

    // The same document without its DTD is fine.
    CKRXMLParser2 parser;
    EXPECT_EQ(parser.LoadXml(L"<configuration name=\"plain\"/>"), S_OK);
    EXPECT_EQ(parser.GetAttributeValue(L"name"), L"plain");
}

// Reads back the properties that keep a document from reaching out. Wine's
// MSXML takes "ProhibitDTD" but neither keeps nor answers it; where it answers,
// it must be set.
void ExpectLockedDown(IXMLDOMDocument* document)
{
    ASSERT_NE(document, nullptr);
    ComPtr<IXMLDOMDocument2> document2;
    ASSERT_EQ(ComPtr<IXMLDOMDocument>(document).As(document2), S_OK);
    VARIANT_BOOL resolve = VARIANT_TRUE, validate = VARIANT_TRUE, async = VARIANT_TRUE;
    EXPECT_EQ(document2->get_resolveExternals(&resolve), S_OK);
    EXPECT_EQ(resolve, VARIANT_FALSE);
    EXPECT_EQ(document2->get_validateOnParse(&validate), S_OK);
    EXPECT_EQ(validate, VARIANT_FALSE);
    EXPECT_EQ(document2->get_async(&async), S_OK);
    EXPECT_EQ(async, VARIANT_FALSE);
    Variant prohibit;
    if (SUCCEEDED(document2->getProperty(BStr(L"ProhibitDTD"), prohibit.Put()))) {
        EXPECT_EQ(prohibit.vt, VT_BOOL);
        EXPECT_EQ(prohibit.boolVal, VARIANT_TRUE);
    }
}

TEST(XmlDom, EveryDocumentFactorySetsTheProperties)
{
    for (const CLSID& clsid : {kClsidFreeThreadedDomDocument30, kClsidDomDocument30}) {
        ComPtr<IXMLDOMDocument> document;
        ASSERT_EQ(CreateDomDocument(clsid, document), S_OK);
        ExpectLockedDown(document.Get());
    }

    CKRXMLParser2 parser;
    ASSERT_EQ(parser.CreateNew(L"configuration"), S_OK);
    ExpectLockedDown(parser.Parser().GetDocument());
    ASSERT_EQ(parser.LoadXml(L"<configuration/>"), S_OK);
    ExpectLockedDown(parser.Parser().GetDocument());

    CXMLSerializeContext saving(0, 0);
    ASSERT_EQ(saving.NewDocument(), S_OK);
    ExpectLockedDown(saving.GetDocument());
    CXMLSerializeContext loading(1, 0);
    ASSERT_TRUE(loading.Load(L"<configuration/>", false));
    ExpectLockedDown(loading.GetDocument());
}

TEST(XmlDom, FileNamesAreTakenLiterally)
{
    ScratchFolder folder;
    CKRXMLParser2 xml;
    ASSERT_EQ(xml.CreateNew(L"configuration"), S_OK);
    ASSERT_EQ(xml.SetAttribute(L"scene\\name", L"Show"), S_OK);
    const CString escaped = folder.File(L"show%20final.xml");
    ASSERT_EQ(xml.Parser().Save(escaped), S_OK);
    EXPECT_NE(GetFileAttributesW(escaped), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(folder.File(L"show final.xml")), INVALID_FILE_ATTRIBUTES);

    CKRXMLParser2 loaded;
    ASSERT_EQ(loaded.Parser().Load(escaped, TRUE), S_OK);
    EXPECT_EQ(loaded.GetAttributeValue(L"scene\\name"), L"Show");

    // A name with a blank is not reached through its escaped form either.
    ASSERT_TRUE(MoveFileW(escaped, folder.File(L"show final.xml")));
    EXPECT_EQ(loaded.Parser().Load(escaped, TRUE), E_ACCESSDENIED);
    EXPECT_EQ(loaded.Parser().Load(folder.File(L"show final.xml"), TRUE), S_OK);
}

TEST(XmlDom, ASaveKeepsTheTargetsAttributesAndAFailedOneKeepsTheOldFile)
{
    ScratchFolder folder;
    const CString target = folder.File(L"settings.config");
    WriteFileBytes(target, "<configuration old=\"1\"/>");
    ASSERT_TRUE(SetFileAttributesW(target, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));

    CKRXMLParser2 xml;
    ASSERT_EQ(xml.CreateNew(L"configuration"), S_OK);
    ASSERT_EQ(xml.SetAttribute(L"new", L"1"), S_OK);
    ASSERT_EQ(xml.Parser().Save(target), S_OK);
    EXPECT_EQ(GetFileAttributesW(target) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
              DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_NE(ReadFileBytes(target).find("new=\"1\""), std::string::npos);

    // A target that someone holds open without sharing cannot be replaced.
    const std::string before = ReadFileBytes(target);
    ASSERT_EQ(xml.SetAttribute(L"newer", L"1"), S_OK);
    {
        UniqueHandle held(CreateFileW(target, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_TRUE(FAILED(xml.Parser().Save(target)));
    }
    EXPECT_EQ(ReadFileBytes(target), before);
    EXPECT_EQ(GetFileAttributesW(target + L".saving"), INVALID_FILE_ATTRIBUTES);

    // A new file is simply moved into place.
    const CString fresh = folder.File(L"fresh.config");
    ASSERT_EQ(xml.Parser().Save(fresh), S_OK);
    EXPECT_NE(ReadFileBytes(fresh).find("newer=\"1\""), std::string::npos);
    EXPECT_EQ(GetFileAttributesW(fresh) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// A read-only file is refused as Windows refuses it, by both document classes,
// and stays as it was, read-only, with no temporary file left beside it.
TEST(XmlDom, ASaveOntoAReadOnlyFileIsRefusedAndLeavesIt)
{
    ScratchFolder folder;
    const CString show = folder.File(L"show.MPres");
    WriteFileBytes(show, "<configuration old=\"1\"/>");
    ASSERT_TRUE(SetFileAttributesW(show, FILE_ATTRIBUTE_READONLY));
    CKRXMLParser2 parser;
    ASSERT_EQ(parser.CreateNew(L"configuration"), S_OK);
    CXMLSerializeContext context(0, 0);
    ASSERT_EQ(context.NewDocument(), S_OK);
    const HRESULT parserSave = parser.Parser().Save(show);
    const HRESULT contextSave = context.Save(show);
    const DWORD attributes = GetFileAttributesW(show);
    const std::string kept = ReadFileBytes(show);
    SetFileAttributesW(show, FILE_ATTRIBUTE_NORMAL);  // the folder can go
    EXPECT_EQ(parserSave, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_EQ(contextSave, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(kept, "<configuration old=\"1\"/>");
    EXPECT_EQ(GetFileAttributesW(show + L".saving"), INVALID_FILE_ATTRIBUTES);
}

TEST(XmlDom, ASaveOntoAFolderIsRefusedAndALeftTemporaryFileIsCleared)
{
    ScratchFolder folder;
    CKRXMLParser2 xml;
    ASSERT_EQ(xml.CreateNew(L"configuration"), S_OK);
    const CString taken = folder.File(L"show.MPres");
    ASSERT_TRUE(CreateDirectoryW(taken, nullptr));
    WriteFileBytes(taken + L"\\inside.txt", "kept");
    EXPECT_EQ(xml.Parser().Save(taken), HRESULT_FROM_WIN32(ERROR_DIRECTORY));
    EXPECT_NE(GetFileAttributesW(taken) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(ReadFileBytes(taken + L"\\inside.txt"), "kept");
    EXPECT_EQ(GetFileAttributesW(taken + L".saving"), INVALID_FILE_ATTRIBUTES);

    // A save that was ended half way left its temporary file: the next load takes it away.
    const CString target = folder.File(L"settings.config");
    ASSERT_EQ(xml.Parser().Save(target), S_OK);
    WriteFileBytes(target + L".saving", "<configuration half");
    CKRXMLParser2 loaded;
    ASSERT_EQ(loaded.Parser().Load(target, TRUE), S_OK);
    EXPECT_EQ(GetFileAttributesW(target + L".saving"), INVALID_FILE_ATTRIBUTES);
}

// The show a saving process was ended in: it must be there, whole, as one of
// the two generations the process writes.
void ExpectWholeShow(const CString& path, int items, int round)
{
    ASSERT_NE(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES) << "round " << round;
    CKRXMLParser2 show;
    ASSERT_EQ(show.Parser().Load(path, TRUE), S_OK) << "round " << round;
    const CString generation = show.GetAttributeValue(L"generation");
    EXPECT_TRUE(generation == L"1" || generation == L"2") << "round " << round;
    ComPtr<IXMLDOMElement> root;
    ASSERT_EQ(show.Parser().GetDocument()->get_documentElement(root.Put()), S_OK);
    EXPECT_EQ(CountChildElements(root.Get(), L"placement"), items) << "round " << round;
}

// A process saving a show again and again, ended at many moments, always leaves
// the old show or the whole new one under the name.
TEST(XmlDom, ASaveEndedAtAnyMomentLeavesTheOldOrTheWholeNewFile)
{
    constexpr int kItems = 240, kRounds = 20;
    ScratchFolder folder;
    const CString show = folder.File(L"show.MPres");
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    CString helper(self);
    helper = helper.Left(helper.ReverseFind(L'\\') + 1) + L"SaveLoopHelper.exe";
    const CString readyName = FormatString(L"CorvixSaveLoop%u", GetCurrentProcessId());
    const UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, readyName));
    ASSERT_TRUE(ready);
    std::mt19937 moments(90);
    std::uniform_int_distribution<DWORD> delay(0, 60);
    for (int round = 0; round < kRounds; ++round) {
        ResetEvent(ready.Get());
        CString command = FormatString(L"\"%s\" \"%s\" %s %d", helper, show, readyName, kItems);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION saving{};
        ASSERT_TRUE(StartProcess(nullptr, command.GetBuffer(command.GetLength()), FALSE, startup, saving));
        const UniqueHandle process(saving.hProcess), thread(saving.hThread);
        EXPECT_EQ(WaitForSingleObject(ready.Get(), 60000), WAIT_OBJECT_0) << "round " << round;
        Sleep(delay(moments));
        TerminateProcess(process.Get(), 9);
        ASSERT_EQ(WaitForSingleObject(process.Get(), 60000), WAIT_OBJECT_0);
        ExpectWholeShow(show, kItems, round);
    }
}

// A file that is missing while the complete temporary file of its last save is
// there is loaded from that one, which takes its name; a temporary file that is
// no whole document is not taken.
TEST(XmlDom, AMissingFileIsTakenFromItsCompleteSavingFile)
{
    ScratchFolder folder;
    const CString show = folder.File(L"show.MPres");
    WriteFileBytes(show + L".saving", "<configuration generation=\"2\"/>");
    CKRXMLParser2 loaded;
    ASSERT_EQ(loaded.Parser().Load(show, TRUE), S_OK);
    EXPECT_EQ(loaded.GetAttributeValue(L"generation"), L"2");
    EXPECT_EQ(ReadFileBytes(show), "<configuration generation=\"2\"/>");
    EXPECT_EQ(GetFileAttributesW(show + L".saving"), INVALID_FILE_ATTRIBUTES);

    const CString half = folder.File(L"half.MPres");
    WriteFileBytes(half + L".saving", "<configuration generation=\"2\"><placem");
    CKRXMLParser2 refused;
    EXPECT_EQ(refused.Parser().Load(half, TRUE), E_ACCESSDENIED);  // as for any missing file
    EXPECT_EQ(GetFileAttributesW(half), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadFileBytes(half + L".saving"), "<configuration generation=\"2\"><placem");
}

} // namespace

// A value of one text field, written by the record as an attribute and as the
// text of an element.
struct TextValue {
    CString attribute, text;
    bool Serialize(CXMLSerializeContext& context)
    {
        context.ExchangeField(L"value", attribute, L"");
        CXMLSerializeContext element = context.Child(L"text");
        element.ExchangeField(L"", text, L"");
        return true;
    }
};

// Characters XML 1.0 cannot hold are written in a form that every document
// load reads back, through both XML classes, as text and as a file; the
// escape character itself is escaped too, so every value comes back as it was.
TEST(XmlDom, ValuesXmlCannotHoldAreWrittenSoThatTheDocumentLoadsAndGivesThemBack)
{
    const CString values[] = {
        L"x\x01y",
        L"\x08\x0b\x0c\x0e\x1f",
        CString(L"nul\0inside", 10),
        L"\xFFFE|\xFFFF",
        L"\xD800|\xDC00|\xDBFF",                // surrogates without their partners
        L"\xDC00\xD800",                        // in the wrong order
        L"\xD83D\xDE00 kept",                   // a pair is a character of its own
        L"\xFDD0|\xFDD0" L"0001|\xFDD0" L"0041|\xFDD0" L"00",  // the escape character and look-alikes
        L"\t\r\n plain & <kept>",
    };
    // A value ends at a NUL, as everything that reads it as a plain string sees it.
    const auto upToNul = [](const CString& text) { return text.Find(L'\0') < 0 ? text : text.Left(text.Find(L'\0')); };
    ScratchFolder folder;
    const CString file = folder.File(L"values.xml");
    for (const CString& value : values) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(value.GetString(), size_t(value.GetLength()))));
        CKRXMLParser2 parser;
        ASSERT_EQ(parser.CreateNew(L"configuration"), S_OK);
        ASSERT_EQ(parser.SetAttribute(L"a\\value", value), S_OK);
        ASSERT_EQ(parser.Parser().Save(file), S_OK);
        CString xml;
        ASSERT_EQ(parser.GetXml(xml), S_OK);
        CKRXMLParser2 fromText, fromFile;
        ASSERT_EQ(fromText.LoadXml(xml), S_OK);
        ASSERT_EQ(fromFile.Parser().Load(file, TRUE), S_OK);
        for (CKRXMLParser2* read : {&parser, &fromText, &fromFile})
            EXPECT_EQ(read->GetAttributeValue(L"a\\value"), upToNul(value));

        TextValue record{value, L"<" + value + L">"};
        CXMLSerializeContext saved = SaveRecordXml(record, 0);
        ASSERT_EQ(saved.Save(file), S_OK);
        for (const bool throughFile : {false, true}) {
            TextValue loaded;
            ASSERT_TRUE(LoadRecordXml(loaded, throughFile ? file : saved.GetDocumentXml(), throughFile));
            EXPECT_EQ(loaded.attribute, upToNul(record.attribute));
            EXPECT_EQ(loaded.text, upToNul(record.text));
        }
    }
}

// Only the characters that are escaped are read back from the escape form: a
// stored document whose values hold U+FDD0 otherwise reads as it is.
TEST(XmlDom, StoredTextsWithTheEscapeCharacterReadAsTheyAre)
{
    CKRXMLParser2 parser;
    // No form stands for a NUL: a document from outside cannot end a value early.
    ASSERT_EQ(parser.LoadXml(L"<c a=\"\xFDD0" L"0041\xFDD0" L"001f\xFDD0" L"001F\xFDD0" L"0000\xFDD0\"><t>\xFDD0" L"000A\xFDD0" L"0007</t></c>"), S_OK);
    EXPECT_EQ(parser.GetAttributeValue(L"a"), L"\xFDD0" L"0041\xFDD0" L"001f\x1f\xFDD0" L"0000\xFDD0");
    EXPECT_EQ(parser.GetText(L"t"), L"\xFDD0" L"000A\x07");
}
