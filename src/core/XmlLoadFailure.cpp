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
constexpr ParserWordsRow kParserWords[] = {
    {L"Document labelled UTF-16 but has UTF-8 content", L"it says it is UTF-16 text but holds UTF-8 text"},
    {L"Input is not proper UTF-8", L"it holds bytes that are not UTF-8 text: save it as UTF-8"},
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
    // Lives on the caller's stack for the one parse.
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
    ComPtr<ISAXXMLReader> reader;
    if (FAILED(reader.CreateInstance(kClsidSaxReader30, nullptr, CLSCTX_INPROC_SERVER))) return false;
    reader->putFeature(L"prohibit-dtd", VARIANT_TRUE);
    reader->putFeature(L"external-general-entities", VARIANT_FALSE);
    reader->putFeature(L"external-parameter-entities", VARIANT_FALSE);
    FirstFatalError errors;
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

// A file's text: UTF-16 (little-endian, with its mark or an ASCII first
// character) or UTF-8; false when it cannot be read. Bytes that are neither
// (a file in a one-byte encoding) are taken one byte a character, 'exact' false:
// enough to count its lines and find its markup, which is ASCII in those encodings.
bool ReadFileText(const wchar_t* path, std::wstring& text, bool& exact)
{
    exact = true;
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
        text.assign(bytes.begin(), bytes.end());
        for (wchar_t& c : text) c = wchar_t(uint8_t(c));
        return true;
    }
    text.assign(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), text.data(), length);
    return true;
}

// The text of a source as DescribeXmlLoadFailure takes it ('exact' as ReadFileText).
bool ReadSourceText(const wchar_t* source, bool fromFile, std::wstring& text, bool& exact)
{
    exact = true;
    if (!source) return false;
    if (fromFile) return ReadFileText(source, text, exact);
    text = source;
    return true;
}

} // namespace

long DtdLine(const wchar_t* source, bool fromFile)
{
    if (!fromFile) return DtdLine(source);
    std::wstring text;
    bool exact = true;
    return ReadSourceText(source, fromFile, text, exact) ? DtdLine(text.c_str()) : 0;
}

long RootElementLine(const wchar_t* source, bool fromFile)
{
    std::wstring text;
    bool exact = true;
    return ReadSourceText(source, fromFile, text, exact) ? RootElementLine(std::wstring_view(text)) : 0;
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
    XmlFault fault;
    if (ReadSourceText(source, fromFile, text, exact) && exact && FindXmlFault(text, fault)) {
        if (fault.line > 0) fault.words.AppendFormat(L" (line %ld)", fault.line);
        return fault.words;
    }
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

CString RootElementName(IXMLDOMDocument* document)
{
    ComPtr<IXMLDOMElement> root;
    BStr name;
    if (!document || FAILED(document->get_documentElement(root.Put())) || !root || FAILED(root->get_nodeName(name.Put())))
        return CString();
    return name.ToString();
}
