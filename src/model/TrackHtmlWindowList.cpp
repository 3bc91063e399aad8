#include "model/TrackHtmlWindowList.h"

#include <algorithm>

#include "core/KRRegParser.h"
#include "core/XMLSerializeContext.h"
#include "model/RecordCollections.h"
#include "model/RectFields.h"

namespace {

constexpr wchar_t kRootName[] = L"config";
constexpr wchar_t kRegistryValue[] = L"wpconfig";

} // namespace

bool CTrackHtmlWindow::Serialize(CXMLSerializeContext& context)
{
    uint32_t showCmd = m_placement.showCmd;
    context.ExchangeField(L"showCmd", showCmd, 5u);
    m_placement.showCmd = showCmd;
    ExchangeRectFields(context, m_placement.rcNormalPosition, {L"n_left", L"n_top", L"n_right", L"n_bottom"});
    return true;
}

RECT FitWindowToMonitor(const RECT& window, const RECT& monitor)
{
    RECT fitted = window;
    fitted.right = std::min(window.right, window.left + (monitor.right - monitor.left));
    fitted.bottom = std::min(window.bottom, window.top + (monitor.bottom - monitor.top));
    RECT overlap{};
    if (::IntersectRect(&overlap, &window, &monitor)) {
        if (fitted.right > monitor.right) ::OffsetRect(&fitted, monitor.right - fitted.right, 0);
        if (fitted.bottom > monitor.bottom) ::OffsetRect(&fitted, 0, monitor.bottom - fitted.bottom);
        if (fitted.left < monitor.left) ::OffsetRect(&fitted, monitor.left - fitted.left, 0);
        if (fitted.top < monitor.top) ::OffsetRect(&fitted, 0, monitor.top - fitted.top);
    } else {
        ::OffsetRect(&fitted, monitor.left - fitted.left, monitor.top - fitted.top);
        ::OffsetRect(&fitted, ((monitor.right - monitor.left) - (fitted.right - fitted.left)) / 2,
                     ((monitor.bottom - monitor.top) - (fitted.bottom - fitted.top)) / 2);
    }
    return fitted;
}

void CTrackHtmlWindow::Apply(HWND window) const
{
    WINDOWPLACEMENT placement = m_placement;
    placement.length = sizeof(placement);
    if (!::SetWindowPlacement(window, &placement)) return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    RECT current{};
    if (!::GetWindowRect(window, &current) ||
        !::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return;
    const RECT fitted = FitWindowToMonitor(current, monitor.rcMonitor);
    if (!::EqualRect(&fitted, &current))
        ::SetWindowPos(window, nullptr, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CTrackHtmlWindowList::Serialize(CXMLSerializeContext& context)
{
    return ExchangeTrackHtmlWindowMap(m_windows, context, L"window");
}

void CTrackHtmlWindowList::Save()
{
    ScopedLock lock(m_lock);
    if (m_file.IsEmpty() && m_registryKey.IsEmpty()) return;
    CXMLSerializeContext document = SaveRecordXml(*this, 0, kRootName);
    if (!m_file.IsEmpty()) document.Save(m_file);
    if (!m_registryKey.IsEmpty()) {
        HRESULT opened = E_FAIL;
        CKRRegParser key(HKEY_CURRENT_USER, m_registryKey, &opened, KEY_ALL_ACCESS);
        if (SUCCEEDED(opened)) key.WriteString(kRegistryValue, document.GetDocumentXml());
    }
}

void CTrackHtmlWindowList::Capture(const wchar_t* name, HWND window)
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (!name || !::GetWindowPlacement(window, &placement)) return;
    ScopedLock lock(m_lock);
    m_windows[CString(name)].m_placement = placement;
    Save();  // under the same lock
}

void CTrackHtmlWindowList::Restore(const wchar_t* name, HWND window)
{
    if (!name) return;
    ScopedLock lock(m_lock);
    const auto found = m_windows.find(CString(name));
    if (found != m_windows.end()) found->second.Apply(window);
}

void CTrackHtmlWindowList::SetFile(const wchar_t* path)
{
    MoveTo(path, L"");
}

void CTrackHtmlWindowList::SetRegistryKey(const wchar_t* keyPath)
{
    MoveTo(L"", keyPath);
}

void CTrackHtmlWindowList::MoveTo(const wchar_t* file, const wchar_t* registryKey)
{
    ScopedLock lock(m_lock);
    Save();
    m_windows.clear();
    m_file = file ? file : L"";
    m_registryKey = registryKey ? registryKey : L"";
    LoadFromCurrentPlace();
}

void CTrackHtmlWindowList::LoadFromCurrentPlace()
{
    bool loaded = false;
    if (!m_file.IsEmpty()) {
        loaded = LoadRecordXml(*this, m_file, true, kRootName);
    } else if (!m_registryKey.IsEmpty()) {
        HRESULT opened = E_FAIL;
        CKRRegParser key(HKEY_CURRENT_USER, m_registryKey, &opened, KEY_ALL_ACCESS);
        CString text;
        if (SUCCEEDED(opened) && key.ReadString(kRegistryValue, text, L"") == S_OK)
            loaded = LoadRecordXml(*this, text, false, kRootName);
    }
    // A document that breaks off part-way leaves nothing half-read behind.
    if (!loaded) m_windows.clear();
}

bool ExchangeTrackHtmlWindowMap(std::map<CString, CTrackHtmlWindow>& windows, CXMLSerializeContext& context,
                                const wchar_t* name)
{
    return ExchangeRecordMap(windows, context, name);
}
