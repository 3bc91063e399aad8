// Follows the removable volume that holds an instance's root: a message-only
// window on a thread of its own registers for the volume's device
// notifications. When the system asks to remove the volume, every handle the
// instance holds on it is closed before the answer, and the root moves to the
// system drive.
#pragma once

#include <windows.h>

#include <dbt.h>

#include "core/AMThread2.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/String.h"

class FileManager;

class DeviceNotificationHandler : public CAMThread2 {
public:
    static constexpr wchar_t kWindowClass[] = L"CorvixDeviceNotificationWindowClass";
    static constexpr wchar_t kWindowName[] = L"CorvixDeviceNotificationWindow";

    explicit DeviceNotificationHandler(FileManager* owner);
    // Ends the window thread; a root move it is waiting to make is dropped.
    ~DeviceNotificationHandler() override;
    DeviceNotificationHandler(const DeviceNotificationHandler&) = delete;
    DeviceNotificationHandler& operator=(const DeviceNotificationHandler&) = delete;

    // Takes the handle of the volume of 'drive' ("E:") and watches it. The window
    // of a volume watched before ends first, and a root move it is waiting to make
    // is dropped: the caller is setting a new root. Called by one thread at a time
    // (the instance's, under its manager lock).
    void WatchVolume(HANDLE volume, const CString& drive);

    HWND Window();
    FileManager* Owner() const { return m_owner; }

private:
    DWORD ThreadProc() override;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnDeviceChange(HWND window, WPARAM event, const DEV_BROADCAST_HDR* header);
    // Destroys the window on its own thread and waits for the thread.
    void EndWindowThread();
    void RegisterNotification(HWND window);
    void UnregisterNotification();

    FileManager* m_owner;
    UniqueHandle m_volume;
    CString m_drive;
    HDEVNOTIFY m_notification = nullptr;
    CriticalSection m_lock;
    HWND m_window = nullptr;
    UniqueHandle m_readyEvent;       // the window exists, or its thread ended
    UniqueHandle m_supersededEvent;  // manual reset: a root move waiting for the instance is dropped
};
