// CSimpleSliderCtrl: a system trackbar of the per-source control dialog whose
// click or drag anywhere sets the position directly; it reports to its parent
// as the trackbar would and can carry a tooltip.
#pragma once

#include "mainwindow/SliderBase.h"

class CSimpleSliderCtrl : public CSliderBase {
public:
    int GetPos() const override;
    void SetPos(int position) override;
    void SetRange(int minimum, int maximum, BOOL redraw) override;

    // The position the point names along the channel; true when it changed.
    bool SetPosFromPoint(POINT point) override;
};
