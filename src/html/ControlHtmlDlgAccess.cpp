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
// no level exceeds the cap the dialog's creator set. What a page starts (a
// queued call, a child, a window, a movie) acts as the page that started it,
// never above the page shown whenever it asks, and reports only to its own page.
#include <algorithm>

#include "core/PageOrigin.h"
#include "html/ControlHtmlDlg.h"
#include "html/ControlHtmlDlgExternal.h"
#include "sources/PageCaller.h"

CString CControlHtmlDlg::OriginOf(const CString& address) { return PageOriginOf(address); }

namespace {

thread_local const CHtmlActingScope* t_acting = nullptr;

// The lower of who started the work and the page shown now: the starter's
// identity and origin, the lower level and rights, the starter's page.
CHtmlStarter Lower(const CHtmlStarter& then, const CHtmlStarter& now)
{
    CHtmlStarter lower = then;
    lower.access.level = std::min(then.access.level, now.access.level);
    lower.rights = std::min(then.rights, now.rights);
    return lower;
}

} // namespace

CHtmlActingScope::CHtmlActingScope(CControlHtmlDlg& dialog, const CHtmlStarter& starter) : m_outer(t_acting)
{
    if (!starter.stamped) return;
    // Counted before the page is asked: a load start between the two is seen as a move.
    m_pageThen = dialog.m_pageCount.load();
    CHtmlStarter now;
    {
        const Suspension asShown;
        now = dialog.Starter();
    }
    m_acting = Lower(starter, now);
    m_dialog = &dialog;
    t_acting = this;
}

CHtmlActingScope::~CHtmlActingScope()
{
    if (m_dialog) t_acting = m_outer;
}

std::optional<CHtmlStarter> CHtmlActingScope::Of(CControlHtmlDlg& dialog)
{
    const CHtmlActingScope* scope = t_acting;
    while (scope && scope->m_dialog != &dialog) scope = scope->m_outer;
    if (!scope) return std::nullopt;
    // Work that waited (a menu, a picker, a box) while the dialog was led to
    // another page acts no higher than the page shown now.
    if (dialog.m_pageCount.load() == scope->m_pageThen) return scope->m_acting;
    CHtmlStarter now;
    {
        const Suspension asShown;
        now = dialog.Starter();
    }
    return Lower(scope->m_acting, now);
}

CHtmlActingScope::Suspension::Suspension() : m_saved(t_acting) { t_acting = nullptr; }
CHtmlActingScope::Suspension::~Suspension() { t_acting = m_saved; }

CHtmlAccess CControlHtmlDlg::GetAccess()
{
    if (const std::optional<CHtmlStarter> acting = CHtmlActingScope::Of(*this)) return acting->access;
    return PageAccess();
}

CHtmlStarter CControlHtmlDlg::Starter()
{
    if (const std::optional<CHtmlStarter> acting = CHtmlActingScope::Of(*this)) return *acting;
    CHtmlStarter starter;
    starter.page = m_pageCount.load();
    starter.access = PageAccess();
    starter.rights = CHtmlExternalKinds::CallerRights(*this);
    starter.stamped = true;
    return starter;
}

bool CControlHtmlDlg::ShowsPageOf(const CHtmlStarter& starter) const
{
    return !starter.stamped || starter.page == m_pageCount.load();
}

void CControlHtmlDlg::AnswerStarter(const CHtmlUIEvent& event, const CString& statement)
{
    if (ShowsPageOf(event.m_starter)) ExecuteScriptInFrame(statement, event.m_frameName);
}

CHtmlAccess CControlHtmlDlg::PageAccess()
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
    const std::optional<CHtmlStarter> acting = CHtmlActingScope::Of(*this);
    const CHtmlAccess access = acting ? acting->access : PageAccess();
    CString origin = access.origin;
    UINT level = access.level, cap = access.level;
    // Work a page started opens the child as that page, no higher than the page shown.
    if (!acting) {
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
