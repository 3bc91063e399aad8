#include "model/SourceGrantXml.h"

#include "core/XMLSerializeContext.h"

namespace {

thread_local int64_t g_sourceXmlCallerLevel = kDllGrantLevel;  // the program's own

} // namespace

void LeaveOutDllGrants(CXMLSerializeContext& context, int64_t callerLevel)
{
    if (callerLevel < kDllGrantLevel) context.GetOptions()[kNoDllGrantOption] = L"1";
}

CCallerSourceXml::CCallerSourceXml(int64_t callerLevel) : m_outerLevel(g_sourceXmlCallerLevel) { g_sourceXmlCallerLevel = callerLevel; }

CCallerSourceXml::~CCallerSourceXml() { g_sourceXmlCallerLevel = m_outerLevel; }

bool CCallerSourceXml::LeavesOutGrants() { return g_sourceXmlCallerLevel < kDllGrantLevel; }

int64_t CCallerSourceXml::CallerLevel() { return g_sourceXmlCallerLevel; }
