#include "model/CorvixMavrenSyncXML.h"

#include "core/XMLSerializeContext.h"
#include "model/RecordCollections.h"

bool CCorvixMavrenSyncXML_sync::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"id", m_id, L"");
    context.ExchangeField(L"owner", m_owner, L"");
    return true;
}

bool CCorvixMavrenSyncXML::Serialize(CXMLSerializeContext& context)
{
    return ExchangeSyncList(m_groups, context, L"sync");
}

bool ExchangeSyncList(std::vector<CCorvixMavrenSyncXML_sync>& groups, CXMLSerializeContext& context, const wchar_t* name)
{
    return ExchangeRecordVector(groups, context, name);
}
