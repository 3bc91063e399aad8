#include "plugins/filemanager/DeviceNotificationHandler.h"

#include "plugins/filemanager/FileManager.h"

namespace {

// The class belongs to the program's main module; the window names no instance.
HINSTANCE ProgramModule() { return GetModuleHandleW(nullptr); }

// The window class is registered once per process while any window thread
// needs it: a second instance's thread shares it instead of failing.
class WindowClassUse {
public:
    explicit WindowClassUse(WNDPROC procedure)
    {
        ScopedLock lock(Lock());
        if (Users() == 0) {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof(windowClass);
            windowClass.lpfnWndProc = procedure;
            windowClass.hInstance = ProgramModule();
            windowClass.lpszClassName = DeviceNotificationHandler::kWindowClass;
            if (!RegisterClassExW(&windowClass)) return;
        }
        ++Users();
        m_held = true;
    }
    ~WindowClassUse()
    {
        if (!m_held) return;
        ScopedLock lock(Lock());
        if (--Users() == 0) UnregisterClassW(DeviceNotificationHandler::kWindowClass, ProgramModule());
    }
    WindowClassUse(const WindowClassUse&) = delete;
    WindowClassUse& operator=(const WindowClassUse&) = delete;
    explicit operator bool() const { return m_held; }

private:
    static CriticalSection& Lock()
    {
        static CriticalSection lock;
        return lock;
    }
    static int& Users()
    {
        static int users = 0;
        return users;
    }
    bool m_held = false;
};

CString SystemDriveRoot()
{
    wchar_t windows[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    return length >= 3 && length < MAX_PATH ? CString(windows).Left(3) : CString(L"C:\\");
}

} // namespace

DeviceNotificationHandler::DeviceNotificationHandler(FileManager* owner)
    : CAMThread2(FALSE),
      m_owner(owner),
      m_readyEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_supersededEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

DeviceNotificationHandler::~DeviceNotificationHandler()
{
    SetEvent(m_supersededEvent.Get());
    EndWindowThread();
}

HWND DeviceNotificationHandler::Window()
{
    ScopedLock lock(m_lock);
    return m_window;
}

void DeviceNotificationHandler::WatchVolume(HANDLE volume, const CString& drive)
{
    UniqueHandle incoming(volume);
    // Not under the lock: the window's own end takes it.
    SetEvent(m_supersededEvent.Get());
    EndWindowThread();
    ResetEvent(m_supersededEvent.Get());
    {
        ScopedLock lock(m_lock);
        m_volume = std::move(incoming);
        m_drive = drive;
    }
    CreateAndWait(m_readyEvent.Get());
}

void DeviceNotificationHandler::EndWindowThread()
{
    if (!ThreadExists()) return;
    if (const HWND window = Window()) PostMessageW(window, WM_CLOSE, 0, 0);
    Close(0);
    ScopedLock lock(m_lock);
    m_volume.Reset();  // a thread that never made its window leaves the handle
}

DWORD DeviceNotificationHandler::ThreadProc()
{
    const WindowClassUse windowClass(&WindowProc);
    HWND window = windowClass ? CreateWindowExW(0, kWindowClass, kWindowName, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                                nullptr, this)
                              : nullptr;
    if (!window) {
        SetEvent(m_readyEvent.Get());
        return 1;
    }
    {
        ScopedLock lock(m_lock);
        m_window = window;
    }
    ShowWindow(window, SW_HIDE);
    SetEvent(m_readyEvent.Get());
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // A loop that failed leaves the window: it goes before its class does.
    if (IsWindow(window)) DestroyWindow(window);
    ScopedLock lock(m_lock);
    m_window = nullptr;
    return 0;
}

void DeviceNotificationHandler::RegisterNotification(HWND window)
{
    ScopedLock lock(m_lock);
    DEV_BROADCAST_HANDLE filter{};
    filter.dbch_size = sizeof(filter);
    filter.dbch_devicetype = DBT_DEVTYP_HANDLE;
    filter.dbch_handle = m_volume.Get();
    m_notification = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void DeviceNotificationHandler::UnregisterNotification()
{
    if (m_notification) UnregisterDeviceNotification(m_notification);
    m_notification = nullptr;
}

LRESULT CALLBACK DeviceNotificationHandler::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        auto* handler = static_cast<DeviceNotificationHandler*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handler));
        handler->RegisterNotification(window);
        return TRUE;
    }
    auto* handler = reinterpret_cast<DeviceNotificationHandler*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!handler) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_DEVICECHANGE)
        return handler->OnDeviceChange(window, wParam, reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam));
    ScopedLock lock(handler->m_lock);
    if (message != WM_DESTROY) return DefWindowProcW(window, message, wParam, lParam);
    handler->UnregisterNotification();
    handler->m_volume.Reset();
    PostQuitMessage(0);
    return TRUE;
}

LRESULT DeviceNotificationHandler::OnDeviceChange(HWND window, WPARAM event, const DEV_BROADCAST_HDR* header)
{
    if (!header || header->dbch_devicetype != DBT_DEVTYP_HANDLE) return TRUE;
    if (event == DBT_DEVICEREMOVECOMPLETE) {
        {
            ScopedLock lock(m_lock);
            UnregisterNotification();
            m_volume.Reset();
        }
        DestroyWindow(window);
        return TRUE;
    }
    if (event != DBT_DEVICEQUERYREMOVE) return TRUE;
    CString drive;
    {
        ScopedLock lock(m_lock);
        if (!m_volume) return TRUE;
        m_volume.Reset();
        drive = m_drive;
    }
    // The removal goes on only when nothing holds the volume: the instance's
    // folder watches on it close now, before the answer. The root's move waits for
    // the instance outside this handler's lock, and gives way to a new root.
    m_owner->CloseWatchesOnVolume(drive);
    m_owner->MoveRootOffVolume(drive, SystemDriveRoot(), m_supersededEvent.Get());
    return TRUE;
}
