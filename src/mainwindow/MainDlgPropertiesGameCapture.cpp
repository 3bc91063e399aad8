// The "game:" group of the control surface: connecting the studio to a captured
// game through the outside game-source control, the input-hook threads, a page's
// control of the game window with a drawn cursor, the cursor settings; and the
// raw-input sweep of timer 108.
#include <algorithm>
#include <cwchar>
#include <iterator>
#include <map>
#include <type_traits>
#include <vector>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "platform/BStr.h"
#include "platform/HResult.h"

// ---- The auxiliary windows ----

namespace {

// Creates the window from its template when missing; the Win32 failure as HRESULT.
HRESULT EnsureCreated(CDialog& window)
{
    if (window.m_hWnd) return S_OK;
    ::SetLastError(ERROR_SUCCESS);
    if (window.Create(window.GetTemplateId())) return S_OK;
    const HRESULT hr = HResultFromLastError();
    return SUCCEEDED(hr) ? E_FAIL : hr;
}

// Input passes through a transparent window to the game beneath.
void SetInputTransparent(CWnd& window, bool transparent)
{
    if (!window.m_hWnd) return;
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    SetWindowLongPtrW(window, GWL_EXSTYLE,
                      transparent ? style | WS_EX_TRANSPARENT : style & ~LONG_PTR(WS_EX_TRANSPARENT));
}

// Moves (no activation; no size change without 'size') and shows, hides and shows again.
void ShowAt(CWnd& window, int x, int y, const SIZE* size = nullptr)
{
    if (!window.m_hWnd) return;
    window.SetWindowPos(HWND_TOPMOST, x, y, size ? size->cx : 0, size ? size->cy : 0,
                        SWP_NOACTIVATE | (size ? 0 : SWP_NOSIZE));
    window.ShowWindow(SW_SHOWNA);
    window.ShowWindow(SW_HIDE);
    window.ShowWindow(SW_SHOWNA);
}

void Hide(CWnd& window)
{
    if (window.m_hWnd) window.ShowWindow(SW_HIDE);
}

} // namespace

// ---- Plug-in calls ----

namespace {

// The texts of one call as BSTRs of the host's own, valid for the call.
class PluginArguments {
public:
    explicit PluginArguments(std::initializer_list<CString> arguments)
    {
        for (const CString& argument : arguments) {
            m_owned.emplace_back(argument);
            m_texts.push_back(m_owned.back().Get());
        }
    }
    BSTR* Texts() { return m_texts.data(); }
    UINT Count() const { return UINT(m_texts.size()); }

private:
    std::vector<BStr> m_owned;
    std::vector<BSTR> m_texts;
};

// The main window's own calls answer through the eye-tracker callback.
ComPtr<ICorvixScriptDllContext> PluginCallbackContext(MainDlgPlugins& plugins)
{
    ScopedLock lock(plugins.hostLock);
    return ComPtr<ICorvixScriptDllContext>(plugins.tobii.Get());
}

} // namespace

int CallContextPlugins(MainDlgPlugins& plugins, CGlobalScriptContext* context, const wchar_t* name,
                       std::initializer_list<CString> arguments)
{
    if (!context) return 0;
    PluginArguments texts(arguments);
    BStr reply;
    return context->CallPlugins(PluginCallbackContext(plugins).Get(), name, texts.Texts(), texts.Count(),
                                reply.Put());
}

int CallDefaultPlugins(CCorvixMavrenDlg& dlg, const wchar_t* name, std::initializer_list<CString> arguments)
{
    PluginArguments texts(arguments);
    BStr reply;
    return dlg.CallScriptPlugin(PluginCallbackContext(dlg.m_plugins).Get(), name, texts.Texts(), texts.Count(),
                                reply.Put(), true);
}

// ---- Raw input ----

void CCorvixMavrenDlg::SweepRawInputRegistrations()
{
    ScopedLock lock(m_timers.gameLock);
    UINT count = 0;
    if (GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE)) == UINT(-1) || count == 0) return;
    std::vector<RAWINPUTDEVICE> devices(count);
    const UINT read = GetRegisteredRawInputDevices(devices.data(), &count, sizeof(RAWINPUTDEVICE));
    if (read == UINT(-1)) return;
    devices.resize(read);
    for (const RAWINPUTDEVICE& device : devices)
        for (const MainDlgGameControl::Usage& watched : m_gameControl.watchedUsages)
            if (device.usUsagePage == watched.page && device.usUsage == watched.usage) {
                RAWINPUTDEVICE removal{watched.page, watched.usage, RIDEV_REMOVE, nullptr};
                RegisterRawInputDevices(&removal, 1, sizeof removal);
            }
}

namespace {

using Row = MainDlgPropertyRow;
using Dlg = CCorvixMavrenDlg;

CString Number(const wchar_t* format, auto value)
{
    CString text;
    text.Format(format, value);
    return text;
}

// ---- Connect ----

struct ConnectRequest {
    uint32_t type = 0;
    uint32_t processId = 0;
    uint64_t window = 0;
};

// "key:value" items joined by '&': "type" first decides how "pid" and "handle" read.
ConnectRequest ParseConnect(const wchar_t* value)
{
    std::vector<CString> items;
    SplitToVector(items, value, L'&');
    std::map<CString, CString> pairs;
    for (const CString& item : items) {
        CString key, text;
        SplitAtChar(key, text, item, L':');
        pairs[key] = text;
    }
    const auto read = [&](const wchar_t* key) {
        const auto found = pairs.find(key);
        return found != pairs.end() ? found->second : CString();
    };
    ConnectRequest request;
    request.type = uint32_t(wcstoul(read(L"type"), nullptr, 10));
    if (request.type == 0) {
        request.processId = uint32_t(wcstoul(read(L"pid"), nullptr, 10));
        request.window = _wcstoui64(read(L"handle"), nullptr, 10);
    } else {
        request.window = uint64_t(_wcstoi64(read(L"handle"), nullptr, 10));
    }
    return request;
}

HRESULT GetConnect(Dlg& dlg, CString& value, const PropertyRequest&)
{
    const MainDlgGameControl& game = dlg.m_gameControl;
    value.Format(L"pid:%u&handle:%I64u&type:%u", game.processId, game.window, game.type);
    return S_OK;
}

// Points each overlay layer's own window at the game (type 1) or at nothing, and
// attaches the layer's overlay component to the game. Outside the overlay lock:
// a window that shows or hides tells the pages, and the component may call back.
void AttachOverlayLayers(Dlg& dlg, const ConnectRequest& request, const CString& uniqueId)
{
    MainDlgGameControl& game = dlg.m_gameControl;
    const bool follow = request.type == 1 && request.window;
    const HWND gameWindow = reinterpret_cast<HWND>(request.window);
    ComPtr<CCorvixMavrenOverlayLayer> layers[std::extent_v<decltype(Dlg::m_overlayLayers)>];
    {
        ScopedLock lock(dlg.m_overlayLock);
        std::copy(std::begin(dlg.m_overlayLayers), std::end(dlg.m_overlayLayers), std::begin(layers));
    }
    for (size_t n = 0; n < std::size(layers); ++n) {
        const ComPtr<CCorvixMavrenOverlayLayer>& layer = layers[n];
        COverlayDlg& window = game.layerWindows[n];
        window.m_events = &dlg.m_appEventHandlers;
        LONG width = 0, height = 0;
        if (follow && SUCCEEDED(EnsureCreated(window))) {
            SetInputTransparent(window, true);
            window.SetTarget(gameWindow);
            RECT client{};
            GetClientRect(gameWindow, &client);
            width = client.right - client.left;
            height = client.bottom - client.top;
        } else {
            window.SetTarget(nullptr);
        }
        window.m_listener.Reset();
        if (!layer || !layer->m_overlay) continue;
        uint32_t flags = layer->m_flags | dlg.m_options.overlaySettings;
        if (follow) {
            window.m_listener = layer->m_overlay;
            window.m_flags = flags;
        }
        if (request.type == 1) flags |= 8;
        layer->m_overlay->Connect(nullptr, request.processId,
                                  request.type == 1 ? uint64_t(reinterpret_cast<UINT_PTR>(window.m_hWnd)) : request.window,
                                  LONG(flags), width, height, 0, request.type != 1 ? BStr(uniqueId).Get() : nullptr);
    }
}


HRESULT SetConnect(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    MainDlgGameControl& game = dlg.m_gameControl;
    // The windows are the studio's thread's own; one made without a target hides
    // and tells the pages: no lock is held across it.
    for (COverlayDlg& window : game.followWindows) window.m_events = &dlg.m_appEventHandlers;
    for (CDialog* window : {static_cast<CDialog*>(&game.cursorWindow), static_cast<CDialog*>(&game.hideWindow),
                            static_cast<CDialog*>(&game.followWindows[0]), static_cast<CDialog*>(&game.followWindows[1])})
        RETURN_IF_FAILED(EnsureCreated(*window));
    if (!game.callback) {
        RETURN_IF_FAILED(CCorvixGameSourceControlCB::CreateInstance(game.callback));
        game.callback->m_owner.Attach(&dlg);
    }
    if (!game.control) RETURN_IF_FAILED(game.control.CreateInstance(CLSID_GameSourceControl, nullptr, CLSCTX_ALL));

    const ConnectRequest connect = ParseConnect(value);
    const CString uniqueId = dlg.m_settings.GetGsUniqueId();
    AttachOverlayLayers(dlg, connect, uniqueId);
    // Outside the overlay lock: the control may call back into the studio.
    DWORD processId = connect.processId;
    if (connect.type == 1 && connect.window)
        GetWindowThreadProcessId(reinterpret_cast<HWND>(connect.window), &processId);
    if (processId)
        game.control->Connect(processId, BStr(uniqueId), static_cast<ICorvixGameSourceControlCB*>(game.callback.Get()));
    else
        game.control->Connect(0, nullptr, nullptr);

    game.type = connect.type;
    game.processId = processId;
    game.window = connect.window;
    CString release(L"0");
    dlg.AccessProperty(L"game:control", release, 0, UINT(request.level));
    return S_OK;
}

} // namespace

void DisconnectGameSourceControl(MainDlgGameControl& game)
{
    if (game.control) game.control->Connect(0, nullptr, nullptr);
    if (game.callback) game.callback->m_owner.Detach();
}

namespace {

// ---- Hook threads ----

void RemovePluginHookThread(Dlg& dlg)
{
    uint32_t& thread = dlg.m_gameControl.pluginHookThread;
    if (!thread) return;
    CallDefaultPlugins(dlg, L"Corvix.System.HotkeysHookRemoveThread", {Number(L"%u", thread)});
    thread = 0;
}

void StopHookThreads(Dlg& dlg)
{
    RemovePluginHookThread(dlg);
    dlg.m_hookThread.Stop();
    dlg.m_hookMsgThread.Stop();
}

HRESULT GetHook(Dlg& dlg, CString& value, const PropertyRequest&)
{
    property_text::FormatInt(value,
                             (dlg.m_gameControl.pluginHookThread ? 8 : 0) | (dlg.m_hookMsgThread.IsRunning() ? 4 : 0));
    return S_OK;
}

// The message thread starts with the options; with bit value 8 the hotkey
// plug-ins hook for it, else the overlay hook thread does.
HRESULT SetHook(Dlg& dlg, CString& value, const PropertyRequest&)
{
    const uint32_t options = uint32_t(wcstoul(value, nullptr, 10));
    StopHookThreads(dlg);
    if (!options) return S_OK;
    dlg.m_hookMsgThread.m_options = options;
    HRESULT hr = dlg.m_hookMsgThread.Start();
    if (SUCCEEDED(hr) && !(options & 8)) {
        dlg.m_hookThread.SetPrimaryListener(dlg.m_hookMsgThread.ThreadId());
        hr = dlg.m_hookThread.Start();
        if (SUCCEEDED(hr)) return hr;
    } else if (SUCCEEDED(hr)) {
        dlg.m_gameControl.pluginHookThread = dlg.m_hookMsgThread.ThreadId();
        CallDefaultPlugins(dlg, L"Corvix.System.HotkeysHookAddThread",
                           {Number(L"%u", dlg.m_gameControl.pluginHookThread)});
        return S_OK;
    }
    StopHookThreads(dlg);
    return hr;
}

HRESULT GetHookMode(Dlg& dlg, CString& value, const PropertyRequest&)
{
    property_text::FormatUInt(value, dlg.m_hookThread.GetSecondaryListener());
    return S_OK;
}

HRESULT SetHookMode(Dlg& dlg, CString& value, const PropertyRequest&)
{
    dlg.m_hookThread.SetSecondaryListener(DWORD(wcstoul(value, nullptr, 10)));
    return S_OK;
}

// ---- Cursor ----

struct CursorSetting {
    uint32_t id;
    bool system;
};

// "sys:" and an id names a system cursor, anything else a cursor of the module.
// The get's own forms, "sys::<id>" and ":<id>", read back as they were written.
CursorSetting ParseCursor(const wchar_t* value)
{
    const bool system = wcsncmp(value, L"sys:", 4) == 0;
    const wchar_t* number = system ? value + 4 : value;
    if (*number == L':') ++number;
    return {uint32_t(wcstoul(number, nullptr, 10)), system};
}

// The drawn cursor takes the shape the control was given.
void ApplyCursor(Dlg& dlg, const CursorSetting& cursor)
{
    dlg.m_gameControl.cursorWindow.LoadCursorShape(uint16_t(cursor.id), cursor.system);
}

// The control, then the drawn cursor, take the cursor module.
void SendCursorModule(Dlg& dlg, const CString& module)
{
    dlg.m_gameControl.control->SetCursorModule(module.IsEmpty() ? nullptr : BStr(module).Get());
    dlg.m_gameControl.cursorWindow.LoadResourceModule(module);
}

HRESULT GetGameCursor(Dlg& dlg, CString& value, const PropertyRequest&)
{
    MainDlgGameControl& game = dlg.m_gameControl;
    ScopedLock lock(game.cursorLock);
    value.Format(L"%s:%u", game.systemCursor ? L"sys:" : L"", game.cursorId);
    return S_OK;
}

HRESULT SetGameCursor(Dlg& dlg, CString& value, const PropertyRequest&)
{
    MainDlgGameControl& game = dlg.m_gameControl;
    const CursorSetting cursor = ParseCursor(value);
    bool changed;
    {
        ScopedLock lock(game.cursorLock);
        changed = game.cursorId != cursor.id || (game.systemCursor != 0) != cursor.system;
        game.cursorId = cursor.id;
        game.systemCursor = cursor.system;
    }
    if (!changed || !game.control) return S_OK;
    if (cursor.system)
        game.control->SetSystemCursor(cursor.id);
    else
        game.control->SetCursor(cursor.id);
    ApplyCursor(dlg, cursor);
    return S_OK;
}

HRESULT GetGameCursorModule(Dlg& dlg, CString& value, const PropertyRequest&)
{
    ScopedLock lock(dlg.m_gameControl.cursorLock);
    value = dlg.m_gameControl.cursorModule;
    return S_OK;
}

HRESULT SetGameCursorModule(Dlg& dlg, CString& value, const PropertyRequest&)
{
    MainDlgGameControl& game = dlg.m_gameControl;
    bool changed;
    {
        ScopedLock lock(game.cursorLock);
        changed = game.cursorModule != value;
        game.cursorModule = value;
    }
    if (changed && game.control) SendCursorModule(dlg, value);
    return S_OK;
}

// ---- Control ----

HRESULT GetControl(Dlg& dlg, CString& value, const PropertyRequest&)
{
    property_text::FormatInt64(value, dlg.m_gameControl.controlled);
    return S_OK;
}

void SetFollowWindowsTransparent(MainDlgGameControl& game, bool transparent)
{
    for (COverlayDlg& window : game.followWindows) SetInputTransparent(window, transparent);
}

// Hands the game window to the page: the drawn cursor replaces the hidden system
// cursor and the control, the hooks and the message thread route input to it.
HRESULT TakeControl(Dlg& dlg, int64_t window)
{
    MainDlgGameControl& game = dlg.m_gameControl;
    if (game.type == 1)
        RETURN_HR_IF(E_INVALIDARG, uint64_t(window) != game.window ||
                                       GetForegroundWindow() != reinterpret_cast<HWND>(window));
    CursorSetting cursor;
    CString module;
    {
        ScopedLock lock(game.cursorLock);
        cursor = {game.cursorId, game.systemCursor != 0};
        module = game.cursorModule;
    }
    {
        ScopedLock lock(dlg.m_overlayLock);
        POINT mouse{};
        GetCursorPos(&mouse);
        const POINT hotspot = game.cursorWindow.m_cursor ? game.cursorWindow.m_hotspot : POINT{};
        ShowAt(game.cursorWindow, mouse.x - hotspot.x, mouse.y - hotspot.y);
        const SIZE dot{1, 1};
        ShowAt(game.hideWindow, mouse.x, mouse.y, &dot);
    }
    ::SetCursor(nullptr);
    game.control->BeginControl(0);
    game.control->SetControlledWindow(game.type != 0 ? 0 : uint64_t(window));
    if (game.pluginHookThread)
        CallDefaultPlugins(dlg, L"Corvix.System.HotkeysHookControl",
                           {Number(L"%I64d", window), Number(L"%u", game.type)});
    else
        dlg.m_hookThread.SetTarget(reinterpret_cast<HWND>(window), 0, game.type);
    dlg.m_hookMsgThread.SetRouting(LONG_PTR(window), LONG(game.type));
    if (cursor.system)
        game.control->SetSystemCursor(cursor.id);
    else
        game.control->SetCursor(cursor.id);
    ApplyCursor(dlg, cursor);
    SendCursorModule(dlg, module);
    {
        ScopedLock lock(dlg.m_overlayLock);
        SetFollowWindowsTransparent(game, false);
    }
    if (game.type == 1) ::SetCapture(dlg.GetSafeHwnd());
    game.controlled = window;
    return S_OK;
}

HRESULT ReleaseControl(Dlg& dlg)
{
    MainDlgGameControl& game = dlg.m_gameControl;
    if (game.type == 1) ReleaseCapture();
    game.control->EndControl(0);
    if (game.pluginHookThread)
        CallDefaultPlugins(dlg, L"Corvix.System.HotkeysHookControl", {L"0", Number(L"%u", game.type)});
    else
        dlg.m_hookThread.SetTarget(nullptr, 0, game.type);
    dlg.m_hookMsgThread.SetRouting(0, LONG(game.type));
    {
        ScopedLock lock(dlg.m_overlayLock);
        Hide(game.cursorWindow);
        Hide(game.hideWindow);
        SetFollowWindowsTransparent(game, true);
    }
    game.controlled = 0;
    return S_OK;
}

HRESULT SetControl(Dlg& dlg, CString& value, const PropertyRequest&)
{
    RETURN_HR_IF(E_UNEXPECTED, !dlg.m_gameControl.control);
    const int64_t window = _wtoi64(value);
    return window ? TakeControl(dlg, window) : ReleaseControl(dlg);
}

HRESULT GetControlOverlay(Dlg& dlg, CString& value, const PropertyRequest&)
{
    property_text::FormatInt(value, dlg.m_hookMsgThread.IsRoutingActive() ? 1 : 0);
    return S_OK;
}

HRESULT SetControlOverlay(Dlg& dlg, CString& value, const PropertyRequest&)
{
    MainDlgGameControl& game = dlg.m_gameControl;
    RETURN_HR_IF(E_UNEXPECTED, !game.control || !game.controlled);
    dlg.m_hookMsgThread.SetRouting(_wtoi(value) ? LONG_PTR(game.controlled) : 0, LONG(game.type));
    return S_OK;
}

const Row kGameCaptureRows[] = {
    {L"game:connect", &GetConnect, &SetConnect},
    Row{L"game:hook", &GetHook, &SetHook}.Takes(value_kind::Number().Empty(L"stops the input-hook threads, as \"0\" does")),
    Row{L"game:hook_extid", &GetHookMode, &SetHookMode}.Takes(value_kind::Number().Empty(L"sets 0")),
    Row{L"game:control", &GetControl, &SetControl}.Takes(value_kind::Number()),
    Row{L"game:controloverlay", &GetControlOverlay, &SetControlOverlay}.Takes(value_kind::Flag()),
    {L"game:cursor", &GetGameCursor, &SetGameCursor},
    {L"game:cursordll", &GetGameCursorModule, &SetGameCursorModule},
};

} // namespace

std::span<const MainDlgPropertyRow> GameCapturePropertyRows() { return kGameCaptureRows; }
