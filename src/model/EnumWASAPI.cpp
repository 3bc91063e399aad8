#include "model/EnumWASAPI.h"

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
    if (!context.IsLoading()) {
        SanitizeNames();
        // The id is an attribute's text too, where control characters cannot stand.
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
    context.ExchangeField(L"DefaultConsole", m_defaultConsole, 0);
    context.ExchangeField(L"DefaultMultimedia", m_defaultMultimedia, 0);
    context.ExchangeField(L"DefaultCommunication", m_defaultCommunication, 0);
    context.ExchangeField(L"InstanceId", m_instanceId, L"");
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
