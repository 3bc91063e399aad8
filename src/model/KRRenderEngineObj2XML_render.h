// Where a live duplicate of a view is drawn: the element "render" with the target
// window's client rectangle, its handle, the render mode and the fit flag.
#pragma once

#include <windows.h>

#include <cstdint>

class CXMLSerializeContext;

class CKRRenderEngineObj2XML_render {
public:
    virtual ~CKRRenderEngineObj2XML_render() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    RECT m_rect = {};
    int64_t m_hwnd = 0;
    int32_t m_mode = 0;
    int32_t m_fit = 0;
};
