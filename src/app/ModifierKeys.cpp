#include "app/ModifierKeys.h"

namespace {

struct ModifierKey {
    UINT virtualKey;
    int byteIndex;  // 0 generic, 1 left, 2 right
    uint8_t bit;
};

constexpr ModifierKey kModifierKeys[] = {
    {VK_SHIFT, 0, CModifierState::kShift},    {VK_CONTROL, 0, CModifierState::kCtrl},
    {VK_MENU, 0, CModifierState::kAlt},       {VK_LSHIFT, 1, CModifierState::kShift},
    {VK_RSHIFT, 2, CModifierState::kShift},   {VK_LCONTROL, 1, CModifierState::kCtrl},
    {VK_RCONTROL, 2, CModifierState::kCtrl},  {VK_LMENU, 1, CModifierState::kAlt},
    {VK_RMENU, 2, CModifierState::kAlt},      {VK_LWIN, 1, CModifierState::kWin},
    {VK_RWIN, 2, CModifierState::kWin},
};

const ModifierKey* Find(UINT virtualKey, bool withWinKeys)
{
    for (const ModifierKey& key : kModifierKeys)
        if (key.virtualKey == virtualKey) return key.bit != CModifierState::kWin || withWinKeys ? &key : nullptr;
    return nullptr;
}

} // namespace

bool CModifierState::Apply(UINT virtualKey, bool down)
{
    const ModifierKey* key = Find(virtualKey, m_withWinKeys);
    if (!key) return false;
    if (down)
        m_bytes[key->byteIndex] |= key->bit;
    else
        m_bytes[key->byteIndex] &= uint8_t(~key->bit);
    return true;
}

bool IsModifierOrLockKey(UINT virtualKey)
{
    return virtualKey == VK_CAPITAL || Find(virtualKey, true) != nullptr;
}
