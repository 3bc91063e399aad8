#include "views/FakeCursor.h"

void CFakeCursor::LoadCursorShape(HINSTANCE module)
{
    m_cursor = LoadCursorW(module, MAKEINTRESOURCEW(m_cursorId));
}

void CFakeCursor::ReloadModuleCursor() { LoadCursorShape(GetModuleHandleW(nullptr)); }

void CFakeCursor::ReloadSystemCursor() { LoadCursorShape(nullptr); }
