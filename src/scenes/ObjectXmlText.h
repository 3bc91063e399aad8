// Render-engine object texts built without a document: a small element tree set
// through the same backslash attribute paths as the XML front ("pos\x") and
// written in the engine's layout, one element a line, a tab per level, CR LF line
// ends and " />" closing empty elements. Attributes stay in the order they were
// first set (template attributes first); setting one again replaces its value.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/String.h"

class CObjectXmlElement {
public:
    explicit CObjectXmlElement(const wchar_t* name) : m_name(name) {}

    CObjectXmlElement& AddChild(const wchar_t* name);
    // "name" on this element, "child\...\name" on the first child of each name,
    // appended when missing.
    void SetAttribute(std::wstring_view path, std::wstring_view value);
    void SetAttributeInt(std::wstring_view path, int value);           // "%d"
    void SetAttributeUInt(std::wstring_view path, unsigned value);     // "%u"
    void SetAttributeFloat(std::wstring_view path, float value);       // "%.9e"

    // Appends the element and its children, ending with CR LF.
    void Write(CString& out, int depth = 0) const;
    CString ToText() const;

private:
    CObjectXmlElement& FindOrAddChild(std::wstring_view name);

    CString m_name;
    std::vector<std::pair<CString, CString>> m_attributes;
    std::vector<CObjectXmlElement> m_children;
};

// The frame drawn around an item: "<object type=\"rect\" ...>" with its rectangle
// moved in by one output pixel at the top left, the size reduced by one pixel.
void MakeItemRectObjectXml(CString& text, SIZE output, const float rect[4], int invisible, int pixalign,
                           unsigned color);
