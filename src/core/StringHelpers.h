// Small text helpers shared by every subsystem.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "platform/String.h"

// Prefix and suffix tests: a null prefix never matches, an empty one always does.
bool StringStartsWith(const CString& text, const wchar_t* prefix);
bool EndsWith(const CString& text, const wchar_t* suffix);
// As StringStartsWith, folding only A-Z and a-z as the C locale does.
bool StartsWithNoCase(const CString& text, const wchar_t* prefix);

// How a text is quoted inside a script statement; each quoting escapes its own
// set of characters (backslash, the quotes, CR, LF) as backslash escapes.
enum class ScriptQuoting {
    kSingle,         // '...': \ ' CR LF
    kDoubleEscaped,  // "..." around free text: \ " CR LF
    kDoubleFull,     // "..." of page events: \ ' " CR LF
};
// Null gives empty text; a text of 2^30 characters or more gives E_INVALIDARG.
HRESULT EscapeScriptString(CString& out, const wchar_t* text, ScriptQuoting quoting);
// For a single-quoted script string: \ ' CR LF become \\ \' \r \n.
inline HRESULT EscapeJsString(CString& out, const wchar_t* text)
{
    return EscapeScriptString(out, text, ScriptQuoting::kSingle);
}
// Text for an XML element's content: & < > as entities.
CString EscapeXmlText(const wchar_t* text);
// One log line of outside text: line breaks and tabs as \r \n \t, other control
// characters as \xNN, so the text cannot start a line of its own.
CString EscapeControlChars(const wchar_t* text);
// Percent-escapes the characters not allowed in an address, and "%" itself;
// characters beyond ASCII are escaped as their UTF-8 bytes.
bool UrlEscapeString(const CString& text, CString& out);

// Cuts at the first 'separator': left gets the text before it, right the text after.
void SplitAtChar(CString& left, CString& right, const wchar_t* text, wchar_t separator);
// Appends every piece between separators, empty pieces included; null appends nothing.
void SplitToList(std::list<CString>& pieces, const wchar_t* text, wchar_t separator);
void SplitToVector(std::vector<CString>& pieces, const wchar_t* text, wchar_t separator);
// "key<separator>value" texts into a map; later keys replace earlier ones.
void SplitPairsToMap(std::map<CString, CString>& map, const std::list<CString>& texts, wchar_t separator);

// The GUID in braces with upper-case digits; empty when it cannot be formatted.
void FormatGuid(CString& out, const GUID& guid);

// The C library's conversions; null gives 0.
long ParseLong(const wchar_t* text, int base = 10);
unsigned long ParseULong(const wchar_t* text, int base = 10);
long long ParseInt64(const wchar_t* text, int base = 10);
unsigned long long ParseUInt64(const wchar_t* text, int base = 10);

// S_OK for a nonzero flag, else the last Win32 error (S_OK when there is none).
HRESULT BoolToHResult(BOOL flag);

// The next value of the process-wide object counter: 1, 2, 3 ... 64 bits wide,
// so ids made from it never repeat.
uint64_t NextObjectId();
// An engine object's name: 'format' ("%s" then "%I64u") with the GUID in braces
// and the next object number; without a GUID (none could be made) its part is
// empty, as in "obj--7".
CString FormatObjectId(const wchar_t* format, const GUID* guid);
// The same with a new GUID.
CString NewObjectId(const wchar_t* format);

// UTF-16 to UTF-8 and back, for hashes, files and sockets.
std::string ToUtf8(const wchar_t* text, int length = -1);
// The NUL-terminated text as UTF-8; S_OK (0), or the conversion's error with 'out' empty.
HRESULT WideToUtf8(const wchar_t* text, std::string& out);
CString FromUtf8(const char* text, int length = -1);

// Environment references (%NAME%) in 'text' expanded into 'expanded'; false,
// with 'expanded' untouched, when the expansion fails.
bool ExpandEnvironmentText(const wchar_t* text, CString& expanded);
