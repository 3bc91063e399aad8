#include "scenes/ObjectXmlText.h"

#include <algorithm>

void AppendAttributeText(CString& out, const CString& value)
{
    std::wstring& text = out.Str();
    for (const wchar_t ch : value.View()) {
        switch (ch) {
        case L'&': text += L"&amp;"; break;
        case L'<': text += L"&lt;"; break;
        case L'>': text += L"&gt;"; break;
        case L'"': text += L"&quot;"; break;
        default: text += ch;
        }
    }
}

void AppendAttribute(CString& out, const wchar_t* name, const CString& value)
{
    out += L' ';
    out += name;
    out += L"=\"";
    AppendAttributeText(out, value);
    out += L'"';
}

void AppendPositionAttributes(CString& out, const float rect[4])
{
    out.AppendFormat(L" x=\"%.9e\" y=\"%.9e\" cx=\"%.9e\" cy=\"%.9e\"", rect[0], rect[1], rect[2] - rect[0],
                     rect[3] - rect[1]);
}

void AppendQuadAttributes(CString& out, const float q[12], const float centre[2])
{
    out.AppendFormat(L" xyz=\"%.9e,%.9e,%.9e,%.9e,%.9e,%.9e,%.9e,%.9e,%.9e,%.9e,%.9e,%.9e\" xyz_c=\"%.9e,%.9e\"", q[0],
                     q[1], q[2], q[3], q[4], q[5], q[6], q[7], q[8], q[9], q[10], q[11], centre[0], centre[1]);
}

void AppendMarkObjectXml(CString& out, const wchar_t* type, unsigned color, int invisible, int pixalign, float x,
                         float y, float cx, float cy)
{
    out.AppendFormat(L"<object type=\"%s\" pos=\"9\" color=\"%u\" invisible=\"%d\"", type, color, invisible ? 1 : 0);
    if (pixalign >= 0) out.AppendFormat(L" pixalign=\"%d\"", pixalign ? 1 : 0);
    out.AppendFormat(L">\r\n\t<pos x=\"%.9e\" y=\"%.9e\" cx=\"%.9e\" cy=\"%.9e\" />\r\n</object>", x, y, cx, cy);
}

void AppendInsetRectObjectXml(CString& out, SIZE output, const float rect[4], int invisible, int pixalign,
                              unsigned color)
{
    const bool sized = output.cx >= 1 && output.cy >= 1;
    const float stepX = sized ? 1.0f / static_cast<float>(output.cx) : 0;
    const float stepY = sized ? 1.0f / static_cast<float>(output.cy) : 0;
    AppendMarkObjectXml(out, L"rect", color, invisible, pixalign, rect[0] + stepX, rect[1] + stepY,
                        std::max(0.0f, rect[2] - rect[0] - stepX), std::max(0.0f, rect[3] - rect[1] - stepY));
}

void MakeItemRectObjectXml(CString& text, SIZE output, const float rect[4], int invisible, int pixalign,
                           unsigned color)
{
    text.Empty();
    AppendInsetRectObjectXml(text, output, rect, invisible, pixalign, color);
}

CString MakeWorkspaceBackbufferXml(const wchar_t* effect, unsigned view)
{
    CString text;
    text.Format(L"<object id=\"obj-%s-%u\" type=\"backbuffer\">\r\n\t<bitmapinfoheader />\r\n"
                L"\t<data value=\"workspace-%u\" />\r\n</object>",
                effect, view, view);
    return text;
}
