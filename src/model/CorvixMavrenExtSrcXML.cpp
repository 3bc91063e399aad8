#include "model/CorvixMavrenExtSrcXML.h"

#include "core/XMLSerializeContext.h"
#include "model/RecordCollections.h"

bool CCorvixMavrenExtSrcXML_app::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"imagename", m_imageName, L"");
    return true;
}

bool CCorvixMavrenExtSrcXML_event::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"notloaded", m_notLoaded, L"");
    context.ExchangeField(L"noconn", m_noConn, L"");
    context.ExchangeField(L"nosignal", m_noSignal, L"");
    context.ExchangeField(L"nosignaltimeout", m_noSignalTimeout, 0u);
    return true;
}

bool CCorvixMavrenExtSrcXML::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"id", m_id, L"");
    context.ExchangeField(L"server", m_server, L".");
    context.ExchangeField(L"name", m_name, L"");
    const bool apps = ExchangeExtSrcAppList(m_apps, context, L"app");
    const bool events = ExchangeExtSrcEventList(m_events, context, L"event");
    return apps && events;
}

bool CCorvixMavrenExtSrcXML::GetPipeName(CString& pipe) const
{
    pipe.Empty();
    for (const CString* part : {&m_server, &m_id})
        if (part->FindOneOf(L"\\/") >= 0) return false;
    pipe.Format(L"\\\\%s\\pipe\\CorvixMavren_ext_%s", m_server, m_id);
    if (pipe.GetLength() <= kMaxPipeName) return true;
    pipe.Empty();
    return false;
}

uint32_t CCorvixMavrenExtSrcXML::GetNoSignalTimeout() const
{
    return m_events.empty() ? 0 : m_events.front().m_noSignalTimeout;
}

bool ExchangeExtSrcAppList(std::vector<CCorvixMavrenExtSrcXML_app>& apps, CXMLSerializeContext& context, const wchar_t* name)
{
    return ExchangeRecordVector(apps, context, name);
}

bool ExchangeExtSrcEventList(std::vector<CCorvixMavrenExtSrcXML_event>& events, CXMLSerializeContext& context,
                             const wchar_t* name)
{
    return ExchangeRecordVector(events, context, name);
}
