#include "common/Test.h"
#include "common/TestFiles.h"

#include <vector>

#include "core/PictureLoader.h"
#include "platform/Handles.h"

namespace {

constexpr DWORD kAlpha = CPictureLoader::kFillAlpha;
constexpr DWORD kAlphaAndHash = CPictureLoader::kFillAlpha | CPictureLoader::kComputeHash;
const wchar_t kPng[] = L"data\\rgba4x2.png";

// rgba4x2.png as blue, green, red, alpha with the bottom row first.
const std::vector<BYTE> kPngPixels = {
    255, 255, 255, 255, 128, 128, 128, 255, 255, 255, 255, 0,   50, 100, 200, 255,
    0,   0,   255, 255, 0,   255, 0,   255, 255, 0,   0,   255, 0,  0,   0,   0,
};

std::vector<BYTE> AlphaBytes(const CPictureLoader& loader)
{
    std::vector<BYTE> alpha;
    for (size_t i = 3; i < loader.Pixels().size(); i += 4) alpha.push_back(loader.Pixels()[i]);
    return alpha;
}

// A named mapping holding the bytes: over the paging file, or over a file of exactly that size.
struct NamedMapping {
    UniqueHandle file;
    UniqueHandle mapping;
};

NamedMapping MapBytes(const std::string& bytes, const wchar_t* name, const wchar_t* backingFile)
{
    NamedMapping result;
    if (backingFile) {
        WriteFileBytes(backingFile, bytes);
        result.file.Reset(CreateFileW(backingFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        result.mapping.Reset(CreateFileMappingW(result.file.Get(), nullptr, PAGE_READONLY, 0, 0, name));
    } else {
        result.mapping.Reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, DWORD(bytes.size()), name));
        UniqueMappedView view(MapViewOfFile(result.mapping.Get(), FILE_MAP_WRITE, 0, 0, 0));
        if (view) memcpy(view.Get(), bytes.data(), bytes.size());
    }
    return result;
}

} // namespace

TEST(PictureLoader, EverySourceGivesTheSamePixelsAndHash)
{
    const std::string png = ReadFileBytes(kPng);
    ASSERT_FALSE(png.empty());
    const UINT32 expectedHash = CPictureLoader::HashBytes(reinterpret_cast<const BYTE*>(png.data()), png.size());

    CPictureLoader fromFile(kPng, kAlphaAndHash);
    EXPECT_EQ(4, fromFile.Width());
    EXPECT_EQ(2, fromFile.Height());
    EXPECT_EQ(kPngPixels, fromFile.Pixels());
    EXPECT_EQ(expectedHash, fromFile.Hash());

    CPictureLoader fromMemory;
    EXPECT_EQ(S_OK, fromMemory.LoadMemory(png.data(), DWORD(png.size()), kAlphaAndHash));
    EXPECT_EQ(kPngPixels, fromMemory.Pixels());
    EXPECT_EQ(expectedHash, fromMemory.Hash());

    CPictureLoader fromResource(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), L"PNG", kAlphaAndHash);
    EXPECT_EQ(kPngPixels, fromResource.Pixels());
    EXPECT_EQ(expectedHash, fromResource.Hash());

    // A read-only mapping over a file of the picture's size: opened read-only, read to its end and no further.
    ScratchFolder folder;
    {
        const NamedMapping mapped = MapBytes(png, L"corvix-test-picture-file", folder.File(L"picture.png"));
        ASSERT_TRUE(mapped.mapping);
        CPictureLoader fromMapping(L"mmapfile:corvix-test-picture-file", kAlphaAndHash);
        EXPECT_EQ(kPngPixels, fromMapping.Pixels());
        EXPECT_EQ(expectedHash, fromMapping.Hash());
    }
    // Over the paging file the content is as long as the mapping, which the system may round up to a page.
    const NamedMapping paged = MapBytes(png, L"corvix-test-picture-paged", nullptr);
    CPictureLoader fromPagedMapping(L"mmapfile:corvix-test-picture-paged", kAlpha);
    EXPECT_EQ(kPngPixels, fromPagedMapping.Pixels());
    EXPECT_EQ(0u, fromPagedMapping.Hash());
}

TEST(PictureLoader, AlphaFollowsThePictureAndTheFlag)
{
    struct Case { const wchar_t* file; DWORD flags; std::vector<BYTE> alpha; };
    const Case cases[] = {
        {kPng, kAlpha, {255, 255, 0, 255, 255, 255, 255, 0}},
        {kPng, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        // Transparent where the GIF is transparent; its black and red pixels stay opaque.
        {L"data\\transparent4x2.gif", kAlpha, {0, 0, 255, 255, 255, 255, 255, 0}},
        {L"data\\rgb2x2.bmp", kAlpha, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        CPictureLoader loader(c.file, c.flags);
        EXPECT_EQ(c.alpha, AlphaBytes(loader)) << CString(c.file).GetString() << " flags " << c.flags;
    }
    CPictureLoader gif(L"data\\transparent4x2.gif", kAlpha);
    const std::vector<BYTE> gifPixels = {0, 0, 0, 0,   0, 0, 0, 0,         0,   0,   0,   255, 0, 0, 255, 255,
                                         0, 0, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0,   0};
    EXPECT_EQ(gifPixels, gif.Pixels());
    CPictureLoader bmp(L"data\\rgb2x2.bmp", kAlpha);
    EXPECT_EQ((std::vector<BYTE>{10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255}), bmp.Pixels());
}

TEST(PictureLoader, FailuresLeaveTheBufferEmpty)
{
    ScratchFolder folder;
    const CString empty = folder.File(L"empty.png");
    WriteFileBytes(empty, "");
    const CString garbage = folder.File(L"garbage.png");
    WriteFileBytes(garbage, "this is not a picture");

    struct Case { const wchar_t* path; HRESULT expected; };
    const Case cases[] = {
        {nullptr, E_POINTER},
        {empty, E_INVALIDARG},
        {L"data\\missing.png", E_INVALIDARG},
        {L"mmapfile:corvix-test-no-such-mapping", E_INVALIDARG},
        {garbage, E_FAIL},
    };
    for (const Case& c : cases) {
        CPictureLoader loader;
        EXPECT_EQ(c.expected, loader.LoadFile(c.path, kAlphaAndHash)) << (c.path ? CString(c.path).GetString() : L"null");
        EXPECT_TRUE(loader.IsEmpty());
        EXPECT_EQ(0, loader.Width());
    }

    CPictureLoader loader;
    EXPECT_EQ(E_POINTER, loader.LoadMemory(nullptr, 4, kAlpha));
    EXPECT_EQ(E_INVALIDARG, loader.LoadMemory("x", 0, kAlpha));
    EXPECT_EQ(E_POINTER, loader.LoadResourceHandle(GetModuleHandleW(nullptr), nullptr, kAlpha));
    EXPECT_EQ(E_POINTER, loader.LoadResource(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(99), L"PNG", kAlpha));

    // A loader holding a picture refuses a second one and keeps the first.
    CPictureLoader loaded(kPng, kAlpha);
    EXPECT_EQ(E_UNEXPECTED, loaded.LoadFile(L"data\\rgb2x2.bmp", kAlpha));
    EXPECT_EQ(kPngPixels, loaded.Pixels());

    BYTE pixel[4] = {};
    EXPECT_EQ(E_POINTER, CPictureLoader::SetAlpha(nullptr, 1, 1, 255));
    EXPECT_EQ(E_INVALIDARG, CPictureLoader::SetAlpha(pixel, 0, 1, 255));
}

TEST(PictureLoader, HashIsFnv1)
{
    // Published FNV-1 32-bit values (FNV-1a would give 0xE40C292C and 0xBF9CF968).
    struct Case { const char* text; UINT32 hash; };
    const Case cases[] = {{"", 0x811C9DC5u}, {"a", 0x050C5D7Eu}, {"foobar", 0x31F0B262u}};
    for (const Case& c : cases)
        EXPECT_EQ(c.hash, CPictureLoader::HashBytes(reinterpret_cast<const BYTE*>(c.text), strlen(c.text))) << c.text;
}
