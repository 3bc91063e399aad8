#include "model/VideoPlaceGlobal.h"

#include "core/XMLSerializeContext.h"

bool CVideoPlaceGlobalCam::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"id", m_id, L"");
    context.ExchangeField(L"width", m_width, 0);
    context.ExchangeField(L"height", m_height, 0);
    context.ExchangeField(L"frametime", m_frameTime, 0);
    context.ExchangeField(L"videosubtype", m_videoSubtype, GUID_NULL);
    context.ExchangeField(L"videointerlaceflags", m_videoInterlaceFlags, 0u);
    context.ExchangeField(L"xbarroute1", m_xbarRoute1, L"");
    context.ExchangeField(L"xbarroute2", m_xbarRoute2, L"");
    context.ExchangeField(L"vpersist", m_vPersist, L"");
    context.ExchangeField(L"camctrl", m_camCtrl, L"");
    context.ExchangeField(L"vprocamp", m_vProcAmp, L"");
    context.ExchangeField(L"apersist", m_aPersist, L"");
    return true;
}

bool CVideoPlaceGlobal::Serialize(CXMLSerializeContext& context)
{
    const bool loading = context.IsLoading();
    if (!loading) {
        m_cameraList.clear();
        for (const auto& [id, camera] : m_cameras) m_cameraList.push_back(camera);
    }
    const bool result = ExchangeGlobalCamList(m_cameraList, context, L"camera");
    if (loading) {
        m_cameras.clear();
        for (const CVideoPlaceGlobalCam& camera : m_cameraList) m_cameras[camera.m_id] = camera;
    }
    return result;
}

bool CGlobalScriptProperties::Serialize(CXMLSerializeContext& context)
{
    return ExchangeStringMap(m_properties, context, L"presproperty");
}

bool ExchangeGlobalCamList(std::vector<CVideoPlaceGlobalCam>& cameras, CXMLSerializeContext& context, const wchar_t* name)
{
    return ExchangeRecordVector(cameras, context, name);
}

bool ExchangeScriptPropertyMap(CGlobalScriptPropertyMap& sets, CXMLSerializeContext& context, const wchar_t* name)
{
    return ExchangeRecordMap(sets, context, name);
}
