#include "scenes/VideoPlacementXML.h"

#include "core/XMLSerializeContext.h"
#include "model/RecordCollections.h"

bool CVideoPlacementXML::Serialize(CXMLSerializeContext& context)
{
    const bool loading = context.IsLoading();
    context.ExchangeField(L"cur", m_currentScene, 0);
    bool result = ExchangeSceneList(m_scenes, context, L"placement");

    CXMLSerializeContext global = context.Child(L"global");
    if (!global.GetNode() || !m_global.Serialize(global)) m_global = CVideoPlaceGlobal();

    result = ExchangeScriptPropertyMap(m_scriptProperties, context, L"scriptproperty") && result;

    if (loading)
        for (const ComPtr<CVideoPlaceConfig>& scene : m_scenes) scene->BindOwner(m_owner);
    return result;
}

HRESULT CVideoPlacementXML::EnsureSceneCount(size_t count)
{
    while (m_scenes.size() < count) {
        ComPtr<CVideoPlaceConfig> scene;
        const HRESULT hr = CVideoPlaceConfig::CreateInstance(scene);
        if (FAILED(hr)) return hr;
        scene->m_name.Format(L"Scene %d", int(m_scenes.size() + 1));
        scene->BindOwner(m_owner);
        m_scenes.push_back(std::move(scene));
    }
    return S_OK;
}

bool ExchangeSceneList(CVideoPlaceConfigList& scenes, CXMLSerializeContext& context, const wchar_t* name)
{
    return ExchangeSharedRecordList(
        scenes, context, name, [](ComPtr<CVideoPlaceConfig>& scene) { return CVideoPlaceConfig::CreateInstance(scene); },
        [](CXMLSerializeContext& child, CVideoPlaceConfig& scene) { return child.ExchangeComObject(&scene); });
}
