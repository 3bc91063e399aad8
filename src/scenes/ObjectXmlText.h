// Render-engine object texts written straight from their templates: one element a
// line, a tab per level, CR LF line ends, " />" closing empty elements, attributes
// in the order the engine's templates give them. Text values are escaped for a
// double-quoted attribute; numbers go in with "%.9e".
#pragma once

#include <windows.h>

#include "platform/String.h"

// Appends 'value' escaped for a double-quoted XML attribute.
void AppendAttributeText(CString& out, const CString& value);
// Appends ' name="value"' with the value escaped.
void AppendAttribute(CString& out, const wchar_t* name, const CString& value);

// ' x="%.9e" y="%.9e" cx="%.9e" cy="%.9e"' of a {left, top, right, bottom} rectangle.
void AppendPositionAttributes(CString& out, const float rect[4]);
// ' xyz="..." xyz_c="..."': the twelve floats of a turned quad and its centre.
void AppendQuadAttributes(CString& out, const float quad[12], const float centre[2]);

// The frame drawn around an item: "<object type=\"rect\" ...>" with its rectangle
// moved in by one output pixel at the top left, the size reduced by one pixel.
void MakeItemRectObjectXml(CString& text, SIZE output, const float rect[4], int invisible, int pixalign,
                           unsigned color);
