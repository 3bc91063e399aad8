#include "model/KRRenderEngineObj2XML_render.h"

#include "core/XMLSerializeContext.h"

bool CKRRenderEngineObj2XML_render::Serialize(CXMLSerializeContext& context)
{
    int32_t left = m_rect.left, top = m_rect.top, right = m_rect.right, bottom = m_rect.bottom;
    int64_t hwnd = m_hwnd;
    context.ExchangeField(L"left", left, 0);
    context.ExchangeField(L"top", top, 0);
    context.ExchangeField(L"right", right, 0);
    context.ExchangeField(L"bottom", bottom, 0);
    context.ExchangeField(L"hwnd", hwnd, 0);
    context.ExchangeField(L"mode", m_mode, 0);
    context.ExchangeField(L"fit", m_fit, 0);
    if (context.IsLoading()) {
        m_rect = RECT{left, top, right, bottom};
        m_hwnd = hwnd;
    }
    return true;
}
