// A source's "DllGrant" lets the page it shows call the plug-ins. It is a
// credential: callers below the grant level neither read one out of the XML
// they are served nor bring one in with the XML they apply.
#pragma once

#include <cstdint>

#include "platform/String.h"

class CXMLSerializeContext;

inline constexpr int64_t kDllGrantLevel = 255;

// A serialisation option: the pass writes no "DllGrant".
inline constexpr wchar_t kNoDllGrantOption[] = L"nodllgrant";
// Sets that option on a document served to a caller below the grant level.
void LeaveOutDllGrants(CXMLSerializeContext& context, int64_t callerLevel);
// 'text' with every "DllGrant" attribute taken out, for XML the program wrote
// at full access (a copy on the clipboard) and hands to a caller below it. The
// text need not be one document: copies are joined to each other and to text.
CString WithoutDllGrants(const wchar_t* text);

// The caller whose XML is applied on this thread, for as long as one lives:
// below the grant level, source records loaded on the thread keep the grant
// they have (a new record none) instead of taking the document's. The
// innermost scope counts, so a full-access call that runs nested inside
// another caller's keeps its rights; without a scope the program loads its own.
class CCallerSourceXml {
public:
    explicit CCallerSourceXml(int64_t callerLevel);
    ~CCallerSourceXml();
    CCallerSourceXml(const CCallerSourceXml&) = delete;
    CCallerSourceXml& operator=(const CCallerSourceXml&) = delete;

    // True inside a scope of a caller below the grant level.
    static bool LeavesOutGrants();
    // The innermost caller's level; the grant level without a scope.
    static int64_t CallerLevel();

private:
    int64_t m_outerLevel;
};
