// CKRConnWindow: a small window whose messages reach one virtual procedure of
// its object. The window finds its object through a window property set from the
// creation parameters. Destroying the object destroys its window and
// unregisters the class.
#pragma once

#include <windows.h>

class CKRConnWindow {
public:
    static constexpr const wchar_t* kClassName = L"KRConnWindow";
    static constexpr const wchar_t* kObjectProperty = L"_kvo_CKRConnWindow_ptr";

    CKRConnWindow() = default;
    virtual ~CKRConnWindow();
    CKRConnWindow(const CKRConnWindow&) = delete;
    CKRConnWindow& operator=(const CKRConnWindow&) = delete;

    // Registers the class when needed and creates the window; false on failure
    // or when the object has a window already.
    bool Create(HWND parent = nullptr, DWORD style = 0, DWORD exStyle = 0);
    HWND GetSafeHwnd() const { return m_window; }

    // Every message of the window; the default is the system's default procedure.
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    bool m_classRegistered = false;
};
