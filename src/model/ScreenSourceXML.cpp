#include "model/ScreenSourceXML.h"

#include "core/XMLSerializeContext.h"
#include "model/RectFields.h"

bool CScreenSourceXML::Serialize(CXMLSerializeContext& context)
{
    // Written as origin and size; the "right" and "bottom" of this working copy
    // carry the width and height.
    RECT originAndSize = {m_region.left, m_region.top, m_region.right - m_region.left, m_region.bottom - m_region.top};
    int64_t hwnd = m_hwnd;
    ExchangeRectFields(context, originAndSize, {L"left", L"top", L"width", L"height"});
    context.ExchangeField(L"hwnd", hwnd, 0);
    context.ExchangeField(L"module", m_module, L"");
    context.ExchangeField(L"window", m_window, L"");
    context.ExchangeField(L"class", m_class, L"");
    context.ExchangeField(L"wclient", m_wclient, 0);
    context.ExchangeField(L"desktop", m_desktop, L"");
    if (!context.IsLoading()) return true;

    const LONG left = originAndSize.left, top = originAndSize.top, width = originAndSize.right, height = originAndSize.bottom;
    if (width > 0 && height > 0)
        m_region = RECT{left, top, left + width, top + height};
    else
        m_region = RECT{};
    m_hwnd = hwnd;
    m_module.MakeLower();
    return true;
}
