#include "common/Test.h"

#include <string>
#include <vector>

#include "app/AppStartOptions.h"
#include "app/CorvixMavrenAppXML.h"
#include "common/TestFiles.h"
#include "core/PictureLoader.h"
#include "core/StringHelpers.h"

namespace {

TEST(AppSettings, DecodeTextByItsMarkEndingAtTheFirstNul)
{
    struct Case {
        const char* what;
        std::string bytes;
        CString text;
    };
    const Case cases[] = {
        {"UTF-32 LE", std::string("\xFF\xFE\0\0" "A\0\0\0" "\x3A\x26\0\0", 12), L"A\x263A"},
        {"UTF-32 BE", std::string("\0\0\xFE\xFF" "\0\0\0A" "\0\0\x26\x3A", 12), L"A\x263A"},
        {"UTF-8", "\xEF\xBB\xBF" "a\xC3\xA9", L"a\x00E9"},
        {"UTF-16 BE", std::string("\xFE\xFF\0a\0b", 6), L"ab"},
        {"UTF-16 LE", std::string("\xFF\xFE" "a\0\xE9\0", 6), L"a\x00E9"},
        // Without a mark the bytes are the ANSI code page's, UTF-8 or not.
        {"no mark", "a\xC3\xA9", CString("a\xC3\xA9")},
        {"NUL", std::string("ab\0cd", 5), L"ab"},
        {"NUL in UTF-16", std::string("\xFF\xFE" "a\0\0\0b\0", 8), L"a"},
        {"empty", "", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeText(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size()), c.text) << c.what;
}

TEST(AppSettings, ConfigurationResolvesEntriesAndKeepsItsText)
{
    ScratchFolder folder;
    WriteFileBytes(folder.File(L"note.txt"), "\xEF\xBB\xBF" "from a file");
    const CString text = FormatString(LR"(<configuration><appSettings>
        <param key="twice" value="first" />
        <param key="twice" value="second" />
        <param key="environment_CORVIX_A_B" value="%%TEMP%%\x" />
        <param key="relative" value="own" file="note.txt" />
        <param key="absolute" value="own" file="%s" />
        <param key="unreadable" value="kept" file="missing.txt" />
        <prop key="enablemf" value="1" />
        <prop key="title" value="%%CORVIX_A_B%%" />
        <uicolors MainDlg="#102030" />
      </appSettings></configuration>)", folder.File(L"note.txt"));
    CCorvixMavrenAppXML configuration;
    configuration.m_baseFolder = folder.Path();
    CString kept, colours;
    configuration.Load(text, CString(), kept, colours);

    auto& settings = configuration.m_settings;
    EXPECT_EQ(settings[L"twice"], CString(L"second"));
    wchar_t temp[MAX_PATH] = {}, set[MAX_PATH] = {};
    GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH);
    GetEnvironmentVariableW(L"CORVIX_A_B", set, MAX_PATH);
    EXPECT_EQ(CString(set), CString(temp) + L"\\x") << "the name is all after the first underscore";
    EXPECT_EQ(settings[L"relative"], CString(L"from a file"));
    EXPECT_EQ(settings[L"absolute"], CString(L"from a file"));
    EXPECT_EQ(settings[L"unreadable"], CString(L"kept"));
    ASSERT_EQ(configuration.m_props.size(), 2u);
    EXPECT_EQ(configuration.m_props[1].value, CString(set)) << "props are resolved after params";
    EXPECT_TRUE(kept.Find(L"<configuration>") >= 0);
    EXPECT_EQ(colours, CString(L"<uicolors MainDlg=\"#102030\"/>"));

    CString value;
    CCorvixMavrenAppXML broken;
    EXPECT_NE(broken.Load(L"<configuration><appSettings>", CString(), value, colours), CString());
    EXPECT_TRUE(value.IsEmpty() && broken.m_settings.empty()) << "a document that does not parse sets nothing";
}

// A settings file that is there and not read says why: the parser's reason and
// line, a DTD, another root element. One that is not there says nothing.
TEST(AppSettings, ASettingsFileThatIsNotReadSaysWhy)
{
    ScratchFolder folder;
    const struct {
        const char* file;
        const wchar_t* reason;
    } cases[] = {
        {"<configuration>\n  <appSettings>\n    <param key=\"registry\" value=\"SOFTWARE\\Mine", L"(line "},
        {"registry=SOFTWARE\\Mine", L"(line 1)"},
        {"<!DOCTYPE configuration [<!ENTITY e SYSTEM \"file:///C:/windows/win.ini\">]>\n<configuration/>",
         L"(DTD) is not accepted"},
        {"<settings><appSettings/></settings>", L"its root element is <settings>, a settings file's is <configuration>"},
        {"<configuration><appSettings><param key=\"registry\" value=\"-\"/></appSettings></configuration>", nullptr},
    };
    for (const auto& c : cases) {
        const CString file = folder.File(L"CorvixMavren.exe.config");
        WriteFileBytes(file, c.file);
        CCorvixMavrenAppXML configuration;
        CString kept, colours;
        const CString problem = configuration.Load(CString(), file, kept, colours);
        if (!c.reason) {
            EXPECT_EQ(problem, CString()) << c.file;
            continue;
        }
        EXPECT_NE(problem.Find(c.reason), -1) << c.file << ": " << ToUtf8(problem);
    }
    CCorvixMavrenAppXML none;
    CString kept, colours;
    EXPECT_EQ(none.Load(CString(), folder.File(L"missing.config"), kept, colours), CString());
}

class CRecordedHash : public IPicHashOutput {
public:
    void Show(uint32_t hash) override { shown.push_back(hash); }
    std::vector<uint32_t> shown;
};

std::vector<CKRCommandLine::Word> Words(std::initializer_list<const wchar_t*> texts)
{
    std::vector<CKRCommandLine::Word> words;
    for (const wchar_t* text : texts) words.push_back({text, false, false});
    return words;
}

TEST(AppSettings, PropsThenWordsDecideTheEngineFlags)
{
    struct Case {
        const char* what;
        std::vector<std::pair<CString, CString>> props;
        std::vector<CKRCommandLine::Word> words;
        uint32_t flags;
    };
    const Case cases[] = {
        {"defaults", {}, {}, 0x9},
        {"enablecopyf 1 clears copy-path-off", {{L"enablecopyf", L"1"}}, {}, 0x9},
        {"enablecopyf 0 sets it", {{L"enablecopyf", L"0"}}, {}, 0xD},
        {"a word overrides the file", {{L"enablemf", L"1"}}, Words({L"p:enablemf=0"}), 0x9},
        {"later words win", {}, Words({L"mf", L"dx11r", L"no-mf", L"re2"}), 0x808},
        {"words are case-sensitive", {}, Words({L"MF", L"HTMLINDEX", L"No-re3"}), 0x9},
    };
    for (const Case& c : cases) {
        CAppStartOptions options;
        for (const auto& [key, value] : c.props) options.ApplyProperty(key, value);
        EXPECT_TRUE(options.ApplyWords(c.words)) << c.what;
        EXPECT_EQ(options.engineFlags, c.flags) << c.what;
    }
}

TEST(AppSettings, WordsSetPropertiesModesAndTheIndexShowCommand)
{
    CAppStartOptions options;
    options.ApplyProperty(L"uicolors", L"<uicolors/>");
    options.ApplyProperty(L"title", L"from file");
    CRecordedHash hash;
    const ULONGLONG started = GetTickCount64();
    EXPECT_TRUE(options.ApplyWords(Words({L"p:=x", L"p:x", L"p:a=b=c", L"HTMLINDEX", L"no-htmlindex", L"stdsrc",
                                          L"gs", L"indexcmdshow=6", L"waitpid:0", L"waitpid:", L"runtest"}),
                                   hash));
    EXPECT_LT(GetTickCount64() - started, 2000u) << "no process to wait for";
    EXPECT_EQ(options.properties, (std::vector<std::pair<CString, CString>>{{L"title", L"from file"},
                                                                             {L"a", L"b=c"}}));
    EXPECT_EQ(options.colourScheme, CString(L"<uicolors/>"));
    EXPECT_FALSE(options.htmlIndex);
    EXPECT_TRUE(options.denySourceFilters);
    EXPECT_TRUE(options.gameCapture);
    EXPECT_EQ(options.indexCmdShow, 6);
    EXPECT_TRUE(hash.shown.empty());
}

TEST(AppSettings, PicHashEndsStartUp)
{
    ScratchFolder folder;
    WriteFileBytes(folder.File(L"picture.bin"), "abc");
    CRecordedHash hash;
    CAppStartOptions options;
    EXPECT_FALSE(options.ApplyWords(Words({L"pichash"}), hash));
    EXPECT_TRUE(hash.shown.empty()) << "without a file nothing is shown";
    EXPECT_FALSE(options.ApplyWords(Words({L"pichash", folder.File(L"missing.bin"), L"mf"}), hash));
    EXPECT_FALSE(options.ApplyWords(Words({L"pichash", folder.File(L"picture.bin")}), hash));
    ASSERT_EQ(hash.shown.size(), 2u);
    EXPECT_EQ(hash.shown[0], 0u) << "a file that cannot be read";
    EXPECT_EQ(hash.shown[1], CPictureLoader::HashBytes(reinterpret_cast<const BYTE*>("abc"), 3));
    EXPECT_EQ(options.engineFlags, 0x9u) << "words after the file are not applied";
}

} // namespace
