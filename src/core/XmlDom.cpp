#include "core/XmlDom.h"

#include "core/FileStream.h"
#include "core/Log.h"
#include "core/XmlLoadFailure.h"
#include "core/ReadOnlyFile.h"
#include "core/SaveBytes.h"
#include "platform/BStr.h"
#include "platform/ErrorInfo.h"
#include "platform/HResult.h"
#include "platform/Handles.h"
#include "platform/Variant.h"

HRESULT CreateDomDocument(REFCLSID clsid, ComPtr<IXMLDOMDocument>& document)
{
    document.Reset();
    ComPtr<IXMLDOMDocument2> created;
    RETURN_IF_FAILED(created.CreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER));
    RETURN_IF_FAILED(created->put_async(VARIANT_FALSE));
    RETURN_IF_FAILED(created->setProperty(BStr(L"ProhibitDTD"), Variant(true)));
    RETURN_IF_FAILED(created->put_resolveExternals(VARIANT_FALSE));
    RETURN_IF_FAILED(created->put_validateOnParse(VARIANT_FALSE));
    document = created.Get();
    return S_OK;
}

namespace {

// Takes every node out of the document.
void ClearDocument(IXMLDOMDocument* document)
{
    ComPtr<IXMLDOMNode> child, removed;
    while (SUCCEEDED(document->get_firstChild(child.Put())) && child &&
           SUCCEEDED(document->removeChild(child.Get(), removed.Put()))) {
    }
}

// A parse that reported success is refused when the document has a DTD: not
// every MSXML honours "ProhibitDTD" (Wine's accepts the setting and parses DTDs
// all the same, though it fetches nothing), so the refusal is made here too.
HRESULT FinishLoad(IXMLDOMDocument* document, HRESULT loaded, VARIANT_BOOL success, bool& parsed)
{
    parsed = false;
    RETURN_IF_FAILED(loaded);
    ComPtr<IXMLDOMDocumentType> doctype;
    if (success && SUCCEEDED(document->get_doctype(doctype.Put())) && !doctype) {
        parsed = true;
        return S_OK;
    }
    ClearDocument(document);
    return S_FALSE;
}

// Why a load that FinishLoad refused failed: a document type declaration is
// refused for itself wherever it stands (a second parser never sees it), else
// the parser's reason.
CString DescribeFailedLoad(IXMLDOMDocument* document, VARIANT_BOOL success, const wchar_t* source, bool fromFile)
{
    const long dtdLine = DtdLine(source, fromFile);
    if (!dtdLine && !success) return DescribeXmlLoadFailure(document, source, fromFile);
    CString reason(kDtdNotAccepted);
    if (dtdLine > 0) reason.AppendFormat(L" (line %ld)", dtdLine);
    return reason;
}

// The stream as the DOM's load and save take it; the variant holds no reference.
VARIANT StreamArgument(CFileStream* stream)
{
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_UNKNOWN;
    argument.punkVal = static_cast<IStream*>(stream);
    return argument;
}

// The temporary file a save writes before it takes the file's place.
CString SavingFileOf(const wchar_t* path)
{
    return CString(path) + L".saving";
}

// A save that was ended half way leaves its temporary file; the file's next load
// or save clears it. Only beside an existing file: without it the temporary file
// may be all there is.
void ClearSaveLitter(const wchar_t* path)
{
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    const CString litter = SavingFileOf(path);
    const DWORD litterAttributes = GetFileAttributesW(litter);
    if (litterAttributes != INVALID_FILE_ATTRIBUTES && !(litterAttributes & FILE_ATTRIBUTE_DIRECTORY))
        DeleteFileW(litter);
}

// Reads the file into the document through a stream of ours; false when it does
// not open or does not parse.
bool LoadFileIntoDocument(IXMLDOMDocument* document, const wchar_t* path, CString* failure = nullptr)
{
    // The stream is ours, so a failing load is the file's fault: some MSXMLs
    // answer a malformed stream with an error where they answer a file name with S_FALSE.
    VARIANT_BOOL success = VARIANT_FALSE;
    ComPtr<CFileStream> stream;
    const HRESULT opened = CFileStream::OpenForReading(path, stream);
    if (SUCCEEDED(opened) && FAILED(document->load(StreamArgument(stream.Get()), &success))) success = VARIANT_FALSE;
    bool parsed = false;
    FinishLoad(document, S_OK, success, parsed);
    if (!parsed && failure)
        *failure = FAILED(opened) ? SystemFailureText(opened) : DescribeFailedLoad(document, success, path, true);
    return parsed;
}

// A save ended after its temporary file was complete and before that file took
// the name (an older save replaced the file in two steps) leaves no file under
// the name: the complete temporary file is the last save, and takes the name.
// One that does not parse is no whole document and stays where it is.
bool LoadCompleteSavingFile(IXMLDOMDocument* document, const wchar_t* path)
{
    if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) return false;
    const CString saving = SavingFileOf(path);
    const DWORD attributes = GetFileAttributesW(saving);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (!LoadFileIntoDocument(document, saving)) return false;
    const bool moved = MoveFileExW(saving, path, MOVEFILE_WRITE_THROUGH) != FALSE;
    LogPrintf(L"%s was missing; its last save, complete in %s, was loaded%s", path, saving.GetString(),
              moved ? L" and takes its name" : L"");
    return true;
}

} // namespace

HRESULT LoadDomText(IXMLDOMDocument* document, const wchar_t* text, bool& parsed, CString* failure)
{
    parsed = false;
    RETURN_HR_IF(E_POINTER, !document || !text);
    VARIANT_BOOL success = VARIANT_FALSE;
    const HRESULT loaded = document->loadXML(BStr(text), &success);
    const HRESULT finished = FinishLoad(document, loaded, success, parsed);
    if (!parsed && failure) *failure = DescribeFailedLoad(document, success, text, false);
    return finished;
}

HRESULT LoadDomFile(IXMLDOMDocument* document, const wchar_t* path, bool& parsed, CString* failure)
{
    parsed = false;
    RETURN_HR_IF(E_POINTER, !document || !path);
    ClearSaveLitter(path);
    parsed = LoadCompleteSavingFile(document, path) || LoadFileIntoDocument(document, path, failure);
    return parsed ? S_OK : S_FALSE;
}

namespace {

constexpr wchar_t kValueEscape = 0xFDD0;
constexpr int kEscapeDigits = 4;

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Characters that are escaped wherever they stand; surrogates depend on their neighbours.
bool IsEscapedAlone(wchar_t c)
{
    return (c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r') || c == 0xFFFE || c == 0xFFFF || c == kValueEscape;
}

// Whether the character at 'at' of the value is written in the escape form.
bool IsEscapedAt(const CString& value, int at)
{
    const wchar_t c = value[at];
    if (IsHighSurrogate(c)) return at + 1 == value.GetLength() || !IsLowSurrogate(value[at + 1]);
    if (IsLowSurrogate(c)) return at == 0 || !IsHighSurrogate(value[at - 1]);
    return IsEscapedAlone(c);
}

// The character that the escape form at 'at' stands for, or -1 when the text
// there is no such form: only characters that are escaped count, so an escape
// character followed by anything else is text of its own.
int EscapedCharacterAt(const CString& value, int at)
{
    if (value[at] != kValueEscape || at + kEscapeDigits >= value.GetLength()) return -1;
    int code = 0;
    for (int i = 1; i <= kEscapeDigits; ++i) {
        const wchar_t c = value[at + i];
        const int digit = c >= L'0' && c <= L'9' ? c - L'0' : c >= L'A' && c <= L'F' ? c - L'A' + 10 : -1;
        if (digit < 0) return -1;
        code = code * 16 + digit;
    }
    // No form stands for a NUL: a value read from a document never ends early
    // where a system call would see it end.
    const wchar_t character = wchar_t(code);
    if (character == L'\0') return -1;
    return IsEscapedAlone(character) || IsHighSurrogate(character) || IsLowSurrogate(character) ? code : -1;
}

} // namespace

namespace {

// Where the value's first escaped character is, or its length; 'length' gets
// the length the value is written with: whatever follows a NUL is seen by
// nothing that takes the value as a plain string, so the value ends there.
int FirstEscapedAt(const CString& value, int& length)
{
    // Most values are printable characters below the surrogates: none of
    // them is escaped or a NUL, so both searches start after them.
    const wchar_t* text = value.GetString();
    int at = 0;
    while (at < value.GetLength() && text[at] >= 0x20 && text[at] < 0xD800) ++at;
    const int nul = value.Find(L'\0', at);
    length = nul < 0 ? value.GetLength() : nul;
    while (at < length && !IsEscapedAt(value, at)) ++at;
    return at;
}

} // namespace

bool ChangedAsXmlValue(const CString& value)
{
    int length = 0;
    return FirstEscapedAt(value, length) < value.GetLength();
}

CString ToXmlValue(const CString& value)
{
    int length = 0;
    int at = FirstEscapedAt(value, length);
    if (at == value.GetLength()) return value;
    if (at == length) return value.Left(length);
    CString written = value.Left(at);
    for (; at < length; ++at) {
        if (!IsEscapedAt(value, at)) {
            written += value[at];
            continue;
        }
        written += kValueEscape;
        written.AppendFormat(L"%04X", unsigned(value[at]));
    }
    return written;
}

void RestoreXmlValue(CString& value)
{
    int at = value.Find(kValueEscape);
    if (at < 0) return;
    CString restored = value.Left(at);
    while (at < value.GetLength()) {
        const int character = EscapedCharacterAt(value, at);
        restored += character < 0 ? value[at] : wchar_t(character);
        at += character < 0 ? 1 : 1 + kEscapeDigits;
    }
    value = std::move(restored);
}

bool NodeNameIs(IXMLDOMNode* node, const wchar_t* name)
{
    BStr nodeName;
    return SUCCEEDED(node->get_nodeName(nodeName.Put())) && wcscmp(nodeName.Get() ? nodeName.Get() : L"", name) == 0;
}

namespace {

// Calls visit(node) for 'first' and each sibling element after it until it returns false.
template <class Visit> void ForEachElementFrom(ComPtr<IXMLDOMNode> child, Visit&& visit)
{
    while (child) {
        DOMNodeType type = NODE_INVALID;
        if (SUCCEEDED(child->get_nodeType(&type)) && type == NODE_ELEMENT && !visit(child.Get())) return;
        ComPtr<IXMLDOMNode> next;
        if (FAILED(child->get_nextSibling(next.Put()))) return;
        child = std::move(next);
    }
}

// Calls visit(child) for each child element in document order until it returns false.
template <class Visit> void ForEachChildElement(IXMLDOMNode* parent, Visit&& visit)
{
    ComPtr<IXMLDOMNode> first;
    if (SUCCEEDED(parent->get_firstChild(first.Put()))) ForEachElementFrom(std::move(first), visit);
}

// The index-th element named 'name' from 'first' on.
ComPtr<IXMLDOMNode> FindElementFrom(ComPtr<IXMLDOMNode> first, const wchar_t* name, long index)
{
    ComPtr<IXMLDOMNode> found;
    if (index < 0) return found;
    ForEachElementFrom(std::move(first), [&](IXMLDOMNode* child) {
        if (NodeNameIs(child, name) && index-- == 0) {
            found = child;
            return false;
        }
        return true;
    });
    return found;
}

} // namespace

ComPtr<IXMLDOMNode> FindChildElement(IXMLDOMNode* parent, const wchar_t* name, long index)
{
    ComPtr<IXMLDOMNode> first;
    if (!parent || FAILED(parent->get_firstChild(first.Put()))) return nullptr;
    return FindElementFrom(std::move(first), name, index);
}

ComPtr<IXMLDOMNode> FindFollowingElement(IXMLDOMNode* node, const wchar_t* name, long index)
{
    ComPtr<IXMLDOMNode> next;
    if (!node || FAILED(node->get_nextSibling(next.Put()))) return nullptr;
    return FindElementFrom(std::move(next), name, index);
}

long CountChildElements(IXMLDOMNode* parent, const wchar_t* name)
{
    if (!parent) return 0;
    long count = 0;
    if (!name || !*name) {
        ComPtr<IXMLDOMNodeList> children;
        if (FAILED(parent->get_childNodes(children.Put())) || !children) return 0;
        return SUCCEEDED(children->get_length(&count)) ? count : 0;
    }
    ForEachChildElement(parent, [&](IXMLDOMNode* child) {
        if (NodeNameIs(child, name)) ++count;
        return true;
    });
    return count;
}

namespace {

// The attributes of an existing file that its replacement takes over: the
// rename that puts the replacement in its place carries none.
DWORD KeptAttributes(const wchar_t* path)
{
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FILE_ATTRIBUTE_NORMAL;
    const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    return kept ? kept : FILE_ATTRIBUTE_NORMAL;
}

// Writes the document into a new file and makes sure its bytes are on the disk.
HRESULT WriteDomFile(IXMLDOMDocument* document, const wchar_t* path, DWORD attributes)
{
    ComPtr<CFileStream> stream;
    RETURN_IF_FAILED(CFileStream::CreateForWriting(path, attributes, stream));
    RETURN_IF_FAILED(document->save(StreamArgument(stream.Get())));
    return stream->Flush();
}

// Puts 'replacement' in the place of 'path' in one rename over the old file, so
// that the name never stands empty: a process ended at any moment leaves the old
// file or the new one. (ReplaceFileW moves the old file aside first under Wine.)
HRESULT ReplaceWithFile(const wchar_t* path, const wchar_t* replacement)
{
    RETURN_LAST_ERROR_IF(!MoveFileExW(replacement, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    return S_OK;
}

// What a save may replace: nothing, or a regular file that is not read-only. A
// folder, a device or a read-only file is refused before anything is written.
HRESULT CheckSaveTarget(const wchar_t* path)
{
    const UniqueHandle existing(CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!existing) return S_OK;  // nothing there, or nothing that can be looked at: the write decides
    BY_HANDLE_FILE_INFORMATION information{};
    const bool regular = GetFileType(existing.Get()) == FILE_TYPE_DISK &&
                         GetFileInformationByHandle(existing.Get(), &information) &&
                         !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    return regular ? RefuseReadOnlyFile(path) : HRESULT_FROM_WIN32(ERROR_DIRECTORY);
}

// 'write' fills a new file (its name, the attributes it takes); it then takes the place of 'path'.
template <class Write> HRESULT SaveReplacing(const wchar_t* path, Write&& write)
{
    if (!path) return E_POINTER;
    if (!*path) return E_INVALIDARG;
    RETURN_IF_FAILED(CheckSaveTarget(path));
    const CString temporary = SavingFileOf(path);
    HRESULT result = write(temporary.GetString(), KeptAttributes(path));
    if (SUCCEEDED(result)) result = ReplaceWithFile(path, temporary);
    if (FAILED(result)) DeleteFileW(temporary);
    return result;
}

} // namespace

HRESULT SaveDomDocument(IXMLDOMDocument* document, const wchar_t* path)
{
    if (!document) return E_POINTER;
    return SaveReplacing(path, [document](const wchar_t* temporary, DWORD attributes) {
        return WriteDomFile(document, temporary, attributes);
    });
}

HRESULT SaveBytesReplacingFile(const wchar_t* path, const void* bytes, ULONG size)
{
    return SaveReplacing(path, [bytes, size](const wchar_t* temporary, DWORD attributes) {
        ComPtr<CFileStream> stream;
        RETURN_IF_FAILED(CFileStream::CreateForWriting(temporary, attributes, stream));
        ULONG written = 0;
        RETURN_IF_FAILED(stream->Write(bytes, size, &written));
        RETURN_HR_IF(HRESULT_FROM_WIN32(ERROR_WRITE_FAULT), written != size);
        return stream->Flush();
    });
}
