#include "model/RecordCollections.h"

bool CXMLSerializeMapStringHelper::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"__map_id", m_key, L"");
    return true;
}

bool ExchangeStringMap(CStringMap& map, CXMLSerializeContext& context, const wchar_t* name)
{
    auto exchange = [](CXMLSerializeContext& child, CString& value) { return child.ExchangeString(value); };
    return context.IsLoading() ? collection_detail::LoadMap(map, context, name, exchange)
                               : collection_detail::SaveMap(map, context, name, exchange);
}
