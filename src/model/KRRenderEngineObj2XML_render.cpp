#include "model/KRRenderEngineObj2XML_render.h"

#include "core/XMLSerializeContext.h"
#include "model/RectFields.h"

bool CKRRenderEngineObj2XML_render::Serialize(CXMLSerializeContext& context)
{
    int64_t hwnd = m_hwnd;
    ExchangeRectFields(context, m_rect, {L"left", L"top", L"right", L"bottom"});
    context.ExchangeField(L"hwnd", hwnd, 0);
    context.ExchangeField(L"mode", m_mode, 0);
    context.ExchangeField(L"fit", m_fit, 0);
    if (context.IsLoading()) m_hwnd = hwnd;
    return true;
}
