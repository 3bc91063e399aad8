#include "sources/PageCaller.h"

#include <algorithm>

#include "core/PageOrigin.h"
#include "model/SourceGrantXml.h"
#include "sources/VideoItemCefBrowserCB.h"
#include "sources/VideoSource.h"

namespace {

thread_local const CPageCallerScope* g_pageCaller = nullptr;

} // namespace

PageRights RightsOfPage(CVideoSource& source)
{
    if (source.MayCallDlls()) return PageRights::kGranted;
    return source.m_pageCallback && source.m_pageCallback->ShowsOwnPage() ? PageRights::kOwnPage : PageRights::kNone;
}

PageRights StoredRightsOfPage(const CVideoSource& source)
{
    if (source.m_dllGranted) return PageRights::kGranted;
    const bool own = source.m_type == kSourceWebPage && source.ContentStoredAtFullAccess() &&
                     PageOriginOf(source.GetGrantIdentity()) == kLocalPageOrigin;
    return own ? PageRights::kOwnPage : PageRights::kNone;
}

CString PageCallerIdentity(const CString& origin, bool localTrusted)
{
    // "data:", "javascript:" and the like name no site: every page of the
    // scheme would share the text.
    const bool schemeOnly = origin.Find(L"//") < 0 && origin != kLocalPageOrigin;
    if (origin.IsEmpty() || schemeOnly || (origin == kLocalPageOrigin && !localTrusted)) return kNoOriginIdentity;
    return origin;
}

CPageCallerScope::CPageCallerScope(const CVideoSource* own, PageRights rights, const CString& identity, UINT level)
    : m_outer(g_pageCaller), m_own(own), m_rights(rights), m_identity(identity), m_level(level)
{
    g_pageCaller = this;
}

CPageCallerScope::~CPageCallerScope() { g_pageCaller = m_outer; }

bool CPageCallerScope::MaySetScriptOf(const CVideoSource& target, int level)
{
    if (level >= kDllGrantLevel) return true;
    const CPageCallerScope* caller = g_pageCaller;
    return caller && (caller->m_rights == PageRights::kGranted || caller->m_own == &target);
}

bool CPageCallerScope::MayCallInto(CVideoSource& target)
{
    const CPageCallerScope* caller = g_pageCaller;
    return !caller || caller->m_own == &target || RightsOfPage(target) <= caller->m_rights;
}

bool CPageCallerScope::MayReconfigure(const CVideoSource& target)
{
    const CPageCallerScope* caller = g_pageCaller;
    // The page itself only while it holds the rights its stored content earns:
    // a site an own or granted page led the browser to is not that page.
    if (caller && caller->m_own == &target && caller->m_rights >= StoredRightsOfPage(target)) return true;
    // Another page of the program's own origin, or a dialog below full access,
    // does not choose the configuration of one: that takes the grant.
    return StoredRightsOfPage(target) == PageRights::kNone || (caller && caller->m_rights == PageRights::kGranted);
}

void CPageCallerScope::LimitToCaller(UINT& level, CString& identity)
{
    const CPageCallerScope* caller = g_pageCaller;
    if (!caller || caller->m_level >= kDllGrantLevel) return;
    level = std::min(level, caller->m_level);
    identity = caller->m_identity;
}
