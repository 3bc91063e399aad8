#include "mainwindow/ButtonSkin.h"

void CButtonSkin::SetState(int state, BOOL redraw)
{
    m_state = state;
    if (redraw && m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}
