#include "model/SourceGrantXml.h"

#include "core/XMLSerializeContext.h"

namespace {

thread_local int g_callerScopesBelowGrantLevel = 0;

} // namespace

void LeaveOutDllGrants(CXMLSerializeContext& context, int64_t callerLevel)
{
    if (callerLevel < kDllGrantLevel) context.GetOptions()[kNoDllGrantOption] = L"1";
}

CCallerSourceXml::CCallerSourceXml(int64_t callerLevel) : m_counted(callerLevel < kDllGrantLevel)
{
    if (m_counted) ++g_callerScopesBelowGrantLevel;
}

CCallerSourceXml::~CCallerSourceXml()
{
    if (m_counted) --g_callerScopesBelowGrantLevel;
}

bool CCallerSourceXml::LeavesOutGrants() { return g_callerScopesBelowGrantLevel > 0; }
