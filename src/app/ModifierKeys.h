// The modifier keys of the input hooks: which byte of a three-byte modifier
// state (generic, left, right) and which bit (1 Shift, 2 Ctrl, 4 Alt, 8 Win)
// each virtual key sets while it is down.
#pragma once

#include <windows.h>

#include <cstdint>

class CModifierState {
public:
    enum : uint8_t { kShift = 1, kCtrl = 2, kAlt = 4, kWin = 8 };

    // 'withWinKeys': the Win keys count (bit 8 in the left or right byte).
    explicit CModifierState(bool withWinKeys = false) : m_withWinKeys(withWinKeys) {}

    // Sets (down) or clears the key's bit; false when the key is no modifier here.
    bool Apply(UINT virtualKey, bool down);
    // The three bytes combined.
    uint8_t Combined() const { return uint8_t(m_bytes[0] | m_bytes[1] | m_bytes[2]); }
    uint8_t Byte(int index) const { return m_bytes[index]; }
    void Clear() { m_bytes[0] = m_bytes[1] = m_bytes[2] = 0; }

private:
    uint8_t m_bytes[3] = {};
    bool m_withWinKeys;
};

// Keys that never make a hooked key swallowed: the modifiers, Caps Lock and the Win keys.
bool IsModifierOrLockKey(UINT virtualKey);
