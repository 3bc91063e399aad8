#include "sources/PageCaller.h"

#include "model/SourceGrantXml.h"

namespace {

thread_local const CPageCallerScope* g_pageCaller = nullptr;

} // namespace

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
