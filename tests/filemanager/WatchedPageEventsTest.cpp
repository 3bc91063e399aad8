// The page events of a watched folder, end to end inside the process: a page's
// context attached to the browser stand-in, given to the event client, fed by
// the watcher.
#include <filesystem>
#include <fstream>

#include "app/CorvixScriptDllCtx.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/WaitUntil.h"
#include "core/StringHelpers.h"
#include "interfaces/BrowserHost.h"
#include "plugins/filemanager/DirectoryChangeWatcher.h"
#include "plugins/filemanager/FileManagerClient.h"

namespace {

// Hands each added file to the client as its instance would.
class AddedFilesToPage : public DirectoryChangeHandler {
public:
    explicit AddedFilesToPage(IFileManagerClient& client) : m_client(client) {}
    void OnAdded(const CString& path) override
    {
        FileManagerEventData data;
        data.paths.push_back(path);
        m_client.Notify(kEventFileAdded, &data);
    }
    void OnRemoved(const CString&) override {}
    void OnRenamed(const CString&, const CString&) override {}
    void OnModified(const CString&) override {}
    void OnWatchStarted(DWORD, const CString&) override {}
    void OnWatchStopped(const CString&) override {}

private:
    IFileManagerClient& m_client;
};

using WatchedPageEvents = StandinTest;

TEST_F(WatchedPageEvents, ANewFileReachesThePageAsOnDllFileAdded)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                   (L"corvix-page-events-" + std::to_wstring(GetCurrentProcessId()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    ComPtr<IBrowserHost> host;
    ASSERT_EQ(host.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ComPtr<ICefBrowser> browser;
    ASSERT_EQ(host->CreateBrowser(browser.Put()), S_OK);
    ComPtr<CCorvixScriptDllCtx> page;
    ASSERT_EQ(CCorvixScriptDllCtx::CreateInstance(page), S_OK);
    page->Attach(browser.Get());
    {
        auto client = CreateFileManagerClient(page.Get());
        auto handler = std::make_shared<AddedFilesToPage>(*client);
        DirectoryChangeWatcher watcher;
        ASSERT_EQ(watcher.Watch(folder.wstring().c_str(), FILE_NOTIFY_CHANGE_FILE_NAME, handler), 0u);
        std::ofstream(folder / L"new clip.mp4", std::ios::binary) << "frames";
        const auto delivered = [&] {
            for (const CString& line : JournalOf(ControlOf(browser.Get())))
                if (StringStartsWith(line, L"ExecuteScriptInFrame(OnDllFileAdded('") &&
                    line.Find(L"<filename>new clip.mp4</filename>") >= 0 && line.Find(L"<filesize>6</filesize>") >= 0)
                    return true;
            return false;
        };
        EXPECT_TRUE(WaitUntil(delivered));
        watcher.Unwatch(handler.get());
    }
    page->Attach(nullptr);
    std::filesystem::remove_all(folder);
}

} // namespace
