#include "model/VideoItemEffectsPlace.h"

#include "model/RecordCollections.h"

bool CVideoItemEffectPlaceResource::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"file", m_file, L"");
    return true;
}

bool CVideoItemEffectPlace::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"id", m_id, L"");
    context.ExchangeField(L"cfg", m_cfg, L"");
    return ExchangeEffectResourceList(m_resources, context, L"resource");
}

bool CVideoItemEffectsPlace::Serialize(CXMLSerializeContext& context)
{
    return ExchangeEffectPlaceList(m_effects, context, L"effect");
}

bool ExchangeEffectPlaceList(std::list<CVideoItemEffectPlace>& effects, CXMLSerializeContext& context, const wchar_t* name)
{
    return ExchangeRecordList(effects, context, name);
}

bool ExchangeEffectResourceList(std::list<CVideoItemEffectPlaceResource>& resources, CXMLSerializeContext& context,
                                const wchar_t* name)
{
    return ExchangeRecordList(resources, context, name);
}
