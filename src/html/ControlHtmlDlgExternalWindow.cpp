// Page functions of the window: its size, minimum size, icons, clip shape, pin,
// show state and title, raw window messages the page follows, window drags,
// the eyedropper, the resizing border, popup menus, the screen-area picker and
// messages to the parent.
#include <algorithm>

#include "app/DragDropWrapper.h"
#include "core/KRXMLParser.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "core/SystemVersion.h"
#include "html/ControlHtmlDlgExternal.h"
#include "html/MenuXML.h"
#include "html/ScriptCall.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "views/ScreenSelDlg.h"

namespace {

using Event = CControlHtmlDlg::CHtmlUIEvent;

// Messages below it are the system's own (WM_COMMAND among them).
constexpr UINT kFirstUserMessage = WM_USER;

int64_t Signed64(const wchar_t* text) { return text ? _wcstoi64(text, nullptr, 10) : 0; }
uint64_t Unsigned64(const wchar_t* text) { return text ? _wcstoui64(text, nullptr, 10) : 0; }

// A queued item of 'kind' for the calling frame, with the call's texts 1 and 2.
HRESULT MakeEvent(const ExternalCall& call, int32_t kind, ComPtr<Event>& event)
{
    RETURN_IF_FAILED(Event::Create(event));
    RETURN_IF_FAILED(event->SetCaller(call.frame));
    event->m_kind = kind;
    return S_OK;
}

// A window icon loaded from a file in its default size, or null.
UniqueIcon LoadIconFile(const wchar_t* path)
{
    return UniqueIcon(static_cast<HICON>(::LoadImageW(nullptr, path, IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE)));
}

void SendIcons(HWND window, HICON icon)
{
    ::SendMessageW(window, WM_SETICON, ICON_SMALL, LPARAM(icon));
    ::SendMessageW(window, WM_SETICON, ICON_BIG, LPARAM(icon));
}

// The icons pages set on main windows, apart from each main window's own icon.
struct ParentIcons {
    CriticalSection lock;
    std::map<HWND, UniqueIcon> icons;
};
ParentIcons& TheParentIcons()
{
    static ParentIcons icons;
    return icons;
}

// Show command and system command of one show-state function.
struct ShowState {
    int show;
    WPARAM command;
};
constexpr ShowState kMaximize{SW_MAXIMIZE, SC_MAXIMIZE}, kMinimize{SW_MINIMIZE, SC_MINIMIZE},
    kRestore{SW_RESTORE, SC_RESTORE};

HRESULT ApplyShowState(ExternalCall& call, const ShowState& state)
{
    call.dialog.ShowWindow(state.show);
    call.dialog.SendMessage(WM_SYSCOMMAND, state.command, 0);
    ReplyBool(call.result, true);
    return S_OK;
}

// "left,top,right,bottom" with at least four parts, else the empty rectangle.
RECT ReadClipRect(const ExternalCall& call)
{
    RECT rect{};
    if (!call.IsText(0)) return rect;
    std::vector<CString> parts;
    SplitToVector(parts, call.Text(0), L',');
    if (parts.size() < 4) return rect;
    LONG* fields[] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
    for (size_t i = 0; i < 4; ++i) *fields[i] = wcstol(parts[i], nullptr, 10);
    return rect;
}

// The message a page asks for its parent: "system,", "user," or "app," and a
// number, or a bare number above WM_USER.
UINT ParentMessage(const CString& text)
{
    static const struct {
        const wchar_t* prefix;
        UINT base;
    } kPrefixes[] = {{L"system,", 0}, {L"user,", 0x400}, {L"app,", 0x8000}};
    for (const auto& prefix : kPrefixes)
        if (StringStartsWith(text, prefix.prefix))
            return prefix.base + UINT(wcstoul(text.GetString() + wcslen(prefix.prefix), nullptr, 10));
    return 0x400 + UINT(wcstoul(text, nullptr, 10));
}

// Drops 'frame' from the set of 'message'; the message goes when its set empties.
bool RemoveSubscriber(std::map<UINT, std::set<CString>>& subscriptions,
                      std::map<UINT, std::set<CString>>::iterator at, const CString& frame)
{
    const bool removed = at->second.erase(frame) > 0;
    if (at->second.empty()) subscriptions.erase(at);
    return removed;
}

} // namespace

// ---- At once ----

HRESULT CHtmlExternalKinds::SetDialogSize(ExternalCall& call)
{
    POINT size{call.Decimal(0, 0), call.Decimal(1, 0)};
    if (size.x <= 0 || size.y <= 0) return E_INVALIDARG;
    CControlHtmlDlg& dialog = call.dialog;
    dialog.ScaleToDevice(size);
    RECT frame{0, 0, size.x, size.y};
    const HWND window = dialog.m_hWnd;
    ::AdjustWindowRectEx(&frame, DWORD(::GetWindowLongPtrW(window, GWL_STYLE)), ::GetMenu(window) != nullptr,
                         DWORD(::GetWindowLongPtrW(window, GWL_EXSTYLE)));
    ::SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    ReplyBool(call.result, true);
    return S_OK;
}

HRESULT CHtmlExternalKinds::SetDialogMinSize(ExternalCall& call)
{
    CControlHtmlDlg& dialog = call.dialog;
    const SIZE minimum{call.Decimal(0, 0), call.Decimal(1, 0)};
    dialog.m_minimumSize.Set(minimum);
    {
        ScopedLock lock(dialog.m_windowParamsLock);
        dialog.m_windowParams.min_cx = minimum.cx;
        dialog.m_windowParams.min_cy = minimum.cy;
    }
    if (minimum.cx > 0 && minimum.cy > 0) {
        RECT rect{};
        dialog.GetWindowRect(&rect);
        const RECT before = rect;
        const auto grow = [](LONG& low, LONG& high, LONG least) {
            if (high - low >= least) return;
            low -= (least - (high - low)) / 2;
            high = low + least;
        };
        grow(rect.left, rect.right, minimum.cx);
        grow(rect.top, rect.bottom, minimum.cy);
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
        if (::EqualRect(&rect, &before)) flags |= SWP_NOSIZE | SWP_NOMOVE;
        // The position is of the screen: a child window is placed in its parent's client area.
        POINT origin{rect.left, rect.top};
        if (::GetWindowLongPtrW(dialog.m_hWnd, GWL_STYLE) & WS_CHILD)
            ::ScreenToClient(::GetParent(dialog.m_hWnd), &origin);
        ::SetWindowPos(dialog.m_hWnd, nullptr, origin.x, origin.y, rect.right - rect.left, rect.bottom - rect.top,
                       flags);
    }
    ReplyBool(call.result, true);
    return S_OK;
}

HRESULT CHtmlExternalKinds::SetDialogIcon(ExternalCall& call)
{
    RETURN_HR_IF(E_ACCESSDENIED, !PageMayOpenFile(call.dialog, call.Text(0)));
    UniqueIcon icon = LoadIconFile(call.Text(0));
    const bool loaded = bool(icon);
    if (loaded) {
        SendIcons(call.dialog.m_hWnd, icon.Get());
        call.dialog.m_icon = std::move(icon);
    }
    ReplyBool(call.result, loaded);
    return S_OK;
}

HRESULT CHtmlExternalKinds::SetParentIcon(ExternalCall& call)
{
    RETURN_HR_IF(E_ACCESSDENIED, !PageMayOpenFile(call.dialog, call.Text(0)));
    const HWND mainWindow = call.dialog.m_owner ? call.dialog.m_owner->m_hWnd : nullptr;
    UniqueIcon icon = LoadIconFile(call.Text(0));
    const bool loaded = bool(icon) && mainWindow;
    if (loaded) {
        ParentIcons& parents = TheParentIcons();
        ScopedLock lock(parents.lock);
        SendIcons(mainWindow, icon.Get());
        parents.icons[mainWindow] = std::move(icon);
    }
    ReplyBool(call.result, loaded);
    return S_OK;
}

HRESULT CHtmlExternalKinds::SetDialogClippingRect(ExternalCall& call)
{
    const RECT rect = ReadClipRect(call);
    CControlHtmlDlg& dialog = call.dialog;
    if (call.IsText(1) && SysStringLen(call.Text(1)) > 0) {
        ComPtr<Event> event;
        RETURN_IF_FAILED(MakeEvent(call, 15, event));
        event->m_text2 = BStr(call.Text(1));
        event->m_rect = rect;
        event->m_asyncId = NextAsyncCallId();
        RETURN_IF_FAILED(dialog.PostUIEvent(event.Get()));
        ReplyLong(call.result, event->m_asyncId);
        return S_OK;
    }
    {
        ScopedLock lock(dialog.m_clipLock);
        dialog.m_clipRect = rect;
    }
    dialog.UpdateClipRegion();
    ReplyBool(call.result, true);
    return S_OK;
}

HRESULT CHtmlExternalKinds::PinDialog(ExternalCall& call)
{
    if (call.count == 1 && call.IsText(0)) call.dialog.m_pinned = call.Decimal(0, 0) != 0;
    return ReplyText(call.result, call.dialog.m_pinned ? L"1" : L"0");
}

HRESULT CHtmlExternalKinds::MaximizeWindow(ExternalCall& call) { return ApplyShowState(call, kMaximize); }
HRESULT CHtmlExternalKinds::MinimizeWindow(ExternalCall& call) { return ApplyShowState(call, kMinimize); }
HRESULT CHtmlExternalKinds::RestoreWindow(ExternalCall& call) { return ApplyShowState(call, kRestore); }

HRESULT CHtmlExternalKinds::GetWindowState(ExternalCall& call)
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    ::GetWindowPlacement(call.dialog.m_hWnd, &placement);
    ReplyLong(call.result, LONG(placement.showCmd));
    return S_OK;
}

HRESULT CHtmlExternalKinds::GetHWND(ExternalCall& call)
{
    return ReplyText(call.result, FormatString(L"%I64d", int64_t(reinterpret_cast<intptr_t>(call.dialog.m_hWnd))));
}

HRESULT CHtmlExternalKinds::GetWindowPos(ExternalCall& call)
{
    RECT rect{};
    call.dialog.GetWindowRect(&rect);
    return ReplyText(call.result, FormatString(L"%d,%d", int(rect.left), int(rect.top)));
}

HRESULT CHtmlExternalKinds::SetWindowTitle(const ExternalCall& call, Event& event)
{
    const bool own = event.m_number1 == 0;
    event.m_value = own ? uint64_t(reinterpret_cast<uintptr_t>(call.dialog.m_hWnd)) : uint64_t(Signed64(call.Text(0)));
    event.m_text2 = BStr(call.Text(own ? 0 : 1));
    return S_OK;
}

HRESULT CHtmlExternalKinds::WindowSubscribeMsg(ExternalCall& call)
{
    const UINT message = UINT(wcstoul(call.Text(0), nullptr, 10));
    ScopedLock lock(call.dialog.m_subscriptionLock);
    call.dialog.m_messageSubscriptions[message].insert(CString(call.frame));
    ReplyBool(call.result, true);
    return S_OK;
}

HRESULT CHtmlExternalKinds::WindowUnsubscribeMsg(ExternalCall& call)
{
    auto& subscriptions = call.dialog.m_messageSubscriptions;
    const CString frame(call.frame);
    bool removed = false;
    ScopedLock lock(call.dialog.m_subscriptionLock);
    if (call.IsText(0)) {
        const auto at = subscriptions.find(UINT(wcstoul(call.Text(0), nullptr, 10)));
        if (at != subscriptions.end()) removed = RemoveSubscriber(subscriptions, at, frame);
    } else {
        for (auto at = subscriptions.begin(); at != subscriptions.end();) {
            const auto next = std::next(at);
            removed |= RemoveSubscriber(subscriptions, at, frame);
            at = next;
        }
    }
    ReplyBool(call.result, removed);
    return S_OK;
}

HRESULT CHtmlExternalKinds::SetCapture(ExternalCall& call)
{
    CControlHtmlDlg& dialog = call.dialog;
    ScopedLock lock(dialog.m_hookLock);
    if (dialog.m_eyedropper.ThreadExists())
        dialog.ExecuteScriptInFrame(L"OnEyedropCancel();", BStr(dialog.m_eyedropperFrame));
    dialog.m_eyedropper.Restart();
    dialog.m_eyedropperFrame = call.frame;
    dialog.m_eyedropperOn = true;
    ReplyBool(call.result, true);
    return S_OK;
}

HRESULT CHtmlExternalKinds::ResetCapture(ExternalCall& call)
{
    call.dialog.StopEyedropper();
    ReplyBool(call.result, true);
    return S_OK;
}

HRESULT CHtmlExternalKinds::GetCorvixWindowType(ExternalCall& call)
{
    return ReplyText(call.result, call.dialog.m_shell ? L"shell" : L"dialog");
}

HRESULT CHtmlExternalKinds::PostMessageToParent(ExternalCall& call)
{
    const UINT message = ParentMessage(call.Text(0));
    // Messages below WM_USER reach the parent's own commands (WM_COMMAND runs
    // menu commands of the main dialog): only pages at the full level send them.
    if (message < kFirstUserMessage && call.dialog.GetAccess().level != CControlHtmlDlg::kFullAccess)
        return E_ACCESSDENIED;
    const WPARAM wParam = WPARAM(Unsigned64(call.Text(1)));
    const LPARAM lParam = LPARAM(Signed64(call.Text(2)));
    ReplyBool(call.result, ::PostMessageW(::GetAncestor(call.dialog.m_hWnd, GA_PARENT), message, wParam, lParam) != 0);
    return S_OK;
}

HRESULT CHtmlExternalKinds::JsToC(ExternalCall& call)
{
    if (call.count < 1 || call.arguments[0].vt != VT_BSTR) return S_FALSE;
    const wchar_t* text = call.arguments[0].bstrVal ? call.arguments[0].bstrVal : L"";
    // The page's text is one log line: its line breaks cannot start lines of their own.
    WriteLogLine(EscapeControlChars(text));
    CString command, rest;
    SplitAtChar(command, rest, text, L',');
    if (!wcschr(text, L',') || command != L"mousedownclient") return S_FALSE;
    ComPtr<Event> event;
    RETURN_IF_FAILED(MakeEvent(call, 40, event));
    RETURN_IF_FAILED(call.dialog.PostUIEvent(event.Get()));
    ReplyLong(call.result, 1);
    return S_OK;
}

HRESULT CHtmlExternalKinds::DragDropWrapperEnable(ExternalCall& call)
{
    int flag = 1;
    if (call.IsText(0)) flag = call.Decimal(0, 1);
    else if (call.count > 0 && call.arguments[0].vt == VT_I4) flag = call.arguments[0].lVal;
    const ComPtr<IDeviceHelper> wrapper = GetProcessDragDropWrapper();
    const HWND target = ::GetWindow(call.dialog.GetBrowserWindow(), GW_CHILD);
    ReplyLong(call.result, wrapper ? wrapper->EnableDragDrop(target, flag) : E_UNEXPECTED);
    return S_OK;
}

HRESULT CHtmlExternalKinds::DragDropWrapperIsEnabled(ExternalCall& call)
{
    int enabled = 0;
    if (const ComPtr<IDeviceHelper> wrapper = GetProcessDragDropWrapper())
        wrapper->IsDragDropEnabled(::GetWindow(call.dialog.GetBrowserWindow(), GW_CHILD), &enabled);
    ReplyLong(call.result, enabled);
    return S_OK;
}

// ---- On the UI thread ----

HRESULT CHtmlExternalKinds::SetNamedClipRect(CControlHtmlDlg& dialog, Event& event)
{
    CControlHtmlDlg* window = nullptr;
    {
        ScopedLock lock(dialog.m_windowParamsLock);
        const auto found = dialog.m_childWindows.find(event.m_text2.ToString());
        if (found == dialog.m_childWindows.end()) return E_INVALIDARG;
        window = found->second;
    }
    if (!window || !window->m_hWnd) return E_UNEXPECTED;
    {
        ScopedLock lock(window->m_clipLock);
        window->m_clipRect = event.m_rect;
    }
    window->UpdateClipRegion();
    return S_OK;
}

HRESULT CHtmlExternalKinds::SetOffscreenConfig(CControlHtmlDlg& dialog, Event& event)
{
    // Text 1 says which fragment (0: before the page's own object), text 2 is its XML.
    (wcstol(event.m_text1.ToString(), nullptr, 10) != 0 ? dialog.m_sceneFragment2 : dialog.m_sceneFragment1) =
        event.m_text2.ToString();
    dialog.UpdateRenderObject();
    dialog.AnswerStarter(event, AsyncAnswer::Signed(0, 0));
    return S_OK;
}

HRESULT CHtmlExternalKinds::DragWindow(CControlHtmlDlg& dialog, Event& event)
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    const bool askDrag = event.m_kind == 40 || !ProcessVersionFlags().windows8;
    if (askDrag) {
        // The check waits for the user's next move or release; what its loop
        // takes in acts as itself.
        const CHtmlActingScope::Suspension waits;
        if (!::DragDetect(dialog.m_hWnd, cursor)) return S_OK;
    }
    ::ReleaseCapture();
    dialog.PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
    return S_OK;
}

HRESULT CHtmlExternalKinds::EnableResizingBorder(CControlHtmlDlg& dialog, Event& event)
{
    if (event.m_number2 > 0) return dialog.m_border.ShowAround(dialog.m_hWnd, event.m_number2) ? S_OK : E_FAIL;
    dialog.m_border.Close();
    return S_OK;
}

HRESULT CHtmlExternalKinds::SetWindowTitleOf(CControlHtmlDlg& dialog, Event& event)
{
    const HWND window = reinterpret_cast<HWND>(uintptr_t(event.m_value));
    const HRESULT hr = BoolToHResult(::SetWindowTextW(window, event.m_text2));
    dialog.AnswerStarter(event, AsyncAnswer::Signed(0, hr));
    return hr;
}

HRESULT CHtmlExternalKinds::SetFocusToBrowser(CControlHtmlDlg& dialog, Event&)
{
    ::SetFocus(dialog.GetBrowserWindow());
    return S_OK;
}

HRESULT CHtmlExternalKinds::TrackPopupMenu(CControlHtmlDlg& dialog, Event& event)
{
    CMenuXML menu;
    if (!menu.Load(event.m_text1) || !BuildPopupMenu(menu.m_menu, menu.m_items)) {
        dialog.AnswerStarter(event, AsyncAnswer::Null(event.m_asyncId));
        return E_FAIL;
    }
    int chosen = 0;
    {
        // The menu's loop runs the window's other work and page calls: each acts as itself.
        const CHtmlActingScope::Suspension waits;
        chosen = ::TrackPopupMenu(menu.m_menu.Get(), menu.m_flags | TPM_RETURNCMD, menu.m_x, menu.m_y, 0,
                                  dialog.m_hWnd, nullptr);
    }
    dialog.AnswerStarter(event, AsyncAnswer::Signed(event.m_asyncId, chosen));
    return S_OK;
}

HRESULT CHtmlExternalKinds::SelScreenArea(CControlHtmlDlg& dialog, Event& event)
{
    CCorvixMavrenDlg* owner = dialog.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    CScreenSelDlg picker(dialog.ViewTarget());
    INT_PTR chosen = IDCANCEL;
    {
        CModelessGuard modeless(owner);
        const CHtmlActingScope::Suspension waits;  // the picker's loop runs other work and page calls
        chosen = picker.DoModal();
    }
    event.m_text2 = BStr();
    if (chosen != IDOK) return S_OK;
    CKRXMLParser2 document;
    RETURN_IF_FAILED(document.CreateNew(L"configuration"));
    RETURN_IF_FAILED(document.SetAttributeInt64(L"hwnd", int64_t(reinterpret_cast<intptr_t>(picker.m_target))));
    const struct {
        const wchar_t* name;
        LONG value;
    } numbers[] = {{L"left", picker.m_selection.left},   {L"top", picker.m_selection.top},
                   {L"right", picker.m_selection.right}, {L"bottom", picker.m_selection.bottom},
                   {L"client", picker.m_client}};
    for (const auto& number : numbers) RETURN_IF_FAILED(document.SetAttributeInt(number.name, int(number.value)));
    RETURN_IF_FAILED(document.SetAttribute(L"desktop", picker.m_monitorName));
    CString xml;
    RETURN_IF_FAILED(document.GetXml(xml));
    event.m_text2 = BStr(xml);
    return S_OK;
}
