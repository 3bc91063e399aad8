#include "mainwindow/CaptureWindows.h"

#include <string>

#include "core/ProcessQueries.h"

namespace {

constexpr wchar_t kStoreFrameClass[] = L"ApplicationFrameWindow";
constexpr wchar_t kStoreContentClass[] = L"Windows.UI.Core.CoreWindow";

HWND StoreContentOf(HWND frame) { return FindWindowExW(frame, nullptr, kStoreContentClass, nullptr); }

bool Skipped(HWND window)
{
    RECT rect{};
    if (!window || !IsWindow(window) || !IsWindowVisible(window) || !GetWindowRect(window, &rect) ||
        IsRectEmpty(&rect) || window == GetDesktopWindow())
        return true;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) return true;
    wchar_t title[300] = {};
    if (!GetWindowTextW(window, title, ARRAYSIZE(title))) return true;
    if (!wcscmp(title, L"KRScrCapFrameBox") || !wcscmp(title, L"Program Manager")) return true;
    wchar_t windowClass[32] = {};
    GetClassNameW(window, windowClass, ARRAYSIZE(windowClass));
    if (!wcscmp(windowClass, kStoreContentClass)) return true;
    return !wcscmp(windowClass, kStoreFrameClass) && !StoreContentOf(window);
}

} // namespace

BOOL CALLBACK EnumCaptureWindowsProc(HWND window, LPARAM list)
{
    if (!Skipped(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> ListCaptureWindows()
{
    std::vector<HWND> windows;
    EnumWindows(EnumCaptureWindowsProc, LPARAM(&windows));
    return windows;
}

void GetWindowClassName(HWND window, CString& text)
{
    text.Empty();
    wchar_t name[256] = {};
    if (window && GetClassNameW(window, name, ARRAYSIZE(name))) text = name;
}

void GetWindowTitle(HWND window, CString& text)
{
    text.Empty();
    if (!window) return;
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return;
    std::wstring title(size_t(length) + 1, L'\0');
    title.resize(size_t(GetWindowTextW(window, title.data(), length + 1)));
    text = title.c_str();
}

void GetWindowProcessImageName(HWND window, CString& text)
{
    text.Empty();
    if (!window) return;
    CString windowClass;
    GetWindowClassName(window, windowClass);
    if (windowClass == kStoreFrameClass)
        if (const HWND content = StoreContentOf(window)) window = content;
    DWORD process = 0;
    if (!GetWindowThreadProcessId(window, &process) || !process) return;
    GetProcessImageFileName(process, text);
}
