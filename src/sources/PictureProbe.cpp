#include "sources/PictureProbe.h"

#include <shlwapi.h>

#include <cstring>

#include "core/DibImage.h"
#include "core/PictureLoader.h"
#include "platform/ComPtr.h"
#include "platform/Handles.h"

namespace {

constexpr wchar_t kMappingPrefix[] = L"mmapfile:";

int ProbeStream(IStream* stream)
{
    CDibImage image;
    return SUCCEEDED(image.Load(stream)) ? 0 : 1;
}

int ProbeMapping(const wchar_t* name)
{
    UniqueHandle mapping(OpenFileMappingW(FILE_MAP_READ | SECTION_QUERY, FALSE, name));
    if (!mapping) mapping.Reset(OpenFileMappingW(FILE_MAP_READ, FALSE, name));
    if (!mapping) return 1;
    UniqueMappedView view(MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0));
    if (!view) return 1;
    // A section handle has no file size; the section's own size is what the mapping holds.
    const SIZE_T size = MappedContentSize(mapping.Get(), view.Get());
    if (size == 0 || size > MAXDWORD) return 1;
    return ProbePictureData(view.Get(), DWORD(size));
}

} // namespace

int ProbePictureFile(const wchar_t* path)
{
    if (!path) return 1;
    if (std::wcsncmp(path, kMappingPrefix, std::size(kMappingPrefix) - 1) == 0)
        return ProbeMapping(std::wcschr(path, L':') + 1);

    ComPtr<IStream> stream;
    if (FAILED(SHCreateStreamOnFileEx(path, STGM_READ | STGM_SHARE_DENY_WRITE, FILE_ATTRIBUTE_NORMAL, FALSE,
                                      nullptr, stream.Put())))
        return 1;
    return ProbeStream(stream.Get());
}

int ProbePictureData(const void* bytes, DWORD count)
{
    if (!bytes || count == 0) return 1;
    UniqueGlobalMemory block(GlobalAlloc(GMEM_MOVEABLE, count));
    if (!block) return 1;
    void* copy = GlobalLock(block.Get());
    if (!copy) return 1;
    std::memcpy(copy, bytes, count);
    GlobalUnlock(block.Get());

    ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(block.Get(), TRUE, stream.Put()))) return 1;
    block.Release();  // the stream frees it now
    return ProbeStream(stream.Get());
}

bool FileExists(const wchar_t* path)
{
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileW(path, &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
