#include "core/KRConnWindow.h"

CKRConnWindow::~CKRConnWindow()
{
    if (m_window) DestroyWindow(m_window);
    // Fails, harmlessly, while another object's window still uses the class.
    if (m_classRegistered) UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
}

bool CKRConnWindow::Create(HWND parent, DWORD style, DWORD exStyle)
{
    if (m_window) return false;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (!GetClassInfoExW(instance, kClassName, &windowClass)) {
        windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &StaticWindowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kClassName;
        if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    }
    m_classRegistered = true;
    // The window's first messages attach it to this object (StaticWindowProc).
    return CreateWindowExW(exStyle, kClassName, L"", style, 0, 0, 0, 0, parent, nullptr, instance, this) != nullptr;
}

LRESULT CKRConnWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK CKRConnWindow::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* const object = static_cast<CKRConnWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (object) {
            SetPropW(window, kObjectProperty, object);
            object->m_window = window;
        }
    }
    auto* const object = static_cast<CKRConnWindow*>(GetPropW(window, kObjectProperty));
    if (!object) return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = object->WindowProc(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        RemovePropW(window, kObjectProperty);
        object->m_window = nullptr;
    }
    return result;
}
