// The configuration of a screen-capture source: one element "screen" naming the
// captured region, monitor or window.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/String.h"

class CXMLSerializeContext;

class CScreenSourceXML {
public:
    virtual ~CScreenSourceXML() = default;
    // The region is written as origin and size; a loaded region with no area
    // becomes all zero. Always true.
    virtual bool Serialize(CXMLSerializeContext& context);

    RECT m_region = {};
    int64_t m_hwnd = 0;
    CString m_module;  // lower case
    CString m_window;
    CString m_class;
    int32_t m_wclient = 0;
    CString m_desktop;
};
