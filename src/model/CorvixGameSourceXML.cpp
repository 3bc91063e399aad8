#include "model/CorvixGameSourceXML.h"

#include "core/XMLSerializeContext.h"
#include "model/RecordCollections.h"

void ExchangeNameValueFields(CXMLSerializeContext& context, CString& name, CString& value)
{
    context.ExchangeField(L"name", name, L"");
    context.ExchangeField(L"value", value, L"");
}

bool CCorvixGameSourceXML_src_param::Serialize(CXMLSerializeContext& context)
{
    ExchangeNameValueFields(context, m_name, m_value);
    return true;
}

bool CCorvixGameSourceXML_src::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"pid", m_pid, 0u);
    context.ExchangeField(L"handle", m_handle, 0u);
    context.ExchangeField(L"hwnd", m_hwnd, 0u);
    context.ExchangeField(L"GapiType", m_gapiType, L"");
    context.ExchangeField(L"width", m_width, 0u);
    context.ExchangeField(L"height", m_height, 0u);
    context.ExchangeField(L"flags", m_flags, 0u);
    context.ExchangeField(L"wndname", m_wndName, L"");
    context.ExchangeField(L"lastframets", m_lastFrameTs, 0u);
    context.ExchangeField(L"fpsRender", m_fpsRender, 0.0f);
    context.ExchangeField(L"fpsCapture", m_fpsCapture, 0.0f);
    context.ExchangeField(L"GPU_VendorId", m_gpuVendorId, 0u);
    context.ExchangeField(L"GPU_DeviceId", m_gpuDeviceId, 0u);
    context.ExchangeField(L"GPU_Luid", m_gpuLuid, 0);
    context.ExchangeField(L"mods", m_mods, L"");
    return ExchangeGameSourceParamList(m_params, context, L"param");
}

bool CCorvixGameSourceXML::Serialize(CXMLSerializeContext& context)
{
    return ExchangeGameSourceList(m_sources, context, L"src");
}

bool ExchangeGameSourceList(std::vector<CCorvixGameSourceXML_src>& sources, CXMLSerializeContext& context, const wchar_t* name)
{
    return ExchangeRecordVector(sources, context, name);
}

bool ExchangeGameSourceParamList(std::list<CCorvixGameSourceXML_src_param>& params, CXMLSerializeContext& context,
                                 const wchar_t* name)
{
    return ExchangeRecordList(params, context, name);
}
