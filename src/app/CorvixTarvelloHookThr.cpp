#include "app/CorvixTarvelloHookThr.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/CorvixMavrenAppXML.h"
#include "html/CorvixMavrenOverlayLayer.h"
#include "mainwindow/CorvixMavrenDlg.h"

namespace {

constexpr int kMaxText = 16;
constexpr UINT kDesktopSwitch = 0x20;  // EVENT_SYSTEM_DESKTOPSWITCH

bool IsKeyDownMessage(UINT message) { return message == WM_KEYDOWN || message == WM_SYSKEYDOWN; }
bool IsKeyUpMessage(UINT message) { return message == WM_KEYUP || message == WM_SYSKEYUP; }
bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }

// Moves the overlay window so that its anchor follows the mouse's step (kept on
// the monitor it was on when the step leaves every monitor); answers the anchor
// as the event's new point.
LPARAM FollowMouse(const MovableOverlayWindow& movable, UINT message, LPARAM point)
{
    RECT frame{};
    if (!movable.window || !GetWindowRect(movable.window, &frame)) return point;
    const POINT offset{LONG(lroundf(movable.anchorOffset.x * movable.scale)),
                       LONG(lroundf(movable.anchorOffset.y * movable.scale))};
    POINT anchor{frame.left + offset.x, frame.top + offset.y};
    POINT cursor{};
    if (message == WM_MOUSEMOVE && GetCursorPos(&cursor)) {
        POINT moved{anchor.x + SHORT(LOWORD(point)) - cursor.x, anchor.y + SHORT(HIWORD(point)) - cursor.y};
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!MonitorFromPoint(moved, MONITOR_DEFAULTTONULL) &&
            GetMonitorInfoW(MonitorFromPoint(anchor, MONITOR_DEFAULTTONEAREST), &monitor)) {
            moved.x = std::clamp(moved.x, monitor.rcMonitor.left, monitor.rcMonitor.right - 1);
            moved.y = std::clamp(moved.y, monitor.rcMonitor.top, monitor.rcMonitor.bottom - 1);
        }
        SetWindowPos(movable.window, nullptr, moved.x - offset.x, moved.y - offset.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        anchor = moved;
    }
    return LPARAM(DWORD(MAKELONG(anchor.x, anchor.y)));
}

} // namespace

// ---- Hook thread ----

CCorvixTarvelloHookThr::CCorvixTarvelloHookThr(BOOL keyboard, BOOL mouse) : CCorvixMavrenHookThr(keyboard, mouse)
{
    m_allowedHotkeys = {0x409, 0x21B};  // Alt + Tab, Ctrl + Esc
    CString list;
    GetAppSetting(L"hook_allowhotkeys", list);
    int position = 0;
    for (CString piece = list.Tokenize(L",", position); position >= 0; piece = list.Tokenize(L",", position)) {
        wchar_t* end = nullptr;
        const unsigned long code = wcstoul(piece, &end, 10);
        if (end != piece.GetString() && !*end && code && code <= 0xFFFF) m_allowedHotkeys.insert(uint16_t(code));
    }
}

CCorvixTarvelloHookThr::~CCorvixTarvelloHookThr()
{
    Stop();
}

void CCorvixTarvelloHookThr::SetTarget(HWND window, DWORD processId, uint32_t captureAll)
{
    ScopedLock lock(m_lock);
    m_targetWindow = window;
    m_targetProcess = processId;
    m_captureAll = captureAll;
}

DWORD CCorvixTarvelloHookThr::SetPrimaryListener(DWORD thread)
{
    ScopedLock lock(m_lock);
    return std::exchange(m_primaryListener, thread);
}

DWORD CCorvixTarvelloHookThr::SetSecondaryListener(DWORD thread)
{
    ScopedLock lock(m_lock);
    return std::exchange(m_secondaryListener, thread);
}

DWORD CCorvixTarvelloHookThr::GetSecondaryListener()
{
    ScopedLock lock(m_lock);
    return m_secondaryListener;
}

bool CCorvixTarvelloHookThr::IsTargetWindow(HWND window)
{
    HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
    if (!root) root = window;
    DWORD process = 0;
    if (root) GetWindowThreadProcessId(root, &process);
    ScopedLock lock(m_lock);
    return (m_targetWindow && m_targetWindow == root) || (m_targetProcess && m_targetProcess == process);
}

void CCorvixTarvelloHookThr::PostEvent(UINT code, WPARAM first, LPARAM second)
{
    DWORD listeners[2];
    {
        ScopedLock lock(m_lock);
        listeners[0] = m_primaryListener;
        listeners[1] = m_secondaryListener;
    }
    for (DWORD listener : listeners)
        if (listener) PostThreadMessageW(listener, kEventBase + code, first, second);
}

void CCorvixTarvelloHookThr::OnLoopStart()
{
    m_modifiers.Clear();
    m_deadKey = DeadKey{};
    m_altCodeMode = 0;
    m_altCode = 0;
    m_buttons = 0;
    m_desktopHook =
        SetWinEventHook(kDesktopSwitch, kDesktopSwitch, nullptr, &WinEventProc, 0, 0, WINEVENT_OUTOFCONTEXT);
}

void CCorvixTarvelloHookThr::OnLoopEnd()
{
    if (m_desktopHook) UnhookWinEvent(std::exchange(m_desktopHook, nullptr));
}

void CALLBACK CCorvixTarvelloHookThr::WinEventProc(HWINEVENTHOOK, DWORD event, HWND, LONG, LONG, DWORD, DWORD)
{
    // Out-of-context events arrive on the thread that installed the hook.
    auto* self = event == kDesktopSwitch ? dynamic_cast<CCorvixTarvelloHookThr*>(FromCurrentThread()) : nullptr;
    if (self) self->PostEvent(kEventReset, 0, 0);
}

int CCorvixTarvelloHookThr::TranslateKeepingDeadKeys(const KBDLLHOOKSTRUCT& record, UINT menuFlag, wchar_t* text,
                                                     int capacity)
{
    DeadKey current;
    current.virtualKey = record.vkCode;
    current.scanCode = record.scanCode | (record.flags << 16);
    GetKeyboardState(current.state);
    for (int key : {VK_SHIFT, VK_LSHIFT, VK_RSHIFT, VK_CONTROL, VK_LCONTROL, VK_RCONTROL, VK_MENU, VK_LMENU, VK_RMENU})
        current.state[key] = IsKeyDown(key) ? 0x80 : 0;
    current.state[VK_CAPITAL] = BYTE(GetKeyState(VK_CAPITAL) & 1);
    current.menuFlag = menuFlag;
    current.layout = GetKeyboardLayout(GetWindowThreadProcessId(GetForegroundWindow(), nullptr));
    const auto translate = [](const DeadKey& key, wchar_t* out, int size) {
        return ToUnicodeEx(key.virtualKey, key.scanCode, key.state, out, size, key.menuFlag, key.layout);
    };
    const int count = translate(current, text, capacity);
    if (count != 0) {
        const DeadKey previous = m_deadKey;
        wchar_t scratch[kMaxText];
        if (count < 0) {
            // Translating the dead key again takes it out of the layout's state.
            current.pending = true;
            m_deadKey = current;
            translate(current, scratch, kMaxText);
        } else {
            m_deadKey.pending = false;
        }
        // The foreground application still composes with the dead key typed before.
        if (previous.pending) translate(previous, scratch, kMaxText);
    }
    return count;
}

void CCorvixTarvelloHookThr::EndAltCode(DWORD keyValue)
{
    if (m_altCodeMode && m_altCode) {
        const char code = char(m_altCode & 0xFF);
        wchar_t text[4] = {};
        const int length = m_altCodeMode == 1 ? MultiByteToWideChar(CP_OEMCP, MB_USEGLYPHCHARS, &code, 1, text, 4)
                                              : MultiByteToWideChar(CP_ACP, 0, &code, 1, text, 4);
        for (int i = 0; i < length; ++i) PostEvent(WM_CHAR, text[i], LPARAM(keyValue));
    }
    m_altCodeMode = 0;
    m_altCode = 0;
}

int CCorvixTarvelloHookThr::HandleKey(UINT message, const KBDLLHOOKSTRUCT& record)
{
    const UINT key = record.vkCode;
    const HWND foreground = GetForegroundWindow();
    bool swallow = IsTargetWindow(foreground) && !IsModifierOrLockKey(key);
    PostEvent(kEventForeground, WPARAM(foreground), 0);
    const DWORD keyValue = KeyValue(record);

    if (IsKeyUpMessage(message)) {
        m_modifiers.Apply(key, false);
        PostEvent(message, key, LPARAM(keyValue));
        if (key == VK_MENU || key == VK_LMENU || key == VK_RMENU) EndAltCode(keyValue);
    } else if (IsKeyDownMessage(message)) {
        wchar_t text[kMaxText + 1] = {};
        const int count = TranslateKeepingDeadKeys(record, message == WM_SYSKEYDOWN ? 1 : 0, text, kMaxText);
        const int typed = count > 0 ? count : 0;
        if (OnKey(message, key, LPARAM(keyValue), &record, m_modifiers.Combined(), text, typed)) swallow = true;
        if (!m_modifiers.Apply(key, true) && swallow) {
            const uint16_t code = uint16_t((m_modifiers.Combined() << 8) | (key & 0xFF));
            if (m_allowedHotkeys.count(code)) swallow = false;
        }
        if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9 && m_modifiers.Combined() == CModifierState::kAlt) {
            if (!m_altCodeMode) {
                m_altCodeMode = key == VK_NUMPAD0 ? 2 : 1;
                m_altCode = 0;
            }
            m_altCode = (m_altCode * 10 + (key - VK_NUMPAD0)) % 100000000;
        } else {
            m_altCodeMode = 0;
            m_altCode = 0;
        }
        PostEvent(message, key, LPARAM(keyValue));
        const UINT charCode = message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
        for (int i = 0; i < typed; ++i) PostEvent(charCode, text[i], LPARAM(keyValue));
    }
    m_lastKeyboard = GetTickCount();
    return swallow ? 1 : 0;
}

int CCorvixTarvelloHookThr::HandleMouse(UINT message, const MSLLHOOKSTRUCT& record)
{
    const DWORD extra = HIWORD(record.mouseData) == XBUTTON1 ? MK_XBUTTON1 : MK_XBUTTON2;
    switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: m_buttons |= MK_LBUTTON; break;
    case WM_LBUTTONUP: m_buttons &= ~DWORD(MK_LBUTTON); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: m_buttons |= MK_RBUTTON; break;
    case WM_RBUTTONUP: m_buttons &= ~DWORD(MK_RBUTTON); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: m_buttons |= MK_MBUTTON; break;
    case WM_MBUTTONUP: m_buttons &= ~DWORD(MK_MBUTTON); break;
    case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK: m_buttons |= extra; break;
    case WM_XBUTTONUP: m_buttons &= ~extra; break;
    default: break;
    }
    DWORD flags = (record.mouseData & 0xFFFF0000) | m_buttons;
    if (IsKeyDown(VK_SHIFT)) flags |= MK_SHIFT;
    if (IsKeyDown(VK_CONTROL)) flags |= MK_CONTROL;

    HWND window = nullptr;
    bool captured = false;
    if (flags & 0x73) {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        if (GetGUIThreadInfo(GetWindowThreadProcessId(GetForegroundWindow(), nullptr), &info) && info.hwndCapture) {
            window = info.hwndCapture;
            captured = true;
        }
    }
    if (!window) {
        window = WindowFromPoint(record.pt);
        if (HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr) window = root;
    }

    const LPARAM point = LPARAM(DWORD(MAKELONG(record.pt.x, record.pt.y)));
    bool swallow = OnMouse(message, flags, point, &record) != 0;
    {
        ScopedLock lock(m_lock);
        if (m_targetWindow && m_captureAll == 1) swallow = true;
    }
    if (message != WM_MOUSEMOVE && IsTargetWindow(window)) {
        RECT client{};
        GetClientRect(window, &client);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        if (!captured && PtInRect(&client, record.pt)) {
            swallow = true;
            if (message != WM_MOUSEWHEEL && message != WM_MOUSEHWHEEL && GetForegroundWindow() != window)
                SetForegroundWindow(window);
        }
    }
    PostEvent(kEventMouseWindow, WPARAM(window), 0);
    PostEvent(message, flags, point);
    m_lastMouse = GetTickCount();
    return swallow ? 1 : 0;
}

// ---- Message thread ----

CCorvixTarvelloHookMsgThr::CCorvixTarvelloHookMsgThr(CCorvixMavrenDlg* owner)
    : CAMThread2(TRUE), m_owner(owner), m_routingEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_queueReady(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CCorvixTarvelloHookMsgThr::~CCorvixTarvelloHookMsgThr()
{
    Stop();
}

HRESULT CCorvixTarvelloHookMsgThr::Start()
{
    CString secure;
    GetAppSetting(L"secure_hotkeys", secure);
    m_secureHotkeys = wcstol(secure, nullptr, 10) != 0;
    return m_queueReady && CreateAndWait(m_queueReady.Get()) ? S_OK : E_FAIL;
}

void CCorvixTarvelloHookMsgThr::Stop()
{
    m_options = 0;
    CAMThread2::Stop();
}

void CCorvixTarvelloHookMsgThr::SetRouting(LONG_PTR window, LONG mode)
{
    if (window)
        SetEvent(m_routingEvent.Get());
    else
        ResetEvent(m_routingEvent.Get());
    InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&m_routingWindow), reinterpret_cast<PVOID>(window));
    InterlockedExchange(&m_routingMode, mode);
}

bool CCorvixTarvelloHookMsgThr::IsRoutingActive() const
{
    return WaitForSingleObject(m_routingEvent.Get(), 0) == WAIT_OBJECT_0;
}

DWORD CCorvixTarvelloHookMsgThr::ThreadProc()
{
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    SetEvent(m_queueReady.Get());
    const HANDLE request = RequestEvent();
    for (;;) {
        MsgWaitForMultipleObjects(1, &request, FALSE, 1000, QS_ALLINPUT);
        DWORD code = 0;
        if (CheckRequest(&code)) {
            if (code == kRequestExit) break;
            Reply(DWORD(E_NOTIMPL));
        }
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!message.hwnd && message.message >= CCorvixTarvelloHookThr::kEventBase) {
                const UINT event = message.message - CCorvixTarvelloHookThr::kEventBase;
                if (event == CCorvixTarvelloHookThr::kEventMouseWindow ||
                    event == CCorvixTarvelloHookThr::kEventForeground) {
                    // The window under the mouse or in front, announced before each
                    // event: the events themselves carry all that is handled here.
                } else if (event == CCorvixTarvelloHookThr::kEventReset) {
                    m_modifiers.Clear();
                    Notify(L"OnInputHookReset()");
                } else {
                    HandleHookEvents(message.time, event, message.wParam, message.lParam);
                }
            }
            DispatchMessageW(&message);
        }
    }
    Reply(0);
    return 0;
}

void CCorvixTarvelloHookMsgThr::Notify(const CString& script)
{
    // The listener's own thread: the studio is held while its pages are told.
    const CallbackOwner<CCorvixMavrenDlg>::Hold studio(m_owner ? m_owner->Lifetime() : nullptr);
    if (studio && studio.Get()->m_appEventHandlers.HasEventHandlers(L"")) studio.Get()->FireEvent(script, L"");
}

void CCorvixTarvelloHookMsgThr::HandleHookEvents(DWORD time, UINT code, WPARAM first, LPARAM second)
{
    const bool down = IsKeyDownMessage(code), up = IsKeyUpMessage(code);
    const bool secureKeys = m_secureHotkeys && (m_options & 0x1);
    const UINT key = UINT(first);
    bool report = IsMouseMessage(code) && (m_options & 0x2);
    if ((down || up) && m_modifiers.Apply(key, down)) {
        report = secureKeys;
    } else if (down) {
        if (!m_secureHotkeys) {
            Notify(FormatString(L"AppOnKeyPress(%d, %d);", int(key), int(m_modifiers.Combined())));
        } else if (secureKeys && ((m_modifiers.Combined() & ~CModifierState::kShift) || (key >= VK_F1 && key <= VK_F12))) {
            if (std::find(m_pressedKeys.begin(), m_pressedKeys.end(), key) == m_pressedKeys.end())
                m_pressedKeys.push_back(key);
            report = true;
        }
    } else if (up && secureKeys) {
        const auto pressed = std::find(m_pressedKeys.begin(), m_pressedKeys.end(), key);
        if (pressed != m_pressedKeys.end()) {
            m_pressedKeys.erase(pressed);
            report = true;
        }
    }
    if (report)
        Notify(FormatString(L"OnInputHookEvent(%u, %llu, %lld)", unsigned(code), static_cast<unsigned long long>(first),
                            static_cast<long long>(second)));
    if (IsRoutingActive() && m_owner) Route(time, code, first, second);
}

bool CCorvixTarvelloHookMsgThr::HitTestLayer(CCorvixMavrenOverlayLayer& layer, UINT message, LPARAM point,
                                             LPARAM& converted)
{
    converted = point;
    if (!IsMouseMessage(message) || !layer.m_overlay) return true;
    LONG x = 0, y = 0, width = 0, height = 0;
    if (FAILED(layer.m_overlay->ScreenToOverlay(SHORT(LOWORD(point)), SHORT(HIWORD(point)), &x, &y, &width, &height)))
        return true;
    converted = LPARAM(DWORD(MAKELONG(x, y)));
    return x >= 0 && y >= 0 && x < width && y < height;
}

void CCorvixTarvelloHookMsgThr::Route(DWORD time, UINT message, WPARAM first, LPARAM point)
{
    // The listener's own thread: the studio is held while its layers take the input.
    const CallbackOwner<CCorvixMavrenDlg>::Hold studio(m_owner ? m_owner->Lifetime() : nullptr);
    if (!studio) return;
    if (m_routingMode == 1 && IsMouseMessage(message)) {
        MovableOverlayWindow movable;
        {
            ScopedLock lock(m_owner->m_overlayLock);
            movable = m_owner->m_movableOverlay;
        }
        // Moved outside the lock: the move waits for the window's thread, which
        // may be waiting for the lock.
        point = FollowMouse(movable, message, point);
    }
    ScopedLock lock(m_owner->m_overlayLock);
    const float rate = m_owner->m_pages.sourceMouseEventRate;
    for (const ComPtr<CCorvixMavrenOverlayLayer>& layer : m_owner->m_overlayLayers) {
        if (!layer || !layer->m_browser || !layer->m_overlay) continue;
        LPARAM converted = point;
        const bool inside = HitTestLayer(*layer, message, point, converted);
        const int x = SHORT(LOWORD(converted)), y = SHORT(HIWORD(converted));

        // The visible child layer of highest z-order under the point (the first of equal ones).
        CCorvixMavrenOverlayLayer* receiver = layer.Get();
        LPARAM receiverPoint = converted;
        LONG best = LONG_MIN;
        for (const auto& [name, child] : layer->m_namedLayers) {
            LONG visible = 0, order = 0;
            RECT area{};
            if (!child || !child->m_browser || !child->m_surface || FAILED(child->m_surface->GetVisible(&visible)) ||
                !visible || FAILED(child->m_surface->GetOrder(&order)) || order <= best ||
                FAILED(child->m_surface->GetPosition(&area.left, &area.top, &area.right, &area.bottom)) ||
                !PtInRect(&area, POINT{x, y}))
                continue;
            best = order;
            receiver = child.Get();
            receiverPoint = LPARAM(DWORD(MAKELONG(x - area.left, y - area.top)));
        }

        if (message == WM_MOUSEMOVE) {
            if (rate >= 1 && time - receiver->m_lastMoveTime < DWORD(1000 / rate)) continue;
            receiver->m_lastMoveTime = time;
            if (layer->m_hoveredBrowser && layer->m_hoveredBrowser != receiver->m_browser) {
                layer->m_hoveredBrowser->SendInputMessage(time, WM_KILLFOCUS, 0, 0, 0);
                layer->m_hoveredBrowser.Reset();
            }
            if (inside) {
                layer->m_hoveredBrowser = receiver->m_browser;
                layer->m_hoveredBrowser->SendInputMessage(time, WM_SETFOCUS, 0, 0, 0);
            }
        }
        receiver->m_browser->SendInputMessage(time, message, first, receiverPoint, 0);
    }
}
