#include "core/XmlLoadFailure.h"

#include <climits>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <string>

#include "core/FileStream.h"
#include "core/XmlFaultFinder.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/HResult.h"
#include "platform/Variant.h"

#if defined(__MINGW32__)
CORVIX_DECLARE_UUID(ISAXXMLReader, "A4F96ED0-F829-476E-81C0-CDC7BD2A0802")
CORVIX_DECLARE_UUID(IXMLDOMParseError, "3EFAA426-272F-11D2-836F-0000F87A7782")
CORVIX_DECLARE_UUID(ISAXErrorHandler, "A60511C4-CCF5-479E-98A3-DC8DC545B7D0")
#endif

namespace {

// SAXXMLReader30.
constexpr CLSID kClsidSaxReader30 = {0x3124C396, 0xFB13, 0x4836, {0xA6, 0xAD, 0x13, 0x17, 0xF1, 0x71, 0x36, 0x88}};

// The parser's words for what a text-level look cannot see (bytes that are not
// the encoding's), in the words of a user who saves files.
struct ParserWordsRow {
    const wchar_t* parserWords;  // the start of the parser's reason
    const wchar_t* ours;
};
constexpr wchar_t kNotUtf8Reason[] = L"Input is not proper UTF-8";
constexpr ParserWordsRow kParserWords[] = {
    {L"Document labelled UTF-16 but has UTF-8 content", L"it says it is UTF-16 text but holds UTF-8 text"},
    {kNotUtf8Reason, L"it holds bytes that are not UTF-8 text: save it as UTF-8"},
    {L"Switch from current encoding to specified encoding not supported",
     L"it says it is in an encoding its bytes are not in"},
    {L"An invalid character was found in text content", L"it holds a character its encoding does not allow"},
};

CString InOurWords(const CString& reason)
{
    for (const ParserWordsRow& row : kParserWords)
        if (reason.Left(int(wcslen(row.parserWords))) == row.parserWords) return row.ours;
    return reason;
}

// Some parsers end their words with the line of the element they were in
// ("... Start Tag placement line 1"): the line is told once, in our form.
void DropTrailingLine(CString& reason)
{
    int at = reason.GetLength();
    while (at > 0 && iswdigit(reason[at - 1])) --at;
    constexpr wchar_t kLine[] = L" line ";
    constexpr int kLineLength = int(std::size(kLine)) - 1;
    if (at < reason.GetLength() && at >= kLineLength && reason.Mid(at - kLineLength, kLineLength) == kLine)
        reason = reason.Left(at - kLineLength);
}

CString WithLine(CString reason, long line)
{
    reason.Trim();
    reason.TrimRight(L".");
    DropTrailingLine(reason);
    reason = InOurWords(reason);
    if (reason.IsEmpty()) reason = L"not readable as XML";
    if (line > 0) reason.AppendFormat(L" (line %ld)", line);
    return reason;
}

// Keeps the first fatal error the reader reports; the parse stops there.
class FirstFatalError : public ISAXErrorHandler {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = iid == IID_IUnknown || iid == __uuidof(ISAXErrorHandler) ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    // Lives on the caller's stack for the one parse, past the reader it is given to.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE error(ISAXLocator* locator, const wchar_t* message, HRESULT) override
    {
        return Keep(locator, message);
    }
    HRESULT STDMETHODCALLTYPE fatalError(ISAXLocator* locator, const wchar_t* message, HRESULT) override
    {
        return Keep(locator, message);
    }
    HRESULT STDMETHODCALLTYPE ignorableWarning(ISAXLocator*, const wchar_t*, HRESULT) override { return S_OK; }

    bool kept = false;
    CString reason;
    long line = 0;

private:
    HRESULT Keep(ISAXLocator* locator, const wchar_t* message)
    {
        if (kept) return E_FAIL;
        kept = true;
        reason = message ? message : L"";
        int number = 0;
        if (locator && SUCCEEDED(locator->getLineNumber(&number))) line = number < 1 ? 1 : number;
        return E_FAIL;
    }
};

bool ReadSaxFailure(const wchar_t* source, bool fromFile, CString& described)
{
    // Declared first: the reader may hold the handler until the reader itself goes.
    FirstFatalError errors;
    ComPtr<ISAXXMLReader> reader;
    if (FAILED(reader.CreateInstance(kClsidSaxReader30, nullptr, CLSCTX_INPROC_SERVER))) return false;
    reader->putFeature(L"prohibit-dtd", VARIANT_TRUE);
    reader->putFeature(L"external-general-entities", VARIANT_FALSE);
    reader->putFeature(L"external-parameter-entities", VARIANT_FALSE);
    if (FAILED(reader->putErrorHandler(&errors))) return false;
    Variant input(source);
    if (fromFile) {
        ComPtr<CFileStream> stream;
        if (FAILED(CFileStream::OpenForReading(source, stream))) return false;
        IUnknown* unknown = static_cast<IStream*>(stream.Get());
        unknown->AddRef();  // the variant's own reference
        input.Clear();
        input.vt = VT_UNKNOWN;
        input.punkVal = unknown;
    }
    reader->parse(input);
    reader->putErrorHandler(nullptr);
    if (!errors.kept) return false;
    described = WithLine(errors.reason, errors.line);
    return true;
}

// The UTF-8 sequences by their lead bytes: their length and the range of their
// second byte (which rules out overlong forms, surrogates and code points past
// U+10FFFF); later bytes are 0x80-0xBF.
struct Utf8Lead {
    uint8_t first, last, length, secondLow, secondHigh;
};
constexpr Utf8Lead kUtf8Leads[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

// The length of the UTF-8 sequence at 'at', or 0 when its bytes are none.
size_t Utf8SequenceLength(const std::string& bytes, size_t at)
{
    const uint8_t lead = uint8_t(bytes[at]);
    if (lead < 0x80) return 1;
    for (const Utf8Lead& row : kUtf8Leads) {
        if (lead < row.first || lead > row.last) continue;
        if (at + row.length > bytes.size()) return 0;
        for (size_t next = 1; next < row.length; ++next) {
            const uint8_t byte = uint8_t(bytes[at + next]);
            if (byte < (next == 1 ? row.secondLow : 0x80) || byte > (next == 1 ? row.secondHigh : 0xBF)) return 0;
        }
        return row.length;
    }
    return 0;
}

// The line of the first bytes that are not UTF-8 text; 0 when all are.
long FirstLineNotUtf8(const std::string& bytes)
{
    long line = 1;
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0) return line;
        if (bytes[at] == '\n') ++line;
        at += length;
    }
    return 0;
}

// A file's text: UTF-16 (little-endian, with its mark or an ASCII first
// character) or UTF-8; false when it cannot be read. Bytes that are neither
// (a file in a one-byte encoding) are taken one byte a character, 'exact' false:
// enough to count its lines and find its markup, which is ASCII in those
// encodings; 'notUtf8Line' is then the line of the first bytes that are no UTF-8.
bool ReadFileText(const wchar_t* path, std::wstring& text, bool& exact, long& notUtf8Line)
{
    exact = true;
    notUtf8Line = 0;
    ComPtr<CFileStream> stream;
    if (FAILED(CFileStream::OpenForReading(path, stream))) return false;
    std::string bytes;
    char chunk[65536];
    ULONG read = 0;
    while (SUCCEEDED(stream->Read(chunk, sizeof(chunk), &read)) && read > 0) bytes.append(chunk, read);
    const bool utf16 = (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) ||
                       (bytes.size() >= 2 && bytes[0] != 0 && bytes[1] == 0);
    if (utf16) {
        text.assign(bytes.size() / 2, L'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = wchar_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
        if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
        return true;
    }
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    if (bytes.empty()) {
        text.clear();
        return true;
    }
    if (bytes.size() > size_t(INT_MAX)) return false;
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), nullptr, 0);
    if (length <= 0) {
        exact = false;
        notUtf8Line = FirstLineNotUtf8(bytes);
        text.assign(bytes.begin(), bytes.end());
        for (wchar_t& c : text) c = wchar_t(uint8_t(c));
        return true;
    }
    text.assign(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), text.data(), length);
    return true;
}

// The text of a source as DescribeXmlLoadFailure takes it ('exact' and
// 'notUtf8Line' as ReadFileText).
bool ReadSourceText(const wchar_t* source, bool fromFile, std::wstring& text, bool& exact, long& notUtf8Line)
{
    exact = true;
    notUtf8Line = 0;
    if (!source) return false;
    if (fromFile) return ReadFileText(source, text, exact, notUtf8Line);
    text = source;
    return true;
}

// The parser's own account of why the source did not load, in our words.
CString ParserFailure(IXMLDOMDocument* document, const wchar_t* source, bool fromFile)
{
    ComPtr<IXMLDOMParseError> error;
    long line = 0;
    BStr reason;
    if (document && SUCCEEDED(document->get_parseError(error.Put())) && error && SUCCEEDED(error->get_line(&line)) &&
        line > 0 && SUCCEEDED(error->get_reason(reason.Put())) && reason.Get() && *reason.Get())
        return WithLine(reason.ToString(), line);
    CString described;
    if (source && ReadSaxFailure(source, fromFile, described)) return described;
    return WithLine(CString(), 0);
}

} // namespace

long DtdLine(const wchar_t* source, bool fromFile)
{
    if (!fromFile) return DtdLine(source);
    std::wstring text;
    bool exact = true;
    long notUtf8Line = 0;
    return ReadSourceText(source, fromFile, text, exact, notUtf8Line) ? DtdLine(text.c_str()) : 0;
}

long RootElementLine(const wchar_t* source, bool fromFile)
{
    std::wstring text;
    bool exact = true;
    long notUtf8Line = 0;
    return ReadSourceText(source, fromFile, text, exact, notUtf8Line) ? RootElementLine(std::wstring_view(text)) : 0;
}

long DtdLine(const wchar_t* text)
{
    const wchar_t* found = text ? wcsstr(text, L"<!DOCTYPE") : nullptr;
    if (!found) return 0;
    long line = 1;
    for (const wchar_t* at = text; at < found; ++at)
        if (*at == L'\n') ++line;
    return line;
}

CString DescribeXmlLoadFailure(IXMLDOMDocument* document, const wchar_t* source, bool fromFile)
{
    // The fault in a user's words, on its own line, where a look at the text finds it.
    // Bytes that are not their encoding's are the parser's to tell.
    std::wstring text;
    bool exact = true;
    long notUtf8Line = 0;
    XmlFault fault;
    if (ReadSourceText(source, fromFile, text, exact, notUtf8Line) && exact && FindXmlFault(text, fault)) {
        if (fault.line > 0) fault.words.AppendFormat(L" (line %ld)", fault.line);
        return fault.words;
    }
    const CString described = ParserFailure(document, source, fromFile);
    // The parser names the line of its last good read: bytes that are no UTF-8
    // are told on their own line, found in the bytes.
    const CString notUtf8 = InOurWords(kNotUtf8Reason);
    if (notUtf8Line > 0 && described.Left(notUtf8.GetLength()) == notUtf8) return WithLine(notUtf8, notUtf8Line);
    return described;
}

CString RootElementName(IXMLDOMDocument* document)
{
    ComPtr<IXMLDOMElement> root;
    BStr name;
    if (!document || FAILED(document->get_documentElement(root.Put())) || !root || FAILED(root->get_nodeName(name.Put())))
        return CString();
    return name.ToString();
}
