#include "mainwindow/SimpleSliderCtrl.h"

#include <commctrl.h>

int CSimpleSliderCtrl::GetPos() const { return int(SendMessage(TBM_GETPOS)); }

void CSimpleSliderCtrl::SetPos(int position) { SendMessage(TBM_SETPOS, TRUE, position); }

void CSimpleSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw)
{
    SendMessage(TBM_SETRANGEMIN, FALSE, minimum);
    SendMessage(TBM_SETRANGEMAX, redraw, maximum);
}

bool CSimpleSliderCtrl::SetPosFromPoint(POINT point)
{
    const int minimum = int(SendMessage(TBM_GETRANGEMIN));
    const int maximum = int(SendMessage(TBM_GETRANGEMAX));
    RECT channel{};
    SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    // A channel without width names no position.
    if (channel.right <= channel.left) return false;
    const bool vertical = (::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & TBS_VERT) != 0;
    const double x = double((vertical ? point.y : point.x) - channel.left) / (channel.right - channel.left);
    const int position = PositionAt(x, minimum, maximum);
    if (position == GetPos()) return false;
    SetPos(position);
    return true;
}
