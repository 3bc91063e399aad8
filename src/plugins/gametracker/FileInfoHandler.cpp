#include "plugins/gametracker/FileInfoHandler.h"

#include <algorithm>
#include <memory>

#include "plugins/gametracker/ProcessInspection.h"

namespace {

using File = GameFingerprintDetails::File;

// The version texts in the order they are read. The two version numbers fall
// back to the fixed information's numbers when their text is present but empty.
const struct VersionKey {
    const wchar_t* name;
    CString File::*field;
    DWORD VS_FIXEDFILEINFO::*fixedMS = nullptr;
    DWORD VS_FIXEDFILEINFO::*fixedLS = nullptr;
} kVersionKeys[] = {
    {L"CompanyName", &File::CompanyName},
    {L"ProductName", &File::ProductName},
    {L"Comments", &File::Comments},
    {L"LegalTrademarks", &File::LegalTrademarks},
    {L"FileDescription", &File::FileDescription},
    {L"FileVersion", &File::FileVersion, &VS_FIXEDFILEINFO::dwFileVersionMS, &VS_FIXEDFILEINFO::dwFileVersionLS},
    {L"ProductVersion", &File::ProductVersion, &VS_FIXEDFILEINFO::dwProductVersionMS,
     &VS_FIXEDFILEINFO::dwProductVersionLS},
    {L"LegalCopyright", &File::LegalCopyright},
    {L"OriginalFilename", &File::OriginalFilename},
    {L"InternalName", &File::InternalName},
};

const struct VersionFlag {
    DWORD bit;
    GameFingerprintDetails::Flag File::*field;
} kVersionFlags[] = {
    {VS_FF_PRERELEASE, &File::IsPreRelease}, {VS_FF_PRIVATEBUILD, &File::IsPrivateBuild},
    {VS_FF_SPECIALBUILD, &File::IsSpecialBuild}, {VS_FF_DEBUG, &File::IsDebug}, {VS_FF_PATCHED, &File::IsPatched},
};

int64_t FileSize(const CString& path)
{
    UniqueHandle file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    0, nullptr));
    LARGE_INTEGER size{};
    return file && ::GetFileSizeEx(file.Get(), &size) ? size.QuadPart : 0;
}

} // namespace

bool FileInfoHandler::FillFileInfo(GameFingerprintDetails& details)
{
    const DWORD attributes = ::GetFileAttributesW(details.fileex.FullPath);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    m_reading = File();
    ReadFileInfo(details.fileex.FullPath);
    details.file = m_reading;
    return true;
}

void FileInfoHandler::ReadFileInfo(const CString& path)
{
    m_reading.Filename = GetFileNameOfPath(path);
    m_reading.Size = FileSize(path);

    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0 || size > kMaxVersionBlockBytes) return;
    auto block = std::make_unique<ULONGLONG[]>(size / sizeof(ULONGLONG) + 1);
    if (!::GetFileVersionInfoW(path, 0, size, block.get())) return;

    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.get(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        !translation || length < sizeof(Translation))
        return;

    VS_FIXEDFILEINFO fixed{};
    VS_FIXEDFILEINFO* root = nullptr;
    if (::VerQueryValueW(block.get(), L"\\", reinterpret_cast<void**>(&root), &length) && root &&
        length >= sizeof(VS_FIXEDFILEINFO))
        fixed = *root;

    for (const VersionKey& key : kVersionKeys) {
        CString query;
        query.Format(L"\\StringFileInfo\\%04x%04x\\%s", translation->language, translation->codePage, key.name);
        wchar_t* text = nullptr;
        if (!::VerQueryValueW(block.get(), query, reinterpret_cast<void**>(&text), &length) || !text) continue;
        CString& value = m_reading.*key.field;
        value = CString(text, int(wcsnlen(text, std::min<size_t>(length, kMaxVersionTextUnits))));
        if (value.IsEmpty() && key.fixedMS) {
            value.Format(L"%d.%d.%d.%d", HIWORD(fixed.*key.fixedMS), LOWORD(fixed.*key.fixedMS),
                         HIWORD(fixed.*key.fixedLS), LOWORD(fixed.*key.fixedLS));
        }
    }
    const DWORD flags = fixed.dwFileFlags & fixed.dwFileFlagsMask;
    for (const VersionFlag& flag : kVersionFlags) m_reading.*flag.field = (flags & flag.bit) ? 1 : 0;
}

void FileInfoHandler::AddRelatedFile(std::vector<GameFingerprintDetails::RelatedFile>& list, const CString& path)
{
    if (path.IsEmpty()) return;
    GameFingerprintDetails scratch;
    scratch.fileex.FullPath = path;
    if (FillFileInfo(scratch)) list.emplace_back(scratch.file.OriginalFilename, scratch.file.Filename);
}

void FileInfoHandler::Handle(GameFingerprintDetails& details, HANDLE process)
{
    {
        ScopedLock hold(m_lock);
        if (!FillFileInfo(details)) return;
        const DWORD parent = GetParentProcessId(details.ProcessId);
        if (parent) AddRelatedFile(details.parent, GetProcessImagePath(parent));
        for (DWORD sibling : GetChildProcesses(parent))
            if (sibling && sibling != details.ProcessId) AddRelatedFile(details.siblings, GetProcessImagePath(sibling));
        for (DWORD child : GetChildProcesses(details.ProcessId))
            if (child) AddRelatedFile(details.children, GetProcessImagePath(child));
    }
    PassOn(details, process);
}
