#include "mainwindow/SliderVol.h"

#include <commctrl.h>

void CSliderVol::SetPos(int position)
{
    m_position = position;
    if (m_hWnd) SendMessage(TBM_SETPOS, TRUE, position);
}

void CSliderVol::SetRange(int minimum, int maximum, BOOL redraw)
{
    m_minimum = minimum;
    m_maximum = maximum;
    if (m_hWnd) SendMessage(TBM_SETRANGE, redraw, MAKELPARAM(minimum, maximum));
}
