// Who an HTML dialog's page acts as. The program's own pages act as the dialog
// was made to (255 without an identity); once the page leads to another origin,
// by a link, a redirect or a script, it acts at kForeignAccess under that
// origin until a page of the dialog's own origin loads again. A dialog made for
// a caller of its own (a site, content a lower caller stored) that is led to
// the program's address is not the user's own page there: it acts as nobody in
// particular. A dialog opened for a caller (a page below full access, or the
// program itself) acts as that caller only on the program's own pages and the
// caller's origin: a site it is given is that site from its first page on. A page of a scheme alone names no
// site: it is nobody in particular. Windows the page opens act as it does, and
// no level exceeds the cap the dialog's creator set.
#include <algorithm>

#include "core/PageOrigin.h"
#include "html/ControlHtmlDlg.h"
#include "sources/PageCaller.h"

CString CControlHtmlDlg::OriginOf(const CString& address) { return PageOriginOf(address); }

CHtmlAccess CControlHtmlDlg::GetAccess()
{
    ScopedLock lock(m_accessLock);
    CHtmlAccess access;
    if (!m_foreignOrigin.IsEmpty()) {
        // The program's address in a dialog of another is nobody in particular,
        // as is a page of a scheme alone ("data:"), which names no site.
        const bool localTrusted = m_identity.IsEmpty() || m_identity == kLocalOrigin;
        access.identity = PageCallerIdentity(m_foreignOrigin, localTrusted);
        access.level = kForeignAccess;
    } else {
        access.identity = m_identity;
        access.level = m_identity.IsEmpty() ? kFullAccess : m_accessLevel;
    }
    access.level = std::min(access.level, m_levelCap);
    access.origin = m_foreignOrigin.IsEmpty() ? m_ownOrigin : m_foreignOrigin;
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

void CControlHtmlDlg::ActForCaller(const wchar_t* identity, UINT level)
{
    SetIdentity(identity, level);
    ScopedLock lock(m_accessLock);
    m_forCaller = 1;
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
    m_foreignOrigin = origin == m_ownOrigin ? CString() : origin;
}

void CControlHtmlDlg::TakeFirstPageOrigin(const CString& origin)
{
    if (origin.IsEmpty()) return;
    ScopedLock lock(m_accessLock);
    // A caller's identity is handed on to the program's own pages and to its own
    // origin only: a site it opens is that site, not the caller.
    const bool callersOwn = m_forCaller && (origin == kLocalOrigin || origin == m_identity);
    if (!m_originFromOpener && (!m_forCaller || callersOwn)) m_ownOrigin = origin;
    m_foreignOrigin = origin == m_ownOrigin ? CString() : origin;
}
