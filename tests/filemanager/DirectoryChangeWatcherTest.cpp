#include <atomic>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "common/Test.h"
#include "common/WaitUntil.h"
#include "core/StringHelpers.h"
#include "plugins/filemanager/DirectoryChangeWatcher.h"

namespace {

using Lines = std::vector<CString>;

// Keeps what it is told as lines; a change after 'closed' is set counts as late.
class RecordingHandler : public DirectoryChangeHandler {
public:
    void OnAdded(const CString& path) override { Add(L"added " + path); }
    void OnRemoved(const CString& path) override { Add(L"removed " + path); }
    void OnRenamed(const CString& oldPath, const CString& newPath) override { Add(L"renamed " + oldPath + L" > " + newPath); }
    void OnModified(const CString& path) override { Add(L"modified " + path); }
    void OnWatchStarted(DWORD error, const CString& folder) override { Add(FormatString(L"started %u ", error) + folder); }
    void OnWatchStopped(const CString& folder) override { Add(L"stopped " + folder); }

    Lines Changes()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        Lines changes;
        for (const CString& line : m_lines)
            if (!StringStartsWith(line, L"started") && !StringStartsWith(line, L"stopped")) changes.push_back(line);
        return changes;
    }
    Lines All()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines;
    }
    bool Has(const CString& line)
    {
        const Lines lines = All();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::atomic<bool> closed{false};
    std::atomic<int> late{0};

private:
    void Add(const CString& line)
    {
        const bool change = !StringStartsWith(line, L"started") && !StringStartsWith(line, L"stopped");
        if (change && closed) ++late;
        std::lock_guard<std::mutex> lock(m_lock);
        m_lines.push_back(line);
    }
    std::mutex m_lock;
    Lines m_lines;
};

class DirectoryChangeWatching : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() /
                   (L"corvix-watch-" + std::to_wstring(GetCurrentProcessId()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        m_handler = std::make_shared<RecordingHandler>();
    }
    void TearDown() override
    {
        m_watcher.reset();
        m_handler.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    CString Folder() const { return m_folder.wstring().c_str(); }
    CString Path(const wchar_t* name) const { return (m_folder / name).wstring().c_str(); }
    void Write(const wchar_t* name, const char* text = "x") const
    {
        std::ofstream(m_folder / name, std::ios::binary) << text;
    }
    DWORD Watch() { return m_watcher->Watch(Folder(), kFilter, m_handler); }

    static constexpr DWORD kFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                     FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
    std::filesystem::path m_folder;
    std::unique_ptr<DirectoryChangeWatcher> m_watcher = std::make_unique<DirectoryChangeWatcher>();
    std::shared_ptr<RecordingHandler> m_handler;
};

TEST_F(DirectoryChangeWatching, ChangesInTheFolderReachTheHandlerInOrder)
{
    ASSERT_EQ(Watch(), 0u);
    EXPECT_TRUE(m_handler->Has(L"started 0 " + Folder()));
    Write(L"a.txt");
    ASSERT_TRUE(WaitUntil([&] { return m_handler->Has(L"added " + Path(L"a.txt")); }));
    ASSERT_TRUE(MoveFileW(Path(L"a.txt"), Path(L"b.txt")));
    ASSERT_TRUE(WaitUntil([&] { return m_handler->Has(L"renamed " + Path(L"a.txt") + L" > " + Path(L"b.txt")); }));
    ASSERT_TRUE(DeleteFileW(Path(L"b.txt")));
    ASSERT_TRUE(WaitUntil([&] { return m_handler->Has(L"removed " + Path(L"b.txt")); }));
    const Lines changes = m_handler->Changes();
    EXPECT_EQ(changes.front(), L"added " + Path(L"a.txt"));
    EXPECT_EQ(changes.back(), L"removed " + Path(L"b.txt"));

    EXPECT_EQ(m_watcher->Unwatch(m_handler.get()), 1);
    EXPECT_TRUE(m_handler->Has(L"stopped " + Folder()));
    EXPECT_EQ(m_watcher->Unwatch(nullptr), 0);
    EXPECT_EQ(m_handler->StopWatching(), 1);  // nothing left to stop
}

TEST_F(DirectoryChangeWatching, AMissingFolderStartsNothing)
{
    EXPECT_EQ(m_watcher->Watch(Path(L"missing"), kFilter, m_handler), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(m_handler->All().empty());
    EXPECT_FALSE(m_watcher->ThreadExists());
}

TEST_F(DirectoryChangeWatching, ANewFileHeldByItsWriterIsDeliveredOnceReleased)
{
    ASSERT_EQ(Watch(), 0u);
    HANDLE writer = CreateFileW(Path(L"recording.mp4"), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(writer, "data", 4, &written, nullptr);
    Sleep(400);
    EXPECT_FALSE(m_handler->Has(L"added " + Path(L"recording.mp4")));
    CloseHandle(writer);
    EXPECT_TRUE(WaitUntil([&] { return m_handler->Has(L"added " + Path(L"recording.mp4")); }));
}

TEST_F(DirectoryChangeWatching, UnwatchEndsTheWaitForAHeldFileAndNothingFollows)
{
    ASSERT_EQ(Watch(), 0u);
    HANDLE writer = CreateFileW(Path(L"held.mp4"), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    Sleep(300);  // the dispatcher is waiting for it
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(m_watcher->Unwatch(m_handler.get()), 1);
    m_handler->closed = true;
    EXPECT_LT(GetTickCount64() - start, 2000u);
    CloseHandle(writer);
    Write(L"after.txt");
    Sleep(300);
    EXPECT_EQ(m_handler->late.load(), 0);
    EXPECT_TRUE(m_handler->Changes().empty());
}

TEST_F(DirectoryChangeWatching, NoChangeIsDeliveredAfterUnwatchWhileFilesChange)
{
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; !done; ++i) {
            const CString name = FormatString(L"f%d.txt", i % 8);
            std::ofstream(m_folder / name.GetString(), std::ios::binary) << i;
            Sleep(1);
        }
    });
    for (int cycle = 0; cycle < 15; ++cycle) {
        auto handler = std::make_shared<RecordingHandler>();
        ASSERT_EQ(m_watcher->Watch(Folder(), kFilter, handler), 0u);
        Sleep(20);
        EXPECT_EQ(handler->StopWatching(), 1);
        handler->closed = true;
        Sleep(10);
        EXPECT_EQ(handler->late.load(), 0) << cycle;
    }
    done = true;
    writer.join();
}

TEST_F(DirectoryChangeWatching, TheWatcherEndsWithItsWatchesRunning)
{
    ASSERT_EQ(Watch(), 0u);
    auto second = std::make_shared<RecordingHandler>();
    std::filesystem::create_directories(m_folder / L"inner");
    ASSERT_EQ(m_watcher->Watch(Path(L"inner"), kFilter, second), 0u);
    m_watcher.reset();
    EXPECT_TRUE(m_handler->Has(L"stopped " + Folder()));
    EXPECT_TRUE(second->Has(L"stopped " + Path(L"inner")));
    // Only the handlers' owners hold them now.
    EXPECT_EQ(second.use_count(), 1);
}

// Stops its own watch from inside a delivery, once told to go on.
class SelfStoppingHandler : public RecordingHandler {
public:
    void OnAdded(const CString& path) override
    {
        RecordingHandler::OnAdded(path);
        SetEvent(delivering.Get());
        WaitForSingleObject(goOn.Get(), 60000);
        selfStop = StopWatching();
    }

    UniqueHandle delivering{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueHandle goOn{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<int> selfStop{-1};
};

TEST_F(DirectoryChangeWatching, AStopThatWaitsForADeliveryLetsThatDeliveryStopTheWatchToo)
{
    // The watcher and the handler are left to leak should the stop hang: their
    // threads could not be ended.
    auto* watcher = new DirectoryChangeWatcher;
    auto handler = std::make_shared<SelfStoppingHandler>();
    ASSERT_EQ(watcher->Watch(Folder(), kFilter, handler), 0u);
    Write(L"a.txt");
    ASSERT_EQ(WaitForSingleObject(handler->delivering.Get(), 60000), DWORD(WAIT_OBJECT_0));

    // Another thread stops the watch; its stop waits for the delivery in progress.
    std::atomic<int> stopped{-1};
    std::thread stopper([&] { stopped = handler->StopWatching(); });
    ASSERT_TRUE(WaitUntil([&] { return !watcher->IsWatching(handler.get()); }));
    Sleep(200);  // the stopper waits for the delivery by now
    EXPECT_EQ(stopped.load(), -1);
    SetEvent(handler->goOn.Get());
    const bool ended = WaitUntil([&] { return stopped.load() == 1 && handler->selfStop.load() == 1; });
    EXPECT_TRUE(ended);
    if (!ended) {
        stopper.detach();
        new std::shared_ptr<SelfStoppingHandler>(handler);
        return;
    }
    stopper.join();
    delete watcher;
}

TEST(ChangeDispatch, BackOffDoublesUpTo5120Milliseconds)
{
    DWORD sleep = 0;
    Lines schedule;
    for (int i = 0; i < 12; ++i) schedule.push_back(FormatString(L"%u", sleep = ChangeNotificationsDispatcher::NextBackOff(sleep)));
    EXPECT_EQ(schedule, (Lines{L"10", L"20", L"40", L"80", L"160", L"320", L"640", L"1280", L"2560", L"5120", L"5120", L"5120"}));
}

TEST_F(DirectoryChangeWatching, AChangeEqualToTheLastQueuedForItsPathIsQueuedOnce)
{
    HANDLE writer = CreateFileW(Path(L"held.bin"), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    ChangeNotificationsDispatcher& dispatcher = m_watcher->Dispatcher();
    // Held open, the file keeps every change queued behind it until it is closed.
    dispatcher.Enqueue(Path(L"held.bin"), ChangeKind::kAdded, m_handler.get());
    for (ChangeKind kind : {ChangeKind::kModified, ChangeKind::kModified, ChangeKind::kRemoved, ChangeKind::kModified})
        dispatcher.Enqueue(Path(L"x"), kind, m_handler.get());
    // A file renamed back and forth ends under its new name: every rename counts.
    dispatcher.Enqueue(Path(L"a"), ChangeKind::kRenamed, m_handler.get(), Path(L"b"));
    dispatcher.Enqueue(Path(L"b"), ChangeKind::kRenamed, m_handler.get(), Path(L"a"));
    dispatcher.Enqueue(Path(L"a"), ChangeKind::kRenamed, m_handler.get(), Path(L"b"));
    // Changes are delivered in order: once the last one is in, all are.
    dispatcher.Enqueue(Path(L"last"), ChangeKind::kRemoved, m_handler.get());
    CloseHandle(writer);
    ASSERT_TRUE(WaitUntil([&] { return m_handler->Has(L"removed " + Path(L"last")); }));
    const CString ab = L"renamed " + Path(L"a") + L" > " + Path(L"b");
    EXPECT_EQ(m_handler->Changes(), (Lines{L"added " + Path(L"held.bin"), L"modified " + Path(L"x"),
                                           L"removed " + Path(L"x"), L"modified " + Path(L"x"), ab,
                                           L"renamed " + Path(L"b") + L" > " + Path(L"a"), ab,
                                           L"removed " + Path(L"last")}));
}

} // namespace
