#include "plugins/filemanager/FileDataDocument.h"

#include <vector>

#include "core/KRXMLParser.h"
#include "core/XmlDom.h"
#include "platform/BStr.h"
#include "platform/Handles.h"
#include "platform/HResult.h"
#include "plugins/filemanager/FileManagerClient.h"

namespace {

// What an element of a document holds.
enum class Fact { kFullPath, kFileName, kExtension, kIsDirectory, kIsTemporary, kCreationTime, kLastWriteTime, kSize,
                  kNewFileName };

struct ElementRow {
    const wchar_t* name;  // below FileData\<event>
    Fact fact;
};

const ElementRow kFileAdded[] = {
    {L"fullpath", Fact::kFullPath},
    {L"filename", Fact::kFileName},
    {L"extension", Fact::kExtension},
    {L"isdirectory", Fact::kIsDirectory},
    {L"istemporary", Fact::kIsTemporary},
    {L"creationtime", Fact::kCreationTime},
    {L"lastmodifiedtime", Fact::kLastWriteTime},
    {L"filesize", Fact::kSize},
};
// "fullpath" of a modified file holds its file name only, as pages expect it.
const ElementRow kFileModified[] = {
    {L"fullpath", Fact::kFileName},
    {L"creationtime", Fact::kCreationTime},
    {L"lastmodifiedtime", Fact::kLastWriteTime},
    {L"filesize", Fact::kSize},
};
const ElementRow kFileRemoved[] = {
    {L"filename", Fact::kFileName},
};
const ElementRow kFileRenamed[] = {
    {L"oldfilename", Fact::kFileName},
    {L"newfilename", Fact::kNewFileName},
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

// "FileData" with the event's element, and one element after another under
// it; the first failure ends the document.
class FileDataBuilder {
public:
    explicit FileDataBuilder(const wchar_t* event)
    {
        m_result = m_document.CreateNew(L"FileData", L"UTF-8");
        if (SUCCEEDED(m_result)) m_result = m_document.CreatePath(event);
        ComPtr<IXMLDOMElement> root;
        if (SUCCEEDED(m_result)) m_result = m_document.Parser().GetDocument()->get_documentElement(root.Put());
        if (SUCCEEDED(m_result)) m_event = FindChildElement(root.Get(), event);
        if (SUCCEEDED(m_result) && !m_event) m_result = E_FAIL;
    }

    void Set(const wchar_t* name, const CString& text)
    {
        if (FAILED(m_result)) return;
        ComPtr<IXMLDOMElement> element;
        ComPtr<IXMLDOMNode> appended;
        m_result = m_document.Parser().GetDocument()->createElement(BStr(name), element.Put());
        if (SUCCEEDED(m_result)) m_result = element->put_text(BStr(text));
        if (SUCCEEDED(m_result)) m_result = m_event->appendChild(element.Get(), appended.Put());
    }
    void SetRows(const ElementRow* rows, size_t count, const FileFacts& file, const CString& newPath)
    {
        for (size_t i = 0; i < count; ++i) {
            const CString text = FactText(rows[i].fact, file, newPath);
            if (rows[i].fact == Fact::kExtension && text.IsEmpty()) continue;
            Set(rows[i].name, text);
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
    ComPtr<IXMLDOMNode> m_event;
    HRESULT m_result;
};

template <size_t N>
CString RowsDocument(const wchar_t* event, const ElementRow (&rows)[N], const FileFacts& file,
                     const CString& newPath = CString())
{
    FileDataBuilder builder(event);
    builder.SetRows(rows, N, file, newPath);
    return builder.Text();
}

FileFacts PathOnly(const CString& path)
{
    FileFacts file;
    file.path = path;
    return file;
}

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
    // An opened file tells its attributes and times in one call; a path that
    // does not open (a folder, a missing or locked file) only its attributes.
    UniqueHandle handle(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    FILE_BASIC_INFO basic{};
    LARGE_INTEGER size{};
    if (!handle || !GetFileInformationByHandleEx(handle.Get(), FileBasicInfo, &basic, sizeof(basic)) ||
        !GetFileSizeEx(handle.Get(), &size)) {
        file.attributes = GetFileAttributesW(path);
        return file;
    }
    file.attributes = basic.FileAttributes;
    file.size = ULONGLONG(size.QuadPart);
    file.creationTime = ULONGLONG(basic.CreationTime.QuadPart);
    file.lastWriteTime = ULONGLONG(basic.LastWriteTime.QuadPart);
    return file;
}

CString FileAddedDocument(const FileFacts& file) { return RowsDocument(L"FileAdded", kFileAdded, file); }

CString FileModifiedDocument(const FileFacts& file) { return RowsDocument(L"FileModified", kFileModified, file); }

CString FileRemovedDocument(const CString& path) { return RowsDocument(L"FileRemoved", kFileRemoved, PathOnly(path)); }

CString FileRenamedDocument(const CString& oldPath, const CString& newPath)
{
    return RowsDocument(L"FileRenamed", kFileRenamed, PathOnly(oldPath), newPath);
}

CString FileUpdatedDocument(const FileMetadataRecord& metadata)
{
    FileDataBuilder builder(L"FileUpdated");
    builder.Set(L"filename", metadata.fileName);
    for (const auto& [name, value] : metadata.properties)
        if (!value.IsEmpty()) builder.Set(name, value);
    if (!metadata.thumbnail.empty()) {
        const int length = int(metadata.thumbnail.size());
        const int units = MultiByteToWideChar(CP_THREAD_ACP, 0, metadata.thumbnail.data(), length, nullptr, 0);
        std::wstring text(size_t(units), L'\0');
        MultiByteToWideChar(CP_THREAD_ACP, 0, metadata.thumbnail.data(), length, text.data(), units);
        builder.Set(L"thumbnail", CString(text.c_str(), units));
    }
    return builder.Text();
}
