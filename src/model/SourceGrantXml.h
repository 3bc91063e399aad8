// A source's "DllGrant" lets the page it shows call the plug-ins. It is a
// credential: callers below the grant level neither read one out of the XML
// they are served nor bring one in with the XML they apply.
#pragma once

#include <cstdint>

class CXMLSerializeContext;

inline constexpr int64_t kDllGrantLevel = 255;

// A serialisation option: the pass writes no "DllGrant".
inline constexpr wchar_t kNoDllGrantOption[] = L"nodllgrant";
// Sets that option on a document served to a caller below the grant level.
void LeaveOutDllGrants(CXMLSerializeContext& context, int64_t callerLevel);

// While one lives on a thread for a caller below the grant level, source
// records loaded on that thread keep the grant they have (a new record none)
// instead of taking the document's. Scopes nest.
class CCallerSourceXml {
public:
    explicit CCallerSourceXml(int64_t callerLevel);
    ~CCallerSourceXml();
    CCallerSourceXml(const CCallerSourceXml&) = delete;
    CCallerSourceXml& operator=(const CCallerSourceXml&) = delete;

    // True inside a scope of a caller below the grant level.
    static bool LeavesOutGrants();

private:
    bool m_counted;
};
