#include "core/XmlTextDocument.h"

#include <algorithm>

namespace {

// The platform's document indents a level by a tab, and no deeper than sixty levels.
constexpr int kDeepestIndent = 60;
constexpr wchar_t kLineBreak[] = L"\r\n";
constexpr size_t kAttributesAtFirst = 16;

void Indent(std::wstring& out, int level)
{
    out.append(size_t(std::min(level, kDeepestIndent)), L'\t');
}

void AppendEscapedAttribute(std::wstring& out, std::wstring_view value)
{
    for (const wchar_t c : value) {
        switch (c) {
        case L'\n': out += L"&#10;"; break;
        case L'\r': out += L"&#13;"; break;
        case L'\t': out += L"&#9;"; break;
        case L'"': out += L"&quot;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'&': out += L"&amp;"; break;
        default: out += c;
        }
    }
}

void AppendEscapedText(std::wstring& out, std::wstring_view text)
{
    for (const wchar_t c : text) {
        switch (c) {
        case L'\n': out += kLineBreak; break;
        case L'\r': out += L"&#13;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'&': out += L"&amp;"; break;
        default: out += c;
        }
    }
}

} // namespace

XmlTextDocument::XmlTextDocument() : m_nodes(1) {}

int XmlTextDocument::AppendElement(int parent, std::wstring_view name)
{
    if (parent != kDocument && !IsElement(parent)) return kNone;
    if (parent == kDocument && !m_nodes[kDocument].children.empty()) return kNone;
    const int element = int(m_nodes.size());
    m_nodes.emplace_back();
    m_nodes.back().name.assign(name);
    m_nodes[parent].children.push_back(element);
    return element;
}

int XmlTextDocument::FindChildElement(int parent, std::wstring_view name) const
{
    if (parent < kDocument || parent >= int(m_nodes.size())) return kNone;
    for (const int child : m_nodes[parent].children)
        if (!m_nodes[child].isText && m_nodes[child].name == name) return child;
    return kNone;
}

XmlTextDocument::Attribute* XmlTextDocument::FindAttribute(int element, std::wstring_view name)
{
    for (Attribute& attribute : m_nodes[element].attributes)
        if (attribute.name == name) return &attribute;
    return nullptr;
}

void XmlTextDocument::SetAttribute(int element, std::wstring_view name, std::wstring_view value)
{
    if (!IsElement(element)) return;
    if (Attribute* existing = FindAttribute(element, name)) {
        existing->value.assign(value);
        return;
    }
    std::vector<Attribute>& attributes = m_nodes[element].attributes;
    // An item's element holds over a hundred attributes.
    if (attributes.empty()) attributes.reserve(kAttributesAtFirst);
    attributes.push_back({std::wstring(name), std::wstring(value)});
}

void XmlTextDocument::ReplaceAttribute(int element, std::wstring_view name)
{
    if (!IsElement(element)) return;
    // The new node takes the old one's place.
    if (Attribute* existing = FindAttribute(element, name)) {
        existing->value.clear();
        return;
    }
    m_nodes[element].attributes.push_back({std::wstring(name), std::wstring()});
}

void XmlTextDocument::AppendToAttribute(int element, std::wstring_view name, std::wstring_view text)
{
    if (!IsElement(element)) return;
    if (Attribute* attribute = FindAttribute(element, name)) attribute->value.append(text);
}

void XmlTextDocument::AppendText(int element, std::wstring_view text)
{
    if (!IsElement(element)) return;
    const int node = int(m_nodes.size());
    m_nodes.emplace_back();
    m_nodes.back().isText = true;
    m_nodes.back().name.assign(text);
    m_nodes[element].children.push_back(node);
}

std::wstring XmlTextDocument::Xml() const
{
    std::wstring out;
    for (const int child : m_nodes[kDocument].children) {
        WriteElement(out, child, 0, true);
        out += kLineBreak;
    }
    return out;
}

void XmlTextDocument::WriteElement(std::wstring& out, int element, int level, bool format) const
{
    const Node& node = m_nodes[element];
    out += L'<';
    out += node.name;
    for (const Attribute& attribute : node.attributes) {
        out += L' ';
        out += attribute.name;
        out += L"=\"";
        AppendEscapedAttribute(out, attribute.value);
        out += L'"';
    }
    if (node.children.empty()) {
        out += L"/>";
        return;
    }
    // An element that holds text is written as it is, its children too.
    const bool formatChildren =
        format && std::none_of(node.children.begin(), node.children.end(), [&](int child) { return m_nodes[child].isText; });
    out += L'>';
    if (formatChildren) out += kLineBreak;
    for (const int child : node.children) {
        if (m_nodes[child].isText) {
            AppendEscapedText(out, m_nodes[child].name);
        } else {
            if (formatChildren) Indent(out, level + 1);
            WriteElement(out, child, level + 1, formatChildren);
        }
        if (formatChildren) out += kLineBreak;
    }
    if (formatChildren) Indent(out, level);
    out += L"</";
    out += node.name;
    out += L'>';
}
