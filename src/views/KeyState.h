// What the views ask of the keyboard while they handle a click or build a menu.
#pragma once

#include <windows.h>

// Either Shift key is down, as the thread's input state has it now.
inline bool IsShiftDown()
{
    for (int key : {VK_SHIFT, VK_LSHIFT, VK_RSHIFT})
        if (::GetKeyState(key) & 0x8000) return true;
    return false;
}
