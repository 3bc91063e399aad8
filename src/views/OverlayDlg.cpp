#include "views/OverlayDlg.h"

#include <algorithm>
#include <vector>

#include "platform/HResult.h"
#include "platform/Wnd.h"
#include "scenes/CorvixMavrenEventHandlers.h"

namespace {

// The attached overlays and their hook; UI thread only (the hook is out of
// context and calls back on the thread that set it).
std::vector<COverlayDlg*>& AttachedOverlays()
{
    static std::vector<COverlayDlg*> overlays;
    return overlays;
}

HWINEVENTHOOK& SharedHook()
{
    static HWINEVENTHOOK hook = nullptr;
    return hook;
}

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG childId, DWORD, DWORD)
{
    COverlayDlg::DispatchEvent(event, window, objectId, childId);
}

bool IsShownFront(HWND window)
{
    return ::IsWindowVisible(window) && !::IsIconic(window) && ::GetForegroundWindow() == window;
}

} // namespace

// Without telling the pages: the owner may be going too.
COverlayDlg::~COverlayDlg()
{
    Unlist();
}

HRESULT COverlayDlg::SetTarget(HWND target)
{
    m_target = target;
    if (!m_hWnd) return S_FALSE;
    if (!target) {
        Detach();
        return S_OK;
    }
    return Attach();
}

void COverlayDlg::DispatchEvent(DWORD event, HWND window, LONG objectId, LONG childId)
{
    if (objectId != OBJID_WINDOW || childId != CHILDID_SELF) return;
    // The system's call comes under no handler of ours: a page told of a show
    // may end the studio, whose overlays stay whole until the event is done.
    const CUnwindHold entered;
    // A snapshot: a page told of a show may attach or detach overlays.
    const std::vector<COverlayDlg*> overlays = AttachedOverlays();
    for (COverlayDlg* overlay : overlays)
        if (IsAttached(overlay)) overlay->HandleEvent(event, window);
}

bool COverlayDlg::IsAttached(const COverlayDlg* overlay)
{
    const std::vector<COverlayDlg*>& overlays = AttachedOverlays();
    return std::find(overlays.begin(), overlays.end(), overlay) != overlays.end();
}

HRESULT COverlayDlg::Attach()
{
    if (!IsAttached(this)) AttachedOverlays().push_back(this);
    if (!SharedHook()) {
        SharedHook() = ::SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &OnWinEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
        RETURN_LAST_ERROR_IF(!SharedHook());
    }
    RETURN_IF_FAILED(PlaceOverTarget());
    Show(::GetForegroundWindow() == m_target);
    return S_OK;
}

void COverlayDlg::Unlist()
{
    std::vector<COverlayDlg*>& overlays = AttachedOverlays();
    overlays.erase(std::remove(overlays.begin(), overlays.end(), this), overlays.end());
    if (overlays.empty() && SharedHook()) {
        ::UnhookWinEvent(SharedHook());
        SharedHook() = nullptr;
    }
}

void COverlayDlg::Detach()
{
    Unlist();
    if (!m_hWnd) return;
    ReportShown(false);
    ShowWindow(SW_HIDE);
}

HRESULT COverlayDlg::PlaceOverTarget()
{
    RECT client{};
    RETURN_LAST_ERROR_IF(!::GetClientRect(m_target, &client));
    POINT origin{0, 0};
    RETURN_LAST_ERROR_IF(!::ClientToScreen(m_target, &origin));
    RETURN_LAST_ERROR_IF(!SetWindowPos(HWND_TOPMOST, origin.x, origin.y, client.right, client.bottom, SWP_NOACTIVATE));
    return S_OK;
}

void COverlayDlg::HandleEvent(DWORD event, HWND window)
{
    const bool isTarget = window && window == m_target;
    switch (event) {
    case EVENT_SYSTEM_FOREGROUND:
    case EVENT_SYSTEM_SWITCHEND: Show(isTarget); break;
    case EVENT_SYSTEM_SWITCHSTART: Show(false); break;
    case EVENT_SYSTEM_MINIMIZESTART:
    case EVENT_OBJECT_HIDE:
        if (isTarget) Show(false);
        break;
    case EVENT_SYSTEM_MINIMIZEEND:
    case EVENT_OBJECT_SHOW:
        if (isTarget && IsShownFront(window)) Show(true);
        break;
    case EVENT_OBJECT_DESTROY:
        // The overlay stays attached, without a target, until its owner decides.
        if (isTarget) {
            Show(false);
            m_target = nullptr;
        }
        break;
    case EVENT_OBJECT_LOCATIONCHANGE:
        if (isTarget && SUCCEEDED(PlaceOverTarget()) && m_listener) {
            RECT placed{};
            GetWindowRect(&placed);
            m_listener->Connect(nullptr, 0, ULONGLONG(reinterpret_cast<UINT_PTR>(m_hWnd)),
                                LONG(m_flags | kPlacementFlag), placed.right - placed.left,
                                placed.bottom - placed.top, 0, nullptr);
        }
        break;
    default: break;
    }
}

void COverlayDlg::Show(bool shown)
{
    ShowWindow(shown ? SW_SHOWNA : SW_HIDE);
    ReportShown(shown);
}

void COverlayDlg::ReportShown(bool shown)
{
    if (!m_events || !m_events->HasEventHandlers(L"")) return;
    CString script;
    script.Format(L"OnOverlayShow(%d, %d);", shown ? 1 : 0, int(m_flags & 1));
    m_events->FireEvent(script, L"");
}

BOOL COverlayDlg::OnInitDialog()
{
    if (m_target) Attach();
    else Detach();
    return FALSE;
}

const MessageMap* COverlayDlg::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {OnMessage(WM_DESTROY, &COverlayDlg::OnDestroy)};
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

LRESULT COverlayDlg::OnDestroy(WPARAM, LPARAM)
{
    Detach();
    m_listener.Reset();
    return Default();
}
