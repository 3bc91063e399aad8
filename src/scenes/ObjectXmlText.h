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

// The operator's marks (item frames, snap guides, the picture-in-picture
// frame): a "rect" or "line" object placed at x, y, cx, cy. A negative
// 'pixalign' leaves that attribute out; the flags are written as 0 or 1.
constexpr int kNoPixAlign = -1;
void AppendMarkObjectXml(CString& out, const wchar_t* type, unsigned color, int invisible, int pixalign, float x,
                         float y, float cx, float cy);
// A "rect" mark of a {left, top, right, bottom} rectangle moved in by one pixel
// of 'output' at the top left, its size reduced by one pixel (not below 0); no
// inset unless both sides of 'output' are at least 1. The frame so stays inside.
void AppendInsetRectObjectXml(CString& out, SIZE output, const float rect[4], int invisible, int pixalign,
                              unsigned color);
// The frame drawn around an item: the inset "rect" mark as the whole text.
void MakeItemRectObjectXml(CString& text, SIZE output, const float rect[4], int invisible, int pixalign,
                           unsigned color);

// A backbuffer copy of view 'view''s workspace, "obj-<effect>-<view>": what the
// scene transitions and the random noise draw their full frame from.
CString MakeWorkspaceBackbufferXml(const wchar_t* effect, unsigned view);
