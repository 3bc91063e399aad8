#include "scenes/ScenePreset.h"

#include "core/XMLSerializeContext.h"
#include "model/RecordCollections.h"
#include "model/ReferenceCountedRecord.h"

bool CScenePreset::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"name", m_name, L"");
    context.ExchangeField(L"id", m_id, GUID_NULL);
    context.ExchangeField(L"trtime", m_transitionTime, 0);
    return true;
}

HRESULT CScenePreset::CreateInstance(ComPtr<CScenePreset>& place)
{
    return CreateRecordInstance(place, [](CScenePreset& preset) { return CoCreateGuid(&preset.m_id); });
}

bool ExchangeScenePresetList(CScenePresetList& presets, CXMLSerializeContext& context, const wchar_t* name)
{
    return ExchangeSharedRecordList(
        presets, context, name, [](ComPtr<CScenePreset>& preset) { return CScenePreset::CreateInstance(preset); },
        [](CXMLSerializeContext& child, CScenePreset& preset) { return child.ExchangeComObject(&preset); });
}
