#include "model/SourceGrantXml.h"

#include <cwchar>
#include <cwctype>
#include <iterator>

#include "core/XMLSerializeContext.h"

namespace {

thread_local int64_t g_sourceXmlCallerLevel = kDllGrantLevel;  // the program's own

constexpr wchar_t kGrantName[] = L"dllgrant";
constexpr int kGrantNameLength = int(std::size(kGrantName)) - 1;

int SkipSpaces(const CString& text, int index)
{
    while (index < text.GetLength() && std::iswspace(text[index])) ++index;
    return index;
}

// The end of the attribute "DllGrant" whose name starts at 'at' (one past its
// closing quote); -1 when no such attribute starts there.
int GrantAttributeEnd(const CString& text, int at)
{
    if (at == 0 || !std::iswspace(text[at - 1])) return -1;
    if (_wcsnicmp(text.GetString() + at, kGrantName, kGrantNameLength) != 0) return -1;
    int index = SkipSpaces(text, at + kGrantNameLength);
    if (index >= text.GetLength() || text[index] != L'=') return -1;
    index = SkipSpaces(text, index + 1);
    if (index >= text.GetLength() || (text[index] != L'"' && text[index] != L'\'')) return -1;
    const int close = text.Find(text[index], index + 1);
    return close < 0 ? text.GetLength() : close + 1;
}

} // namespace

void LeaveOutDllGrants(CXMLSerializeContext& context, int64_t callerLevel)
{
    if (callerLevel < kDllGrantLevel) context.GetOptions()[kNoDllGrantOption] = L"1";
}

CCallerSourceXml::CCallerSourceXml(int64_t callerLevel) : m_outerLevel(g_sourceXmlCallerLevel) { g_sourceXmlCallerLevel = callerLevel; }

CCallerSourceXml::~CCallerSourceXml() { g_sourceXmlCallerLevel = m_outerLevel; }

bool CCallerSourceXml::LeavesOutGrants() { return g_sourceXmlCallerLevel < kDllGrantLevel; }

CString WithoutDllGrants(const wchar_t* text)
{
    CString result(text ? text : L"");
    for (int at = 0; at < result.GetLength(); ++at) {
        const int end = GrantAttributeEnd(result, at);
        if (end < 0) continue;
        int start = at;
        while (start > 0 && std::iswspace(result[start - 1])) --start;
        result.Delete(start, end - start);
        at = start - 1;
    }
    return result;
}

int64_t CCallerSourceXml::CallerLevel() { return g_sourceXmlCallerLevel; }
