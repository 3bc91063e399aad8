// CSliderVol: a volume slider (a track bar) with a level display; the views use
// it for their microphone and speaker volumes.
#pragma once

#include "platform/Wnd.h"

class CSliderVol : public CWnd {
public:
    void SetPos(int position);
    void SetRange(int minimum, int maximum, BOOL redraw);
    int GetPos() const { return m_position; }
    int GetRangeMax() const { return m_maximum; }

private:
    int m_position = 0;
    int m_minimum = 0;
    int m_maximum = 100;
};
