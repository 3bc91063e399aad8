#include "common/Test.h"
#include "common/TestFiles.h"
#include "platform/Handles.h"
#include "sources/PictureProbe.h"

#include <cstring>

namespace {

// A pagefile-backed mapping named 'name' holding 'bytes'.
UniqueHandle MapBytes(const std::string& bytes, const wchar_t* name)
{
    UniqueHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, DWORD(bytes.size()), name));
    UniqueMappedView view(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, 0));
    if (view) std::memcpy(view.Get(), bytes.data(), bytes.size());
    return mapping;
}

} // namespace

TEST(PictureProbe, FilesAndMappings)
{
    const std::string png = ReadFileBytes(L"data\\picture.png");
    ASSERT_FALSE(png.empty());
    UniqueHandle pictureMapping = MapBytes(png, L"CorvixProbePicture");
    UniqueHandle textMapping = MapBytes("not a picture", L"CorvixProbeText");

    struct Case {
        const wchar_t* path;
        int expected;
    } cases[] = {
        {L"data\\picture.png", 0},
        {L"data\\animated.gif", 0},     // a picture for the probe; type detection makes it a media file
        {L"data\\text.png", 1},         // the extension does not make a picture
        {L"data\\missing.png", 1},
        {L"data", 1},
        {L"mmapfile:CorvixProbePicture", 0},
        {L"mmapfile:CorvixProbeText", 1},
        {L"mmapfile:CorvixProbeNoSuchMapping", 1},
        {nullptr, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ProbePictureFile(c.path)) << testing::PrintToString(c.path ? CString(c.path) : CString(L"null"));
}

TEST(PictureProbe, MemoryBlocks)
{
    const std::string png = ReadFileBytes(L"data\\picture.png");
    EXPECT_EQ(0, ProbePictureData(png.data(), DWORD(png.size())));
    EXPECT_EQ(1, ProbePictureData(png.data(), DWORD(png.size() / 2)));  // cut short
    EXPECT_EQ(1, ProbePictureData(png.data(), 0));
    EXPECT_EQ(1, ProbePictureData(nullptr, 10));
}

TEST(FileExists, FilesNotFolders)
{
    EXPECT_TRUE(FileExists(L"data\\picture.png"));
    EXPECT_TRUE(FileExists(L"data\\*.png"));  // answers for the first match
    EXPECT_FALSE(FileExists(L"data"));
    EXPECT_FALSE(FileExists(L"data\\missing.png"));
}
