// Which running instance the main window is: its instance mutex and number, the
// virtual-camera channel name that carries them, and where its window opens
// beside the earlier instances' windows.
#include <rpc.h>

#include <algorithm>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/StudioWindowPlace.h"
#include "platform/HResult.h"
#include "sources/KRMediaEnum.h"

namespace {

constexpr wchar_t kMutexPrefix[] = L"Tessaly-90D10E4A-2A3F-4ba7-A1A5-96B163C65EAD-";

} // namespace

CString CCorvixMavrenDlg::NewGuidText(bool withoutBraces)
{
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid))) return CString();
    if (withoutBraces) {
        wchar_t text[40] = {};
        if (!StringFromGUID2(guid, text, 40)) return CString();
        CString braced(text);
        braced.Trim(L"{}");
        return braced;
    }
    RPC_WSTR text = nullptr;
    if (UuidToStringW(&guid, &text) != RPC_S_OK) return CString();
    CString plain(reinterpret_cast<const wchar_t*>(text));
    RpcStringFreeW(&text);
    return plain;
}

HRESULT CCorvixMavrenDlg::TakeInstanceMutex(const wchar_t* channel)
{
    // Bounded: a name the system never makes a mutex of (a channel name with a
    // backslash) would otherwise be tried for ever.
    HRESULT failure = HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
    for (uint32_t tries = 0; tries < kMaxInstances; ++tries) {
        ++m_instance;
        if (channel)
            m_mutexName.Format(L"%sCorvixMavrenCustom-%s-%d", kMutexPrefix, channel, int(m_instance));
        else
            m_mutexName.Format(L"%sCorvixMavren-%d", kMutexPrefix, int(m_instance));
        UniqueHandle mutex(CreateMutexW(nullptr, TRUE, m_mutexName));
        const DWORD error = GetLastError();
        if (!mutex) {
            failure = HRESULT_FROM_WIN32(error);
            continue;
        }
        // Another instance holds this number: its mutex was not given to us, so
        // only the handle is closed.
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) continue;
        m_instanceMutex = std::move(mutex);
        return S_OK;
    }
    m_mutexName.Empty();
    return failure;
}

void CCorvixMavrenDlg::MakeChannelName(const wchar_t* channel)
{
    if (channel) {
        if (m_instance == 1)
            m_channelName.Format(L"CorvixMavrenCustom_%s", channel);
        else
            m_channelName.Format(L"CorvixMavrenCustom_%s_%d", channel, int(m_instance));
        m_elevatedStart = 0;
    } else if (HasStaticSourceDevice(m_instance)) {
        m_channelName.Format(L"CorvixMavren_%d_staticsource", int(m_instance));
        m_elevatedStart = 0;
    } else {
        m_channelName.Format(L"CorvixMavren_%d_%s", int(m_instance), NewGuidText(false));
    }
}

bool CCorvixMavrenDlg::HasStaticSourceDevice(uint32_t instance)
{
    // The program's own capture device of this instance: named after the program,
    // with the instance's static-source tag inside its path (not at its start).
    CString tag;
    tag.Format(L"{KRSplitProc}_CorvixMavren_%d_staticsource_VIDEO", int(instance));
    HRESULT hr = S_OK;
    CKRMediaEnumVSrc enumerator(&hr);
    for (int i = 0, n = enumerator.CountByName(nullptr); i < n; ++i) {
        CKRMediaEnumDev& device = enumerator.GetAt(i);
        if (StringStartsWith(device.m_name, L"CorvixMavren") && device.m_displayName.Find(tag) > 0) return true;
    }
    return false;
}

void PlaceOffEarlierStudios(HWND window, uint32_t instance)
{
    if (instance <= 1 || !window || ::IsZoomed(window) || ::IsIconic(window)) return;
    RECT rect{};
    ::GetWindowRect(window, &rect);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const int step = ::GetSystemMetrics(SM_CYCAPTION) + 2 * ::GetSystemMetrics(SM_CYSIZEFRAME);
    const int offset = int(instance - 1) * step;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const int x = std::min(int(rect.left) + offset, int(work.right) - width);
    const int y = std::min(int(rect.top) + offset, int(work.bottom) - height);
    ::SetWindowPos(window, nullptr, std::max(x, int(work.left)), std::max(y, int(work.top)), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
