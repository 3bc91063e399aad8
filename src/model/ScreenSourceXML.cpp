#include "model/ScreenSourceXML.h"

#include "core/XMLSerializeContext.h"

bool CScreenSourceXML::Serialize(CXMLSerializeContext& context)
{
    int32_t left = m_region.left, top = m_region.top;
    int32_t width = m_region.right - m_region.left, height = m_region.bottom - m_region.top;
    int64_t hwnd = m_hwnd;
    context.ExchangeField(L"left", left, 0);
    context.ExchangeField(L"top", top, 0);
    context.ExchangeField(L"width", width, 0);
    context.ExchangeField(L"height", height, 0);
    context.ExchangeField(L"hwnd", hwnd, 0);
    context.ExchangeField(L"module", m_module, L"");
    context.ExchangeField(L"window", m_window, L"");
    context.ExchangeField(L"class", m_class, L"");
    context.ExchangeField(L"wclient", m_wclient, 0);
    context.ExchangeField(L"desktop", m_desktop, L"");
    if (!context.IsLoading()) return true;

    if (width > 0 && height > 0)
        m_region = RECT{left, top, left + width, top + height};
    else
        m_region = RECT{};
    m_hwnd = hwnd;
    m_module.MakeLower();
    return true;
}
