#include "sources/ScreenTarget.h"

#include <algorithm>

#include "mainwindow/CaptureWindows.h"

bool WindowSnapshot::Listed(HWND window)
{
    if (!m_listed) {
        m_listed = true;
        ::EnumWindows(
            [](HWND listed, LPARAM windows) -> BOOL {
                reinterpret_cast<std::vector<HWND>*>(windows)->push_back(listed);
                return TRUE;
            },
            LPARAM(&m_windows));
        std::sort(m_windows.begin(), m_windows.end());
    }
    return std::binary_search(m_windows.begin(), m_windows.end(), window);
}

bool WindowSnapshot::IsWindow(HWND window) { return Listed(window) || ::IsWindow(window); }

// EnumWindows lists the desktop's children, the top-level windows.
bool WindowSnapshot::IsTopLevel(HWND window)
{
    return Listed(window) || ::GetAncestor(window, GA_PARENT) == ::GetDesktopWindow();
}

const ScreenWindowFacts& WindowSnapshot::Facts(HWND window)
{
    const auto known = m_facts.find(window);
    if (known != m_facts.end()) return known->second;
    ScreenWindowFacts& facts = m_facts[window];
    facts.visible = ::IsWindowVisible(window) != FALSE;
    ::GetWindowThreadProcessId(window, &facts.processId);
    GetWindowTitle(window, facts.title);
    return facts;
}

const CString& WindowSnapshot::ImageOf(HWND window)
{
    const auto known = m_images.find(window);
    if (known != m_images.end()) return known->second;
    CString& image = m_images[window];
    GetWindowProcessImageName(window, image);
    image.MakeLower();
    return image;
}

const std::vector<ScreenWindowCandidate>& WindowSnapshot::Candidates()
{
    if (!m_candidates) {
        m_candidates.emplace();
        for (HWND window : ListCaptureWindows()) {
            ScreenWindowCandidate candidate{window, ImageOf(window), {}, {}};
            GetWindowTitle(window, candidate.title);
            GetWindowClassName(window, candidate.windowClass);
            m_candidates->push_back(candidate);
        }
    }
    return *m_candidates;
}
