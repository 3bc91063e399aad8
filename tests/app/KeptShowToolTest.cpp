// The program's word that writes a show kept on a settings key to a file: a
// show that loads is written as a presentation file, one that does not as the
// text it is, for the user to mend; the value is named with its key or alone.
#include "app/KeptShowTool.h"

#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/KeptShowCommand.h"

namespace {

class KeptShowTool : public ::testing::Test {
protected:
    KeptShowTool() { m_key.Format(L"Software\\CorvixMavrenTests\\keptshow-%lu", ::GetCurrentProcessId()); }
    ~KeptShowTool() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, m_key); }
    void Store(const wchar_t* name, const wchar_t* text)
    {
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, m_key, name, REG_SZ, text,
                                    DWORD((wcslen(text) + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    CString m_key;
    ScratchFolder m_folder;
};

TEST_F(KeptShowTool, WritesAKeptShowToAFileTheStudioLoads)
{
    const wchar_t show[] = L"<configuration><placement name=\"Day \u00e9 work\"/></configuration>";
    const wchar_t broken[] = L"<configuration>\n<placement name=\"Day's work\"><item";
    Store(L"Placements (another studio's 2026-12-17 10.00.00)", show);
    Store(L"Placements (unreadable 2026-12-17 10.00.00)", broken);
    const struct {
        CString value;
        KeptShowResult::Code code;
        const wchar_t* told;
    } cases[] = {
        {L"HKEY_CURRENT_USER\\" + m_key + L"\\Placements (another studio's 2026-12-17 10.00.00)",
         KeptShowResult::kLoads, L"open it with File > Load presentation..."},
        {L"Placements (unreadable 2026-12-17 10.00.00)", KeptShowResult::kNeedsMending, L"mend it there"},
        {L"HKCU\\" + m_key + L"\\Placements (gone)", KeptShowResult::kFailed, L"There is no value"},
    };
    for (const auto& c : cases) {
        const CString file = m_folder.File(L"kept.MPres");
        ::DeleteFileW(file);
        const KeptShowResult result = WriteKeptShowToFile(c.value, file, m_key);
        EXPECT_EQ(result.code, c.code) << ToUtf8(c.value);
        EXPECT_NE(result.words.Find(c.told), -1) << ToUtf8(result.words);
        if (c.code == KeptShowResult::kLoads) {
            CXMLSerializeContext context(1, 0);
            ASSERT_TRUE(context.Load(file, true));
            EXPECT_NE(context.GetDocumentXml().Find(L"Day \u00e9 work"), -1);
        } else if (c.code == KeptShowResult::kNeedsMending) {
            EXPECT_EQ(ReadFileBytes(file), "\xEF\xBB\xBF" + ToUtf8(broken)) << "the text as stored, to mend";
        } else {
            EXPECT_EQ(::GetFileAttributesW(file), INVALID_FILE_ATTRIBUTES) << "no file for a value not there";
        }
    }
}

// A file that may not be replaced (read-only) or is no file (a folder) is
// refused, as it was, and nothing is left beside it.
TEST_F(KeptShowTool, AFileItMayNotReplaceStaysAsItWas)
{
    Store(L"Placements", L"<configuration><placement name=\"Kept\"/></configuration>");
    const CString readOnly = m_folder.File(L"read-only.MPres");
    WriteFileBytes(readOnly, "mine");
    ASSERT_TRUE(::SetFileAttributesW(readOnly, FILE_ATTRIBUTE_READONLY));
    const CString folder = m_folder.File(L"folder.MPres");
    ASSERT_TRUE(::CreateDirectoryW(folder, nullptr));
    for (const CString& target : {readOnly, folder}) {
        const KeptShowResult result = WriteKeptShowToFile(L"Placements", target, m_key);
        EXPECT_EQ(result.code, KeptShowResult::kFailed) << ToUtf8(target);
        EXPECT_NE(result.words.Find(L"could not be written"), -1) << ToUtf8(result.words);
        EXPECT_EQ(::GetFileAttributesW(target + L".saving"), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_EQ(ReadFileBytes(readOnly), "mine");
    EXPECT_NE(::GetFileAttributesW(folder) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    ::SetFileAttributesW(readOnly, FILE_ATTRIBUTE_NORMAL);  // the scratch folder goes
}

TEST_F(KeptShowTool, TheWordWithoutItsValueAndFileSaysHowItIsUsed)
{
    std::vector<CKRCommandLine::Word> words{{L"no-htmlindex", false, false}, {L"keptshow", false, false},
                                            {L"Placements (x)", false, true}};
    int exitCode = -1;
    EXPECT_TRUE(RunKeptShowWord(words, m_key, exitCode));
    EXPECT_EQ(exitCode, int(KeptShowResult::kUsage));
    words.erase(words.begin() + 1);
    EXPECT_FALSE(RunKeptShowWord(words, m_key, exitCode)) << "a studio starts";
}

TEST_F(KeptShowTool, TheCommandThatGetsItBackRunsFromAFolderWhoseNameHasSpaces)
{
    const CString folder = m_folder.File(L"corvix clone");
    ASSERT_TRUE(::CreateDirectoryW(folder, nullptr));
    const KeptShowCommand made = MakeKeptShowCommand(L"Placements (x)", folder);
    const CString program = LinuxNameOf(folder + L"\\CorvixMavren.exe");
    ASSERT_FALSE(program.IsEmpty());
    EXPECT_NE(made.command.Find(L"wine '" + program + L"' keptshow \"Placements (x)\""), -1) << made.command;
}

} // namespace
