#include "plugins/filemanager/FileDataDocument.h"

#include <vector>

#include "core/KRXMLParser.h"
#include "platform/Handles.h"
#include "platform/HResult.h"
#include "plugins/filemanager/FileManagerClient.h"

namespace {

// What an element of a document holds.
enum class Fact { kFullPath, kFileName, kExtension, kIsDirectory, kIsTemporary, kCreationTime, kLastWriteTime, kSize,
                  kNewFileName };

struct ElementRow {
    const wchar_t* path;  // below "FileData"
    Fact fact;
};

const ElementRow kFileAdded[] = {
    {L"FileAdded\\fullpath", Fact::kFullPath},
    {L"FileAdded\\filename", Fact::kFileName},
    {L"FileAdded\\extension", Fact::kExtension},
    {L"FileAdded\\isdirectory", Fact::kIsDirectory},
    {L"FileAdded\\istemporary", Fact::kIsTemporary},
    {L"FileAdded\\creationtime", Fact::kCreationTime},
    {L"FileAdded\\lastmodifiedtime", Fact::kLastWriteTime},
    {L"FileAdded\\filesize", Fact::kSize},
};
// "fullpath" of a modified file holds its file name only, as pages expect it.
const ElementRow kFileModified[] = {
    {L"FileModified\\fullpath", Fact::kFileName},
    {L"FileModified\\creationtime", Fact::kCreationTime},
    {L"FileModified\\lastmodifiedtime", Fact::kLastWriteTime},
    {L"FileModified\\filesize", Fact::kSize},
};
const ElementRow kFileRemoved[] = {
    {L"FileRemoved\\filename", Fact::kFileName},
};
const ElementRow kFileRenamed[] = {
    {L"FileRenamed\\oldfilename", Fact::kFileName},
    {L"FileRenamed\\newfilename", Fact::kNewFileName},
};

bool HasAttribute(const FileFacts& file, DWORD attribute)
{
    return file.attributes != INVALID_FILE_ATTRIBUTES && (file.attributes & attribute) != 0;
}

// The element's text; empty for an extension that is not written.
CString FactText(Fact fact, const FileFacts& file, const CString& newPath)
{
    switch (fact) {
    case Fact::kFullPath: return file.path;
    case Fact::kFileName: return FileNameOfPath(file.path);
    case Fact::kExtension: return HasAttribute(file, FILE_ATTRIBUTE_DIRECTORY) ? CString() : ExtensionOfPath(file.path);
    case Fact::kIsDirectory: return FormatString(L"%d", HasAttribute(file, FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0);
    case Fact::kIsTemporary: return FormatString(L"%d", HasAttribute(file, FILE_ATTRIBUTE_TEMPORARY) ? 1 : 0);
    case Fact::kCreationTime: return FormatString(L"%I64u", file.creationTime);
    case Fact::kLastWriteTime: return FormatString(L"%I64u", file.lastWriteTime);
    case Fact::kSize: return FormatString(L"%I64u", file.size);
    case Fact::kNewFileName: return FileNameOfPath(newPath);
    }
    return CString();
}

// One element text after another; the first failure ends the document.
class FileDataBuilder {
public:
    FileDataBuilder() { m_result = m_document.CreateNew(L"FileData", L"UTF-8"); }

    void Set(const wchar_t* path, const CString& text)
    {
        if (SUCCEEDED(m_result)) m_result = m_document.SetText(path, text);
    }
    void SetRows(const ElementRow* rows, size_t count, const FileFacts& file, const CString& newPath = CString())
    {
        for (size_t i = 0; i < count; ++i) {
            const CString text = FactText(rows[i].fact, file, newPath);
            if (rows[i].fact == Fact::kExtension && text.IsEmpty()) continue;
            Set(rows[i].path, text);
        }
    }
    CString Text()
    {
        CString xml;
        if (SUCCEEDED(m_result) && SUCCEEDED(m_document.GetXml(xml))) return xml;
        return CString();
    }

private:
    CKRXMLParser2 m_document;
    HRESULT m_result;
};

template <size_t N> CString RowsDocument(const ElementRow (&rows)[N], const FileFacts& file, const CString& newPath = CString())
{
    FileDataBuilder builder;
    builder.SetRows(rows, N, file, newPath);
    return builder.Text();
}

FileFacts PathOnly(const CString& path)
{
    FileFacts file;
    file.path = path;
    return file;
}

ULONGLONG FileTimeCount(const FILETIME& time) { return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

} // namespace

CString FileNameOfPath(const CString& path)
{
    const int backslash = path.ReverseFind(L'\\');
    return backslash < 0 ? CString() : path.Mid(backslash + 1);
}

CString ExtensionOfPath(const CString& path)
{
    const CString name = FileNameOfPath(path);
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

FileFacts ReadFileFacts(const CString& path)
{
    FileFacts file = PathOnly(path);
    file.attributes = GetFileAttributesW(path);
    UniqueHandle handle(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    FILETIME created{}, accessed{}, written{};
    if (handle && GetFileSizeEx(handle.Get(), &size) && GetFileTime(handle.Get(), &created, &accessed, &written)) {
        file.size = ULONGLONG(size.QuadPart);
        file.creationTime = FileTimeCount(created);
        file.lastWriteTime = FileTimeCount(written);
    }
    return file;
}

CString FileAddedDocument(const FileFacts& file) { return RowsDocument(kFileAdded, file); }

CString FileModifiedDocument(const FileFacts& file) { return RowsDocument(kFileModified, file); }

CString FileRemovedDocument(const CString& path) { return RowsDocument(kFileRemoved, PathOnly(path)); }

CString FileRenamedDocument(const CString& oldPath, const CString& newPath)
{
    return RowsDocument(kFileRenamed, PathOnly(oldPath), newPath);
}

CString FileUpdatedDocument(const FileMetadataRecord& metadata)
{
    FileDataBuilder builder;
    builder.Set(L"FileUpdated\\filename", metadata.fileName);
    for (const auto& [name, value] : metadata.properties)
        if (!value.IsEmpty()) builder.Set(L"FileUpdated\\" + name, value);
    if (!metadata.thumbnail.empty()) {
        const int length = int(metadata.thumbnail.size());
        const int units = MultiByteToWideChar(CP_THREAD_ACP, 0, metadata.thumbnail.data(), length, nullptr, 0);
        std::wstring text(size_t(units), L'\0');
        MultiByteToWideChar(CP_THREAD_ACP, 0, metadata.thumbnail.data(), length, text.data(), units);
        builder.Set(L"FileUpdated\\thumbnail", CString(text.c_str(), units));
    }
    return builder.Text();
}
