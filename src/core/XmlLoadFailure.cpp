#include "core/XmlLoadFailure.h"

#include <cwchar>
#include <cwctype>
#include <iterator>
#include <string>

#include "core/FileStream.h"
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

// The line of the first "<!DOCTYPE" in a file's bytes, one byte or two (UTF-16
// little-endian) a character; 0 when there is none or the file cannot be read.
long DtdLineOfFile(const wchar_t* path)
{
    ComPtr<CFileStream> stream;
    if (FAILED(CFileStream::OpenForReading(path, stream))) return 0;
    std::string bytes;
    char chunk[65536];
    ULONG read = 0;
    while (SUCCEEDED(stream->Read(chunk, sizeof(chunk), &read)) && read > 0) bytes.append(chunk, read);
    const std::string narrow = "<!DOCTYPE";
    std::string widened;
    for (char c : narrow) widened += std::string{c, '\0'};
    const std::string& wide = widened;
    for (const std::string* pattern : {&narrow, &wide}) {
        const size_t at = bytes.find(*pattern);
        if (at == std::string::npos) continue;
        const size_t step = pattern == &narrow ? 1 : 2;
        long line = 1;
        for (size_t i = 0; i < at; i += step)
            if (bytes[i] == '\n') ++line;
        return line;
    }
    return 0;
}

} // namespace

long DtdLine(const wchar_t* source, bool fromFile)
{
    if (fromFile) return source ? DtdLineOfFile(source) : 0;
    return DtdLine(source);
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
