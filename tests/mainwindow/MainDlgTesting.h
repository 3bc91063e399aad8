// What main-window tests share. Test programs run at the same time, so the
// names the window makes global (registry keys, instance mutexes through the
// channel name) carry the process id.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/String.h"

// "left, top, right, bottom" of a rectangle, for messages that show the four.
inline std::string RectText(const RECT& rect)
{
    return std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " + std::to_string(rect.right) + ", " +
           std::to_string(rect.bottom);
}

// A virtual-camera channel name of the test's own.
inline CString TestChannel(const wchar_t* name)
{
    CString channel;
    channel.Format(L"%s%u", name, GetCurrentProcessId());
    return channel;
}

// A registry key of the test's own under the current user, removed with
// everything below it.
class TestRegistryKey {
public:
    explicit TestRegistryKey(const wchar_t* name)
    {
        m_path.Format(L"Software\\CorvixMavrenTests\\%s-%u", name, GetCurrentProcessId());
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path);
    }
    ~TestRegistryKey()
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path);
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\CorvixMavrenTests");
    }
    TestRegistryKey(const TestRegistryKey&) = delete;
    TestRegistryKey& operator=(const TestRegistryKey&) = delete;

    const CString& Path() const { return m_path; }
    // Writes a value as the registry stores it, past the program's own store.
    LONG Write(const wchar_t* name, DWORD type, const void* data, DWORD size) const
    {
        return RegSetKeyValueW(HKEY_CURRENT_USER, m_path, name, type, data, size);
    }
    LONG WriteText(const wchar_t* name, DWORD type, const wchar_t* text) const
    {
        return Write(name, type, text, DWORD((wcslen(text) + 1) * sizeof(wchar_t)));
    }
    // The stored type of a value; REG_NONE when there is none.
    DWORD TypeOf(const wchar_t* name) const
    {
        DWORD type = REG_NONE;
        if (RegGetValueW(HKEY_CURRENT_USER, m_path, name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, nullptr))
            return REG_NONE;
        return type;
    }

private:
    CString m_path;
};

// Plain windows of the test's thread, destroyed with their holder.
class TestWindows {
public:
    TestWindows() = default;
    ~TestWindows()
    {
        for (HWND window : m_windows) DestroyWindow(window);
    }
    TestWindows(const TestWindows&) = delete;
    TestWindows& operator=(const TestWindows&) = delete;

    HWND New(const wchar_t* windowClass = L"STATIC")
    {
        m_windows.push_back(
            CreateWindowExW(0, windowClass, L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr));
        return m_windows.back();
    }

private:
    std::vector<HWND> m_windows;
};
