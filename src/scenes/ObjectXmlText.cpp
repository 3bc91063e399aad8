#include "scenes/ObjectXmlText.h"

#include <algorithm>

namespace {

void AppendEscaped(std::wstring& out, std::wstring_view value)
{
    for (const wchar_t ch : value) {
        switch (ch) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        default: out += ch;
        }
    }
}

} // namespace

CObjectXmlElement& CObjectXmlElement::AddChild(const wchar_t* name)
{
    return m_children.emplace_back(name);
}

CObjectXmlElement& CObjectXmlElement::FindOrAddChild(std::wstring_view name)
{
    for (CObjectXmlElement& child : m_children)
        if (child.m_name.View() == name) return child;
    return m_children.emplace_back(CString(name).GetString());
}

void CObjectXmlElement::SetAttribute(std::wstring_view path, std::wstring_view value)
{
    const size_t slash = path.find(L'\\');
    if (slash != std::wstring_view::npos) {
        FindOrAddChild(path.substr(0, slash)).SetAttribute(path.substr(slash + 1), value);
        return;
    }
    for (auto& [name, existing] : m_attributes) {
        if (name.View() == path) {
            existing = CString(value);
            return;
        }
    }
    m_attributes.emplace_back(CString(path), CString(value));
}

void CObjectXmlElement::SetAttributeInt(std::wstring_view path, int value)
{
    SetAttribute(path, FormatString(L"%d", value).View());
}

void CObjectXmlElement::SetAttributeUInt(std::wstring_view path, unsigned value)
{
    SetAttribute(path, FormatString(L"%u", value).View());
}

void CObjectXmlElement::SetAttributeFloat(std::wstring_view path, float value)
{
    SetAttribute(path, FormatString(L"%.9e", value).View());
}

void CObjectXmlElement::Write(CString& out, int depth) const
{
    std::wstring& text = out.Str();
    text.append(size_t(depth), L'\t');
    text += L'<';
    text += m_name.Str();
    for (const auto& [name, value] : m_attributes) {
        text += L' ';
        text += name.Str();
        text += L"=\"";
        AppendEscaped(text, value.View());
        text += L'"';
    }
    if (m_children.empty()) {
        text += L" />\r\n";
        return;
    }
    text += L">\r\n";
    for (const CObjectXmlElement& child : m_children) child.Write(out, depth + 1);
    text.append(size_t(depth), L'\t');
    text += L"</";
    text += m_name.Str();
    text += L">\r\n";
}

CString CObjectXmlElement::ToText() const
{
    CString text;
    Write(text);
    return text;
}

void MakeItemRectObjectXml(CString& text, SIZE output, const float rect[4], int invisible, int pixalign,
                           unsigned color)
{
    const bool sized = output.cx >= 1 && output.cy >= 1;
    const float stepX = sized ? 1.0f / static_cast<float>(output.cx) : 0;
    const float stepY = sized ? 1.0f / static_cast<float>(output.cy) : 0;
    text.Format(L"<object type=\"rect\" pos=\"9\" color=\"%u\" invisible=\"%d\" pixalign=\"%d\">\r\n\t<pos x=\"%.9e\" "
                L"y=\"%.9e\" cx=\"%.9e\" cy=\"%.9e\" />\r\n</object>",
                color, invisible, pixalign, rect[0] + stepX, rect[1] + stepY,
                std::max(0.0f, rect[2] - rect[0] - stepX), std::max(0.0f, rect[3] - rect[1] - stepY));
}
