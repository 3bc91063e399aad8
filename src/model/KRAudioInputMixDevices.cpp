#include "model/KRAudioInputMixDevices.h"

#include "core/XMLSerializeContext.h"
#include "model/RecordCollections.h"

bool CKRAudioInputMixDev::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"id", m_id, L"default");
    context.ExchangeField(L"level", m_level, 1.0);
    context.ExchangeField(L"enable", m_enable, 1);
    context.ExchangeField(L"hwlevel", m_hwLevel, -1.0f);
    context.ExchangeField(L"hwenable", m_hwEnable, uint8_t(255));
    context.ExchangeField(L"delay", m_delay, 0);
    context.ExchangeField(L"mix", m_mix, 0);
    return true;
}

bool CKRAudioInputMixDevices::Serialize(CXMLSerializeContext& context)
{
    return ExchangeAudioInputMixDevList(m_devices, context, L"dev");
}

bool ExchangeAudioInputMixDevList(std::vector<CKRAudioInputMixDev>& devices, CXMLSerializeContext& context,
                                  const wchar_t* name)
{
    return ExchangeRecordVector(devices, context, name);
}
