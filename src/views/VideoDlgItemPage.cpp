// An item's property page, opened near a screen point: automation clients are
// asked first; with Shift a source file's own page; else the workspace's
// embedded page, or its control panel.
#include "app/CorvixMavrenProxy.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "sources/VideoSource.h"
#include "views/KeyState.h"
#include "views/MonitorList.h"
#include "views/VideoDlg.h"

namespace {

// A local file a source was made from; empty for devices, addresses and the like.
CString SourceFilePath(const CVideoSource& source)
{
    return source.m_item.Find(L"://") >= 0 ? CString() : source.m_item;
}

// Moves the window's left-top corner to a screen point (a child window in its parent's terms).
void MoveToScreenPoint(HWND window, POINT corner)
{
    if (::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) ::ScreenToClient(::GetParent(window), &corner);
    ::SetWindowPos(window, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

POINT CVideoDlg::PlaceItemPage(const RECT& window, uint32_t flags, int x, int y)
{
    const LONG width = window.right - window.left, height = window.bottom - window.top;
    RECT placed{x - 10, (flags & kPageAbovePoint) ? y - height + 10 : y - 10, 0, 0};
    placed.right = placed.left + width;
    placed.bottom = placed.top + height;
    CMonitorList monitors;
    monitors.Refresh();
    MONITORINFO info{};
    info.cbSize = sizeof info;
    const MonitorEntry* monitor = monitors.MonitorAt(POINT{x, y});
    if (monitor && ::GetMonitorInfoW(monitor->monitor, &info)) {
        const RECT& work = info.rcWork;
        if (placed.right > work.right) ::OffsetRect(&placed, work.right - placed.right, 0);
        if (placed.bottom > work.bottom) ::OffsetRect(&placed, 0, work.bottom - placed.bottom);
        if (placed.left < work.left) ::OffsetRect(&placed, work.left - placed.left, 0);
        if (placed.top < work.top) ::OffsetRect(&placed, 0, work.top - placed.top);
    }
    return {placed.left, placed.top};
}

bool CVideoDlg::ShowSourceOwnPage(CVideoItem& item)
{
    CCorvixMavrenDlg* owner = m_view.m_owner;
    CVideoSource* source = item.GetSource();
    if (!owner || !source || !owner->m_options.sourcePropertiesNewDialog || !IsShiftDown()) return false;
    const CString path = SourceFilePath(*source);
    if (path.IsEmpty()) return false;
    owner->OpenSourceFilePage(item, path, L"videoitemshow", L"corvixpropsshow.html", owner->NewSourceChannel(source));
    return true;
}

void CVideoDlg::ShowItemPage(CVideoItem* item, uint32_t flags, int x, int y)
{
    if (!item) return;
    const ComPtr<CVideoItem> held(item);
    CCorvixMavrenDlg* owner = m_view.m_owner;
    // The client may let go of the studio in its handler: the views stay until
    // the page is shown.
    const CAutomationHold automation(owner ? owner->m_appEvents.GetConsumer() : nullptr);
    if (automation) {
        automation->SetEventVideoItem(item);
        const HRESULT answered = automation->FireDispatch(CProxy_ICorvixMavrenEvents::kOnShowSourceSettings, nullptr, 0);
        automation->SetEventVideoItem(nullptr);
        if (FAILED(answered)) return;
    }
    if (ShowSourceOwnPage(*item)) return;
    HWND page = nullptr;
    RECT window{};
    if (m_html.m_hWnd) {
        if (m_html.m_closePending) return;  // the page is busy closing
        page = m_html.m_hWnd;
        ::GetWindowRect(page, &window);
        MoveToScreenPoint(page, PlaceItemPage(window, flags, x, y));
        m_html.m_slots[0].Attach(item);
        m_html.CallUpdateControls();
    } else if (m_control.m_hWnd) {
        page = m_control.m_hWnd;
        ::GetWindowRect(page, &window);
        MoveToScreenPoint(page, PlaceItemPage(window, flags, x, y));
        m_control.m_item = item;
        m_control.UpdateFromItem();
    }
    if (!page) return;
    ::ShowWindow(page, SW_SHOW);
    ::SetForegroundWindow(page);
}

HRESULT CVideoDlg::ShowItemPageForScript(const wchar_t* id, int32_t flags, int32_t x, int32_t y)
{
    const ComPtr<CVideoItem> item = FindVideoItem(id, false);
    if (item) ShowItemPage(item.Get(), uint32_t(flags), x, y);
    return S_OK;
}

bool CVideoDlg::IsItemPageShown() const
{
    for (HWND page : {m_html.m_hWnd, m_control.m_hWnd})
        if (page && ::IsWindowVisible(page)) return true;
    return false;
}
