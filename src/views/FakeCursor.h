// CFakeCursor: the cursor shape drawn into captures in place of the system's own
// cursor. The shape is a cursor id, loaded from the program's resources or from
// the system cursors.
#pragma once

#include <windows.h>

#include <cstdint>

class CFakeCursor {
public:
    // Loads the stored id from the program's own cursor resources.
    void ReloadModuleCursor();
    // Loads the stored id from the system cursors ("sys:" and a number).
    void ReloadSystemCursor();

    uint32_t m_cursorId = 0x7F00;  // IDC_ARROW
    HCURSOR m_cursor = nullptr;    // shared cursors: never destroyed

private:
    void LoadCursorShape(HINSTANCE module);
};
