// CSliderVol: the views' self-drawn volume slider: rising bars, one pixel apart,
// filled up to the position, with one-pixel level-meter rows under them. A click
// or drag anywhere sets the position; the parent hears it as from a horizontal
// trackbar. It can carry a tooltip.
#pragma once

#include <vector>

#include "mainwindow/SliderBase.h"

class CSliderVol : public CSliderBase {
public:
    BOOL m_markEnabled = FALSE;   // the selection beyond the mark has its own colour
    int m_mark = 0;
    static constexpr int kBarWidth = 5;  // pixels; bars are one pixel apart
    COLORREF m_channelColour = 0;           // "volch"
    COLORREF m_selectionColour = 0xFFFFFF;  // "volsel"
    COLORREF m_beyondMarkColour = 0x80FF80; // "volselamp"
    COLORREF m_meterBackColour = 0;         // "volmtrch"
    COLORREF m_meterColour = 0xFFFFFF;      // "volmtramp"

    // The value clamped into the range; the slider redraws.
    void SetPos(int position) override;
    // The position, clamped into the range.
    int GetPos() const override;
    void SetRange(int a, int b, BOOL redraw) override;
    int GetRangeMin() const { return m_minimum; }
    int GetRangeMax() const { return m_maximum; }
    // The meter's range and 'count' rows at its minimum (none below 1).
    void SetMeterRange(int a, int b, int count, BOOL redraw);
    // One value per meter row from 'values', or every row at the meter minimum for none.
    void SetMeterLevels(const int* values);
    const std::vector<int>& GetMeterLevels() const { return m_meter; }

    // The position the point names across the bars; true when it changed.
    bool SetPosFromPoint(POINT point) override;
    // Draws the bars and meter rows into the item rectangle.
    void DrawItem(const DRAWITEMSTRUCT& item);

protected:
    void PreSubclassWindow() override;
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void Redraw();

    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
    int m_meterMinimum = 0, m_meterMaximum = 0;  // the panel sets them before use
    std::vector<int> m_meter;
};
