#include <filesystem>
#include <fstream>

#include "common/Test.h"
#include "core/StringHelpers.h"
#include "core/KRXMLParser.h"
#include "JournalContext.h"
#include "plugins/filemanager/FileManagerClient.h"

namespace {

using Lines = std::vector<CString>;

FileManagerEventData Paths(std::vector<CString> paths)
{
    FileManagerEventData data;
    data.paths = std::move(paths);
    return data;
}

// The elements under FileData\<event> of the only callback, as "name=text".
Lines DocumentElements(const CString& line)
{
    const int bar = line.Find(L'|');
    CKRXMLParser2 document;
    if (bar < 0 || FAILED(document.LoadXml(line.Mid(bar + 1)))) return {L"(no document)"};
    Lines elements;
    ComPtr<IXMLDOMNodeList> nodes;
    document.Parser().GetDocument()->selectNodes(BStr(L"/FileData/*/*"), nodes.Put());
    for (ComPtr<IXMLDOMNode> node; nodes && nodes->nextNode(node.Put()) == S_OK;) {
        BStr name, text;
        node->get_nodeName(name.Put());
        node->get_text(text.Put());
        elements.push_back(name.ToString() + L"=" + text.ToString());
    }
    return elements;
}

TEST(PageEvents, TheMaskChoosesWhichSingleBitEventsReachThePage)
{
    const uint32_t every[] = {1, 2, 4, 8, 16, 32, 64, 128, 512, 1024, 2048};
    const struct {
        void (*change)(IFileManagerClient&);
        uint32_t event;
        Lines expected;
    } rows[] = {
        {[](IFileManagerClient&) {}, 3, {}},  // two bits at once
        {[](IFileManagerClient&) {}, 4, {}},  // the reserved bit calls nobody
        {[](IFileManagerClient&) {}, 4096, {}},
        {[](IFileManagerClient&) {}, 0, {}},
        {[](IFileManagerClient&) {}, 16, {L"ListLoaded"}},
        {[](IFileManagerClient& c) { c.DisableAllEvents(); }, 16, {}},
        {[](IFileManagerClient& c) { c.DisableAllEvents(); c.EnableEvents(128); }, 16, {}},
        {[](IFileManagerClient& c) { c.DisableEvents(128); }, 128, {}},
        {[](IFileManagerClient& c) { c.DisableEvents(128); }, 1, {L"RootDirectoryInvalid"}},
        {[](IFileManagerClient& c) { c.DisableAllEvents(); c.EnableAllEvents(); }, 64, {L"ListUpdated"}},
    };
    for (const auto& row : rows) {
        JournalContext context;
        auto client = CreateFileManagerClient(&context);
        row.change(*client);
        client->Notify(row.event, nullptr);
        EXPECT_EQ(context.Lines(), row.expected) << row.event;
    }
    // Only FileAdded after disabling all and enabling 128; everything but it after disabling 128.
    JournalContext onlyAdded, allButAdded;
    auto first = CreateFileManagerClient(&onlyAdded);
    auto second = CreateFileManagerClient(&allButAdded);
    first->DisableAllEvents();
    first->EnableEvents(128);
    second->DisableEvents(128);
    const FileManagerEventData data = Paths({L"C:\\missing\\a.b", L"C:\\missing\\c.d"});
    for (uint32_t event : every) {
        first->Notify(event, &data);
        second->Notify(event, &data);
    }
    ASSERT_EQ(onlyAdded.Lines().size(), 1u);
    EXPECT_TRUE(StringStartsWith(onlyAdded.Lines()[0], L"FileAdded|"));
    Lines names;
    for (const CString& line : allButAdded.Lines()) {
        const int bar = line.Find(L'|');
        names.push_back(bar < 0 ? line : line.Left(bar));
    }
    EXPECT_EQ(names, (Lines{L"RootDirectoryInvalid", L"RootDirectoryChanged", L"ListLoading", L"ListLoaded", L"ListReset",
                            L"ListUpdated", L"FileRemoved", L"FileRenamed", L"FileModified"}));
}

TEST(PageEvents, TheClientHoldsItsContextForItsLifetime)
{
    JournalContext context;
    {
        auto client = CreateFileManagerClient(&context);
        EXPECT_EQ(context.References(), 2);
    }
    EXPECT_EQ(context.References(), 1);
    // Without a context nothing is called, file events included.
    auto orphan = CreateFileManagerClient(nullptr);
    const FileManagerEventData data = Paths({L"C:\\x.txt"});
    orphan->Notify(kEventFileAdded, &data);
    orphan->Notify(kEventListLoaded, nullptr);
}

class FileDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() /
                   (L"corvix-filedata-" + std::to_wstring(GetCurrentProcessId()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder / L"sub.folder");
        std::ofstream(m_folder / L"clip.final.mp4", std::ios::binary) << "12345";
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    CString Path(const wchar_t* name) const { return (m_folder / name).wstring().c_str(); }

    Lines Raise(uint32_t event, const FileManagerEventData& data)
    {
        JournalContext context;
        CreateFileManagerClient(&context)->Notify(event, &data);
        const Lines lines = context.Lines();
        return lines.size() == 1 ? DocumentElements(lines[0]) : Lines{L"(callbacks: " + FormatString(L"%d", int(lines.size())) + L")"};
    }
    static CString Times(const CString& path)
    {
        WIN32_FILE_ATTRIBUTE_DATA facts{};
        GetFileAttributesExW(path, GetFileExInfoStandard, &facts);
        const auto count = [](const FILETIME& t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        return FormatString(L"%I64u/%I64u", count(facts.ftCreationTime), count(facts.ftLastWriteTime));
    }

    std::filesystem::path m_folder;
};

TEST_F(FileDocuments, EachEventWritesItsElementsInOrder)
{
    const CString clip = Path(L"clip.final.mp4"), folder = Path(L"sub.folder"), gone = Path(L"gone.png");
    const CString times = Times(clip);
    const CString created = times.Left(times.Find(L'/')), written = times.Mid(times.Find(L'/') + 1);
    EXPECT_EQ(Raise(kEventFileAdded, Paths({clip})),
              (Lines{L"fullpath=" + clip, L"filename=clip.final.mp4", L"extension=mp4", L"isdirectory=0",
                     L"istemporary=0", L"creationtime=" + created, L"lastmodifiedtime=" + written, L"filesize=5"}));
    EXPECT_EQ(Raise(kEventFileAdded, Paths({folder})),
              (Lines{L"fullpath=" + folder, L"filename=sub.folder", L"isdirectory=1", L"istemporary=0",
                     L"creationtime=0", L"lastmodifiedtime=0", L"filesize=0"}));
    EXPECT_EQ(Raise(kEventFileAdded, Paths({gone})),
              (Lines{L"fullpath=" + gone, L"filename=gone.png", L"extension=png", L"isdirectory=0", L"istemporary=0",
                     L"creationtime=0", L"lastmodifiedtime=0", L"filesize=0"}));
    EXPECT_EQ(Raise(kEventFileModified, Paths({clip})),
              (Lines{L"fullpath=clip.final.mp4", L"creationtime=" + created, L"lastmodifiedtime=" + written,
                     L"filesize=5"}));
    EXPECT_EQ(Raise(kEventFileRemoved, Paths({L"C:\\Media\\a.png"})), Lines{L"filename=a.png"});
    EXPECT_EQ(Raise(kEventFileRenamed, Paths({L"C:\\Media\\a.png", L"C:\\Media\\b.png"})),
              (Lines{L"oldfilename=a.png", L"newfilename=b.png"}));
    // Names without a backslash or ending in a dot.
    EXPECT_EQ(Raise(kEventFileRemoved, Paths({L"plain.txt"})), Lines{L"filename="});
    EXPECT_EQ(Raise(kEventFileAdded, Paths({L"C:\\missing\\dotted."}))[2], L"isdirectory=0");
}

TEST_F(FileDocuments, UpdatedCarriesOnlyPropertiesWithValuesThenTheThumbnail)
{
    FileManagerEventData data;
    data.metadata.fileName = L"clip.mp4";
    data.metadata.properties = {{L"System.Comment", L""}, {L"System.Media.Duration", L"1234"}, {L"System.Video.FrameWidth", L""}};
    data.metadata.thumbnail = "iVBORw0KGgo=";
    EXPECT_EQ(Raise(kEventFileUpdated, data),
              (Lines{L"filename=clip.mp4", L"System.Media.Duration=1234", L"thumbnail=iVBORw0KGgo="}));
    data.metadata.thumbnail.clear();
    EXPECT_EQ(Raise(kEventFileUpdated, data), (Lines{L"filename=clip.mp4", L"System.Media.Duration=1234"}));
}

} // namespace
