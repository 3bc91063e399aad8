// CButtonSkin: an owner-drawn button with states and icons; the views use it for
// their microphone and speaker capture buttons.
#pragma once

#include "platform/Wnd.h"

class CButtonSkin : public CWnd {
public:
    // Stores the state; with 'redraw' the button is drawn again.
    void SetState(int state, BOOL redraw);
    int GetState() const { return m_state; }

private:
    int m_state = 0;
};
