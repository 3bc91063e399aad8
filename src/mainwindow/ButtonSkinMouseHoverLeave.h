// IButtonSkinMouseHoverLeave: what a skinned button tells its owner. A plain
// table of four slots, implemented by the owner.
#pragma once

#include <windows.h>

class IButtonSkinMouseHoverLeave {
public:
    virtual void OnHover(int controlId, HWND window) = 0;
    virtual void OnLeave(int controlId, HWND window) = 0;
    virtual void OnMouseMessage(int controlId, HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void OnKeyMessage(int controlId, HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~IButtonSkinMouseHoverLeave() = default;
};
