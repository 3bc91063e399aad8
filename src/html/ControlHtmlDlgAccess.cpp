// Who an HTML dialog's page acts as. The program's own pages act as the dialog
// was made to (255 without an identity); once the page leads to another origin,
// by a link, a redirect or a script, it acts at kForeignAccess under that
// origin until a page of the dialog's own origin loads again. Windows the page
// opens act as it does, and no level exceeds the cap the dialog's creator set.
#include <algorithm>

#include "core/StringHelpers.h"
#include "html/ControlHtmlDlg.h"

namespace {

CString Lower(CString text)
{
    text.MakeLower();
    return text;
}

const wchar_t* DefaultPort(const CString& scheme)
{
    if (scheme == L"http" || scheme == L"ws") return L"80";
    if (scheme == L"https" || scheme == L"wss") return L"443";
    if (scheme == L"ftp") return L"21";
    return nullptr;
}

// "scheme://host[:port]" of an address that has "://" after its scheme.
CString NetworkOrigin(const CString& scheme, const CString& rest)
{
    int end = 0;
    while (end < rest.GetLength() && rest[end] != L'/' && rest[end] != L'?' && rest[end] != L'#' &&
           rest[end] != L'\\')
        ++end;
    CString authority = rest.Left(end);
    authority = authority.Mid(authority.ReverseFind(L'@') + 1);
    CString host = authority, port;
    const int colon = authority.ReverseFind(L':');
    if (colon >= 0 && authority.Find(L']', colon) < 0) {
        host = authority.Left(colon);
        port = authority.Mid(colon + 1);
    }
    host = Lower(host);
    const wchar_t* standard = DefaultPort(scheme);
    if (port.IsEmpty() || (standard && port == standard)) return scheme + L"://" + host;
    return scheme + L"://" + host + L":" + port;
}

} // namespace

CString CControlHtmlDlg::OriginOf(const CString& address)
{
    if (Lower(address) == L"about:blank") return CString();
    // Drive and network paths.
    if ((address.GetLength() >= 2 && address[1] == L':') || StringStartsWith(address, L"\\\\"))
        return kLocalOrigin;
    const int colon = address.Find(L':');
    if (colon <= 0) return kLocalOrigin;  // a path of the program's own folder
    const CString scheme = Lower(address.Left(colon));
    if (scheme == L"file" || scheme == L"html") return kLocalOrigin;
    if (address.Mid(colon, 3) != L"://") return scheme + L":";  // data:, javascript: and the like
    const CString origin = NetworkOrigin(scheme, address.Mid(colon + 3));
    static const CString local = NetworkOrigin(L"http", CString(kLocalBaseAddress).Mid(7));
    return origin == local ? CString(kLocalOrigin) : origin;
}

CHtmlAccess CControlHtmlDlg::GetAccess()
{
    ScopedLock lock(m_accessLock);
    CHtmlAccess access;
    if (!m_foreignOrigin.IsEmpty()) {
        access.identity = m_foreignOrigin;
        access.level = kForeignAccess;
    } else {
        access.identity = m_identity;
        access.level = m_identity.IsEmpty() ? kFullAccess : m_accessLevel;
    }
    access.level = std::min(access.level, m_levelCap);
    return access;
}

void CControlHtmlDlg::CopyAccessTo(CControlHtmlDlg& child)
{
    const CHtmlAccess access = GetAccess();
    CString origin;
    UINT level = 0, cap = 0;
    {
        ScopedLock lock(m_accessLock);
        const bool foreign = !m_foreignOrigin.IsEmpty();
        origin = foreign ? m_foreignOrigin : m_ownOrigin;
        level = foreign ? access.level : m_accessLevel;
        cap = foreign ? access.level : m_levelCap;
    }
    ScopedLock lock(child.m_accessLock);
    child.m_identity = access.identity;
    child.m_accessLevel = level;
    child.m_levelCap = cap;
    child.m_ownOrigin = origin;
    child.m_originFromOpener = 1;
    child.m_foreignOrigin.Empty();
}

void CControlHtmlDlg::SetIdentity(const wchar_t* identity, UINT level)
{
    ScopedLock lock(m_accessLock);
    m_identity = identity ? identity : L"";
    m_accessLevel = level;
}

void CControlHtmlDlg::SetLevelCap(UINT cap)
{
    ScopedLock lock(m_accessLock);
    m_levelCap = std::min(cap, kFullAccess);
}

void CControlHtmlDlg::MarkPageOrigin(const CString& url)
{
    const CString origin = OriginOf(url);
    if (origin.IsEmpty()) return;
    ScopedLock lock(m_accessLock);
    if (origin == m_ownOrigin) m_foreignOrigin.Empty();
    else m_foreignOrigin = origin;
}
