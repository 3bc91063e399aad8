// What the check of a screen source's window target needs, kept between checks:
// the fields read from the source's description (read again only when its text
// changes) and a list of the top-level windows that one timer tick shares among
// its screen sources. Under Wine every window call is a trip to the server, and
// reading a description builds an XML document: neither belongs in each check.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/String.h"

struct ScreenTarget {
    bool read = false;               // 'description' below has been read
    CString description;             // the text the fields were read from
    HRESULT loaded = E_INVALIDARG;   // S_OK when it holds a screen record
    HWND window = nullptr;
    CString windowClass;
    CString module;                  // lower case; empty for desktop capture
    CString title;
    DWORD processId = 0;             // the last window process asked for its image
    CString processImage;            // its lower-cased image name
    HRESULT described = E_FAIL;      // S_OK when 'name' could be made
    CString name;                    // the text the source shows
};

// The top-level windows as they were when first asked. A handle not among them
// (a child window, or one that is gone) is asked of the system itself, so the
// answer is the system's either way.
class WindowSnapshot {
public:
    bool IsWindow(HWND window)
    {
        if (!m_listed) List();
        return std::binary_search(m_windows.begin(), m_windows.end(), window) || ::IsWindow(window);
    }

private:
    void List()
    {
        m_listed = true;
        ::EnumWindows(
            [](HWND window, LPARAM windows) -> BOOL {
                reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
                return TRUE;
            },
            LPARAM(&m_windows));
        std::sort(m_windows.begin(), m_windows.end());
    }

    bool m_listed = false;
    std::vector<HWND> m_windows;  // sorted
};
