// The metadata of the listed folder's files, collected after the listing on a
// thread of its own, through a double of the property system; thumbnails come
// from the real shell.
#include <algorithm>

#include "core/Base64Codec.h"
#include "core/FrameImageEncoder.h"
#include "platform/BStr.h"
#include "platform/BitmapHeader.h"
#include "plugins/filemanager/FileManager.h"
#include "ManagedFolder.h"
#include "PropertyDouble.h"

namespace {

using MetadataCollection = ManagedFolderTest;

// The journal's lines whose event is "FileUpdated", as their documents.
std::vector<CString> Records(JournalContext& page)
{
    std::vector<CString> records;
    for (const CString& line : page.Lines())
        if (StringStartsWith(line, L"FileUpdated|")) records.push_back(line.Mid(12));
    return records;
}

TEST_F(MetadataCollection, EveryEntryGetsItsRecordInListingOrderThenListUpdated)
{
    PropertyDouble properties;
    for (const wchar_t* name : {L"a.mp4", L"b.mov", L"c.png"}) WriteFileBytes(m_root + L"\\" + name, "frames");
    JournalContext page;
    FileManager manager(&page, L"mp4");
    BStr error;
    ASSERT_EQ(manager.SetRoot(BStr(m_root), error.Put()), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return CountOf(EventsOf(page), L"ListUpdated") == 2; }));

    std::vector<CString> added, updated;
    for (const CString& event : EventsOf(page)) {
        if (StringStartsWith(event, L"FileAdded ")) added.push_back(event.Mid(10));
        if (StringStartsWith(event, L"FileUpdated ")) updated.push_back(event.Mid(12));
    }
    EXPECT_EQ(updated, added);
    EXPECT_EQ(EventsOf(page).back(), L"ListUpdated");
    for (const CString& record : Records(page)) {
        const CString name = ElementText(record, L"filename");
        SCOPED_TRACE(name.GetString());
        EXPECT_EQ(ElementText(record, L"System.Video.FrameWidth"), L"2:" + name);
        EXPECT_EQ(ElementText(record, L"System.Image.VerticalSize"), L"5:" + name);
        // A picture has no duration: its element is left out.
        EXPECT_EQ(ElementText(record, L"System.Media.Duration"), name == L"c.png" ? CString() : L"1:" + name);
        EXPECT_FALSE(ElementText(record, L"thumbnail").IsEmpty());
    }
    // Six properties a file, each read on the collector's own thread in the multithreaded apartment.
    EXPECT_EQ(properties.Opened().size(), 18u);
    for (APTTYPE apartment : properties.Apartments()) EXPECT_EQ(apartment, APTTYPE_MTA);
}

TEST_F(MetadataCollection, AFolderChangedDuringAWalkGetsTheOnlyRecordsFromThenOn)
{
    PropertyDouble properties;
    for (const wchar_t* name : {L"1.mp4", L"2.mp4", L"3.mp4"}) WriteFileBytes(m_root + L"\\" + name, "frames");
    CreateDirectoryW(m_root + L"\\next", nullptr);
    WriteFileBytes(m_root + L"\\next\\n.mp4", "frames");
    properties.HoldShut(L"2.mp4");
    JournalContext page;
    FileManager manager(&page, L"mp4");
    BStr error;
    ASSERT_EQ(manager.SetRoot(BStr(m_root), error.Put()), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return properties.Holding(); }));
    ASSERT_EQ(manager.ChangeDirectory(BStr(L"next"), error.Put()), S_OK);
    const size_t changed = page.Lines().size();
    properties.Release();
    ASSERT_TRUE(WaitUntil([&] { return CountOf(EventsOf(page), L"FileUpdated n.mp4") == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return EventsOf(page).back() == L"ListUpdated"; }));
    const std::vector<CString> events = EventsOf(page);
    const std::vector<CString> later(events.begin() + changed, events.end());
    EXPECT_EQ(later, (std::vector<CString>{L"FileUpdated n.mp4", L"ListUpdated"}));
}

TEST_F(MetadataCollection, AModificationOfAFolderListedBeforeIsReportedButNotCollected)
{
    PropertyDouble properties;
    WriteFileBytes(m_root + L"\\take.mp4", "before");
    CreateDirectoryW(m_root + L"\\clips", nullptr);
    WriteFileBytes(m_root + L"\\clips\\take.mp4", "now");
    JournalContext page;
    FileManager manager(&page, L"mp4");
    BStr error;
    // Each listing raises ListUpdated, and so does each walk once it has collected
    // every entry: with both walks over, nothing is collected but what a case asks for.
    ASSERT_EQ(manager.SetRoot(BStr(m_root), error.Put()), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return CountOf(EventsOf(page), L"ListUpdated") == 2; }));
    ASSERT_EQ(manager.ChangeDirectory(BStr(L"clips"), error.Put()), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return CountOf(EventsOf(page), L"ListUpdated") == 4; }));

    struct Case {
        const wchar_t* path;
        std::vector<CString> events;
    };
    const Case cases[] = {
        {L"\\take.mp4", {L"FileModified take.mp4"}},
        {L"\\clips\\take.mp4", {L"FileModified take.mp4", L"FileUpdated take.mp4", L"ListUpdated"}},
    };
    for (const Case& modified : cases) {
        SCOPED_TRACE(modified.path);
        const size_t before = page.Lines().size();
        const size_t opened = properties.Opened().size();
        manager.RaiseFileModified(m_root + modified.path);
        const std::vector<CString> events = EventsOf(page);
        EXPECT_EQ(std::vector<CString>(events.begin() + before, events.end()), modified.events);
        const std::vector<CString> stores = properties.Opened();
        for (size_t i = opened; i < stores.size(); ++i) EXPECT_EQ(stores[i], m_root + L"\\clips\\take.mp4");
    }
}

TEST_F(MetadataCollection, ACommentIsWrittenWithThePageDeafThenEveryEventIsOn)
{
    PropertyDouble properties;
    properties.failingCommit = L"locked.mp4";
    struct Case {
        const wchar_t* name;
        CString stored;  // the comment the file keeps
    };
    const Case cases[] = {{L"take.mp4", L"first take"}, {L"locked.mp4", L""}};
    for (const wchar_t* name : {L"take.mp4", L"locked.mp4"}) WriteFileBytes(m_root + L"\\" + name, "frames");
    JournalContext page;
    FileManager manager(&page, L"mp4");
    BStr error;
    ASSERT_EQ(manager.SetRoot(BStr(m_root), error.Put()), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return CountOf(EventsOf(page), L"ListUpdated") == 2; }));
    // Raised while the comment is read back: the page must not hear it.
    properties.onCommentRead = [&] { manager.RaiseFileRemoved(m_root + L"\\during.mp4"); };
    for (const Case& write : cases) {
        SCOPED_TRACE(write.name);
        manager.Client()->DisableEvents(kEventFileRemoved);
        EXPECT_EQ(manager.Collector().WriteComment(write.name, L"first take"), S_OK);
        EXPECT_EQ(properties.Comment(m_root + L"\\" + write.name), write.stored);
        EXPECT_EQ(CountOf(EventsOf(page), L"FileRemoved during.mp4"), 0u);
        // Every event is on again, also the one the page had turned off.
        manager.RaiseFileRemoved(m_root + L"\\after.mp4");
        EXPECT_EQ(EventsOf(page).back(), L"FileRemoved after.mp4");
    }
}

TEST(Thumbnails, TheShellsPictureIsAPngAndAlphaIsKept)
{
    ScratchFolder scratch;
    const CString clip = scratch.File(L"clip.mp4");
    WriteFileBytes(clip, "frames");
    std::string base64;
    ASSERT_EQ(MetadataCollector::MakeThumbnail(clip, MetadataCollector::ThumbnailPixels(L"extralarge"), base64), S_OK);
    BYTE png[64] = {};
    size_t length = sizeof(png);
    CBase64Codec().DecodeBlock(base64.data(), std::min<size_t>(base64.size(), 80), png, &length);
    ASSERT_GE(length, 24u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(png), 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(MetadataCollector::ThumbnailPixels(L"extralarge"), 256);

    // A half-transparent pixel in a bitmap of the shell's kind keeps its alpha in the PNG.
    BITMAPINFO info{};
    info.bmiHeader = MakeBitmapHeader(2, 2, 32);
    void* bits = nullptr;
    const UniqueGdiObject bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_TRUE(bitmap);
    auto* pixels = static_cast<DWORD*>(bits);
    pixels[0] = 0x80402010;  // bottom-up: the bottom left pixel
    pixels[1] = pixels[2] = pixels[3] = 0xFF000000;
    std::vector<BYTE> encoded;
    ASSERT_EQ(EncodeBitmapAsPng(static_cast<HBITMAP>(bitmap.Get()), encoded), S_OK);
    ComPtr<IStream> stream;
    stream.Attach(SHCreateMemStream(encoded.data(), UINT(encoded.size())));
    GdiplusBitmap decoded;
    ASSERT_EQ(Gdiplus::DllExports::GdipCreateBitmapFromStream(stream.Get(), decoded.Put()), Gdiplus::Ok);
    Gdiplus::ARGB colour = 0;
    Gdiplus::DllExports::GdipBitmapGetPixel(decoded.Get(), 0, 1, &colour);
    EXPECT_EQ(colour >> 24, 0x80u);
    Gdiplus::DllExports::GdipBitmapGetPixel(decoded.Get(), 1, 0, &colour);
    EXPECT_EQ(colour >> 24, 0xFFu);
}

} // namespace
