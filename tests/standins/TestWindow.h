// A hidden window of the test thread that stand-ins post their messages to.
#pragma once

#include <windows.h>

#include <optional>

class HiddenTestWindow {
public:
    HiddenTestWindow() : m_window(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)) {}
    ~HiddenTestWindow() { DestroyWindow(m_window); }
    HiddenTestWindow(const HiddenTestWindow&) = delete;
    HiddenTestWindow& operator=(const HiddenTestWindow&) = delete;

    HWND Get() const { return m_window; }
    // The next queued message of that number, if one was posted.
    std::optional<MSG> Take(UINT message)
    {
        MSG msg{};
        if (!PeekMessageW(&msg, m_window, message, message, PM_REMOVE)) return std::nullopt;
        return msg;
    }

private:
    HWND m_window;
};
