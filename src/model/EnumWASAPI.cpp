#include "model/EnumWASAPI.h"

#include <utility>

#include "core/XMLSerializeContext.h"
#include "model/RecordCollections.h"

namespace {

void BlankControlCharacters(CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] >= 1 && text[i] <= 31) text.SetAt(i, L' ');
}

} // namespace

void CEnumWASAPI_dev::SanitizeNames()
{
    BlankControlCharacters(m_name);
    BlankControlCharacters(m_adapter);
    BlankControlCharacters(m_adapterDev);
}

bool CEnumWASAPI_dev::Serialize(CXMLSerializeContext& context)
{
    const bool loading = context.IsLoading();
    if (!loading) {
        SanitizeNames();
        BlankControlCharacters(m_id);
    }
    context.ExchangeField(L"name", m_name, L"");
    context.ExchangeField(L"adapter", m_adapter, L"");
    context.ExchangeField(L"adapterdev", m_adapterDev, L"");
    context.ExchangeField(L"id", m_id, L"");
    context.ExchangeField(L"DataFlow", m_dataFlow, L"");
    context.ExchangeField(L"State", m_state, L"");
    context.ExchangeField(L"DSoundGuid", m_dsoundGuid, L"");
    context.ExchangeField(L"WaveId", m_waveId, L"");
    // A page tells the default devices by the attributes being there at all.
    for (const auto& [name, flag] : {std::pair{L"DefaultConsole", &m_defaultConsole},
                                     std::pair{L"DefaultMultimedia", &m_defaultMultimedia},
                                     std::pair{L"DefaultCommunication", &m_defaultCommunication}})
        if (loading || *flag != 0) context.ExchangeField(name, *flag, 0);
    if (loading || !m_instanceId.IsEmpty()) context.ExchangeField(L"InstanceId", m_instanceId, L"");
    return true;
}

bool CEnumWASAPI::Serialize(CXMLSerializeContext& context)
{
    return ExchangeWasapiDevList(m_devices, context, L"dev");
}

bool ExchangeWasapiDevList(std::vector<CEnumWASAPI_dev>& devices, CXMLSerializeContext& context, const wchar_t* name)
{
    return ExchangeRecordVector(devices, context, name);
}
