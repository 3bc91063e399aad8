#include "core/StringHelpers.h"

#include <windows.h>
#include <objbase.h>

#include <cwchar>

#include "platform/HResult.h"

namespace {

volatile LONG64 g_objectCounter = 0;

template <class Container> void SplitInto(Container& pieces, const wchar_t* text, wchar_t separator)
{
    if (!text) return;
    const wchar_t* start = text;
    for (const wchar_t* p = text;; ++p) {
        if (*p == separator || !*p) {
            pieces.emplace_back(start, int(p - start));
            if (!*p) return;
            start = p + 1;
        }
    }
}

bool IsUnsafeUrlChar(wchar_t c)
{
    if (c < 0x20 || c > 0x7E) return true;
    return wcschr(L";\\?@&=+$, <>#%\"{}|^[]`", c) != nullptr;
}

} // namespace

bool StringStartsWith(const CString& text, const wchar_t* prefix)
{
    if (!prefix) return false;
    const size_t length = wcslen(prefix);
    return length <= size_t(text.GetLength()) && wmemcmp(text.GetString(), prefix, length) == 0;
}

bool EndsWith(const CString& text, const wchar_t* suffix)
{
    if (!suffix) return false;
    const size_t length = wcslen(suffix);
    const size_t total = size_t(text.GetLength());
    return length <= total && wmemcmp(text.GetString() + total - length, suffix, length) == 0;
}

bool StartsWithNoCase(const CString& text, const wchar_t* prefix)
{
    if (!prefix) return false;
    const int length = int(wcslen(prefix));
    return length <= text.GetLength() && text.Left(length).CompareNoCase(prefix) == 0;
}

CString EscapeXmlText(const wchar_t* text)
{
    CString out;
    for (const wchar_t* at = text ? text : L""; *at; ++at) {
        if (*at == L'&') out += L"&amp;";
        else if (*at == L'<') out += L"&lt;";
        else if (*at == L'>') out += L"&gt;";
        else out += *at;
    }
    return out;
}

CString EscapeControlChars(const wchar_t* text)
{
    CString out;
    for (const wchar_t* at = text ? text : L""; *at; ++at) {
        const wchar_t c = *at;
        if (c == L'\r') out += L"\\r";
        else if (c == L'\n') out += L"\\n";
        else if (c == L'\t') out += L"\\t";
        else if (c < 0x20 || c == 0x7F) out.AppendFormat(L"\\x%02X", unsigned(c));
        else out += c;
    }
    return out;
}

HRESULT EscapeScriptString(CString& out, const wchar_t* text, ScriptQuoting quoting)
{
    // What each quoting escapes; the escape is the character's letter after a backslash.
    struct Escape {
        wchar_t character;
        const wchar_t* written;
        bool single, doubleEscaped, doubleFull;
    };
    static constexpr Escape kEscapes[] = {
        {L'\\', L"\\\\", true, true, true},
        {L'\'', L"\\'", true, false, true},
        {L'"', L"\\\"", false, true, true},
        {L'\r', L"\\r", true, true, true},
        {L'\n', L"\\n", true, true, true},
    };
    out.Empty();
    if (!text) return S_OK;
    const size_t length = wcslen(text);
    if (length >= (size_t(1) << 30)) return E_INVALIDARG;
    std::wstring& result = out.Str();
    result.reserve(length + length / 8);
    for (const wchar_t* p = text; *p; ++p) {
        const wchar_t* written = nullptr;
        for (const Escape& escape : kEscapes) {
            const bool applies = quoting == ScriptQuoting::kSingle          ? escape.single
                                 : quoting == ScriptQuoting::kDoubleEscaped ? escape.doubleEscaped
                                                                            : escape.doubleFull;
            if (escape.character == *p && applies) written = escape.written;
        }
        if (written)
            result += written;
        else
            result += *p;
    }
    return S_OK;
}

bool UrlEscapeString(const CString& text, CString& out)
{
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    const std::string utf8 = ToUtf8(text.GetString(), text.GetLength());
    if (utf8.empty() && !text.IsEmpty()) return false;
    std::wstring result;
    result.reserve(utf8.size() + utf8.size() / 4);
    for (const unsigned char byte : utf8) {
        if (IsUnsafeUrlChar(wchar_t(byte))) {
            result += L'%';
            result += kHex[byte >> 4];
            result += kHex[byte & 15];
        } else {
            result += wchar_t(byte);
        }
    }
    out = CString(std::move(result));
    return true;
}

void SplitAtChar(CString& left, CString& right, const wchar_t* text, wchar_t separator)
{
    left.Empty();
    right.Empty();
    if (!text) return;
    const wchar_t* at = wcschr(text, separator);
    if (!at || !separator) {
        left = text;
        return;
    }
    left = CString(text, int(at - text));
    right = at + 1;
}

void SplitToList(std::list<CString>& pieces, const wchar_t* text, wchar_t separator)
{
    SplitInto(pieces, text, separator);
}

void SplitToVector(std::vector<CString>& pieces, const wchar_t* text, wchar_t separator)
{
    SplitInto(pieces, text, separator);
}

void SplitPairsToMap(std::map<CString, CString>& map, const std::list<CString>& texts, wchar_t separator)
{
    for (const CString& text : texts) {
        CString key, value;
        SplitAtChar(key, value, text, separator);
        map[key] = value;
    }
}

void FormatGuid(CString& out, const GUID& guid)
{
    wchar_t buffer[39];
    if (StringFromGUID2(guid, buffer, 39) == 0) {
        out.Empty();
        return;
    }
    out = buffer;
}

long ParseLong(const wchar_t* text, int base) { return text ? wcstol(text, nullptr, base) : 0; }
unsigned long ParseULong(const wchar_t* text, int base) { return text ? wcstoul(text, nullptr, base) : 0; }
long long ParseInt64(const wchar_t* text, int base) { return text ? _wcstoi64(text, nullptr, base) : 0; }
unsigned long long ParseUInt64(const wchar_t* text, int base) { return text ? _wcstoui64(text, nullptr, base) : 0; }

HRESULT BoolToHResult(BOOL flag)
{
    if (flag) return S_OK;
    return HRESULT_FROM_WIN32(GetLastError());
}

uint64_t NextObjectId() { return uint64_t(InterlockedIncrement64(&g_objectCounter)); }

CString FormatObjectId(const wchar_t* format, const GUID* guid)
{
    CString guidText;
    if (guid) FormatGuid(guidText, *guid);
    return FormatString(format, guidText, NextObjectId());
}

CString NewObjectId(const wchar_t* format)
{
    GUID guid{};
    return FormatObjectId(format, SUCCEEDED(::CoCreateGuid(&guid)) ? &guid : nullptr);
}

namespace {

// 'length' is at least 1; a failed conversion leaves 'out' empty.
HRESULT ConvertToUtf8(const wchar_t* text, int length, std::string& out)
{
    out.clear();
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return HResultFromLastError();
    out.resize(size_t(needed));
    if (WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), needed, nullptr, nullptr) != needed) {
        out.clear();
        return HResultFromLastError();
    }
    return S_OK;
}

} // namespace

std::string ToUtf8(const wchar_t* text, int length)
{
    if (!text || length == 0) return {};
    if (length < 0) length = int(wcslen(text));
    std::string result;
    ConvertToUtf8(text, length, result);
    return result;
}

HRESULT WideToUtf8(const wchar_t* text, std::string& out)
{
    out.clear();
    if (!text) return E_POINTER;
    if (!*text) return S_OK;
    return ComBoundary([&] { return ConvertToUtf8(text, int(wcslen(text)), out); });
}

CString FromUtf8(const char* text, int length)
{
    if (!text || length == 0) return {};
    if (length < 0) length = int(strlen(text));
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
    CString result;
    if (needed > 0) MultiByteToWideChar(CP_UTF8, 0, text, length, result.GetBufferSetLength(needed), needed);
    return result;
}

bool ExpandEnvironmentText(const wchar_t* text, CString& expanded)
{
    const DWORD needed = ExpandEnvironmentStringsW(text, nullptr, 0);
    if (needed == 0) return false;
    std::wstring buffer(needed, L'\0');
    const DWORD written = ExpandEnvironmentStringsW(text, buffer.data(), needed);
    if (written == 0 || written > needed) return false;
    buffer.resize(wcsnlen(buffer.c_str(), written));
    expanded = CString(std::move(buffer));
    return true;
}
