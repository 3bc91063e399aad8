// The window that follows the root's removable volume: a removal query closes
// every handle the instance holds on the volume and moves the root to the
// system drive; instances keep windows of their own.
#include <atomic>
#include <functional>
#include <thread>

#include "common/WaitUntil.h"
#include "platform/BStr.h"
#include "plugins/filemanager/FileManager.h"
#include "ManagedFolder.h"

namespace {

using DeviceNotifications = ManagedFolderTest;

// A handle standing for the volume: the root folder, opened as the watches open it
// but without sharing deletion, so the folder cannot go while the handle is open.
HANDLE OpenStandIn(const CString& folder)
{
    return CreateFileW(folder, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

LRESULT SendDeviceEvent(HWND window, WPARAM event, HANDLE volume)
{
    DEV_BROADCAST_HANDLE broadcast{};
    broadcast.dbch_size = sizeof(broadcast);
    broadcast.dbch_devicetype = DBT_DEVTYP_HANDLE;
    broadcast.dbch_handle = volume;
    return SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&broadcast));
}

std::vector<HWND> NotificationWindows()
{
    std::vector<HWND> windows;
    for (HWND window = nullptr; (window = FindWindowExW(HWND_MESSAGE, window, DeviceNotificationHandler::kWindowClass,
                                                        DeviceNotificationHandler::kWindowName));)
        windows.push_back(window);
    return windows;
}

TEST_F(DeviceNotifications, ARemovalQueryFreesTheVolumeAndMovesTheRootToTheSystemDrive)
{
    JournalContext page;
    FileManager manager(&page, L"mp4");
    BStr error;
    ASSERT_EQ(manager.SetRoot(BStr(m_root), error.Put()), S_OK);
    const HANDLE volume = OpenStandIn(m_root);
    manager.DeviceHandler().WatchVolume(volume, m_root.Left(2));
    const HWND window = manager.DeviceHandler().Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(NotificationWindows(), std::vector<HWND>{window});

    EXPECT_EQ(SendDeviceEvent(window, DBT_DEVICEQUERYREMOVE, volume), TRUE);
    EXPECT_EQ(manager.Root(), L"C:\\");
    EXPECT_GT(CountOf(EventsOf(page), L"RootDirectoryChanged"), 0u);
    // Neither the volume handle nor a watch holds the old root any more: it goes at once.
    EXPECT_TRUE(RemoveDirectoryW(m_root));
    EXPECT_EQ(GetFileAttributesW(m_root), INVALID_FILE_ATTRIBUTES);

    // The removal done, the window and its thread end.
    SendDeviceEvent(window, DBT_DEVICEREMOVECOMPLETE, volume);
    EXPECT_TRUE(WaitUntil([&] { return manager.DeviceHandler().Window() == nullptr; }));
    EXPECT_TRUE(NotificationWindows().empty());
}

// The window's class is registered for the program's module, the window names
// none; its end answers 1 and ends its thread.
TEST_F(DeviceNotifications, TheWindowsClassIsTheProgramsAndItsEndEndsTheThread)
{
    FileManager manager(nullptr, L"mp4");
    manager.DeviceHandler().WatchVolume(OpenStandIn(m_root), m_root.Left(2));
    const HWND window = manager.DeviceHandler().Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetClassLongPtrW(window, GCLP_HMODULE), reinterpret_cast<ULONG_PTR>(GetModuleHandleW(nullptr)));
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_HINSTANCE), 0);
    EXPECT_EQ(SendMessageW(window, WM_DESTROY, 0, 0), TRUE);
    EXPECT_TRUE(WaitUntil([&] { return manager.DeviceHandler().Window() == nullptr; }));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(DeviceNotifications, EveryInstanceHasAWindowOfItsOwn)
{
    for (int round = 0; round < 2; ++round) {
        FileManager first(nullptr, L"mp4"), second(nullptr, L"mp4");
        first.DeviceHandler().WatchVolume(OpenStandIn(m_root), m_root.Left(2));
        second.DeviceHandler().WatchVolume(OpenStandIn(m_root), m_root.Left(2));
        const HWND one = first.DeviceHandler().Window(), two = second.DeviceHandler().Window();
        ASSERT_NE(one, nullptr);
        ASSERT_NE(two, nullptr);
        EXPECT_NE(one, two);
        EXPECT_EQ(NotificationWindows().size(), 2u);
        // A new volume gets a new window in place of the old one.
        second.DeviceHandler().WatchVolume(OpenStandIn(m_root), m_root.Left(2));
        EXPECT_NE(second.DeviceHandler().Window(), nullptr);
        EXPECT_EQ(NotificationWindows().size(), 2u);
    }
    EXPECT_TRUE(NotificationWindows().empty());
}

// A page context that, once armed, holds the manager lock inside the first
// event of a load and there sets a new volume, as SetRoot does.
class SettingVolumeContext : public JournalContext {
public:
    std::function<void()> whileHeld;
    std::atomic<bool> armed{false};
    HRESULT STDMETHODCALLTYPE Callback(const wchar_t* function, BSTR* parameters, UINT count) override
    {
        if (armed.exchange(false) && whileHeld) whileHeld();
        return JournalContext::Callback(function, parameters, count);
    }
};

TEST_F(DeviceNotifications, ANewVolumeSetWhileTheRootMoveWaitsSupersedesIt)
{
    SettingVolumeContext page;
    FileManager manager(&page, L"mp4");
    BStr error;
    ASSERT_EQ(manager.SetRoot(BStr(m_root), error.Put()), S_OK);
    // The collector's walk over: the next event is the reload's.
    ASSERT_TRUE(WaitUntil([&] { return CountOf(EventsOf(page), L"ListUpdated") >= 2; }));
    const HANDLE oldVolume = OpenStandIn(m_root);
    manager.DeviceHandler().WatchVolume(oldVolume, m_root.Left(2));
    const HWND window = manager.DeviceHandler().Window();
    ASSERT_NE(window, nullptr);

    std::atomic<bool> queried{false}, answered{false}, reloaded{false};
    LRESULT answer = 0;
    std::thread query;
    const HANDLE newVolume = OpenStandIn(m_root);
    page.whileHeld = [&] {
        query = std::thread([&] {
            queried = true;
            answer = SendDeviceEvent(window, DBT_DEVICEQUERYREMOVE, oldVolume);
            answered = true;
        });
        WaitUntil([&] { return queried.load(); });
        Sleep(300);  // the move waits for the lock held here
        EXPECT_FALSE(answered);
        manager.DeviceHandler().WatchVolume(newVolume, m_root.Left(2));
    };
    page.armed = true;
    std::thread reload([&] {
        manager.ChangeDirectory(BStr(L"\\"), error.Put());
        reloaded = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return answered && reloaded; }));
    reload.join();
    if (query.joinable()) query.join();
    EXPECT_EQ(answer, TRUE);
    EXPECT_EQ(manager.Root(), m_root);
    DWORD flags = 0;
    EXPECT_TRUE(GetHandleInformation(newVolume, &flags)) << "the new volume stays held";
    EXPECT_NE(manager.DeviceHandler().Window(), nullptr);
    EXPECT_EQ(NotificationWindows().size(), 1u);
}

} // namespace
