#include "sources/PageCaller.h"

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

CPageCallerScope::CPageCallerScope(const CVideoSource* own, bool granted)
    : m_outer(g_pageCaller), m_own(own), m_granted(granted)
{
    g_pageCaller = this;
}

CPageCallerScope::~CPageCallerScope() { g_pageCaller = m_outer; }

bool CPageCallerScope::MaySetScriptOf(const CVideoSource& target, int level)
{
    if (level >= kDllGrantLevel) return true;
    const CPageCallerScope* caller = g_pageCaller;
    return caller && (caller->m_granted || caller->m_own == &target);
}
