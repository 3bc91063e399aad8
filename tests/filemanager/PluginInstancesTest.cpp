// The plug-in DLL loaded afresh: its verb table, its instances and their counter.
#include <atomic>
#include <thread>

#include "common/FreedMemoryQuarantine.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "html/FakeFileDialog.h"
#include "platform/Handles.h"
#include "JournalContext.h"
#include "PluginCalls.h"

namespace {

class LoadedPlugin {
public:
    LoadedPlugin() : m_module(LoadLibraryW(CORVIX_FILEMANAGER_DLL))
    {
        if (!m_module) return;
        // Through a function type of no arguments: the exported call's own type is not FARPROC's.
        m_call = reinterpret_cast<CallFn>(
            reinterpret_cast<void (*)()>(GetProcAddress(m_module, "CorvixScriptPluginCall")));
        m_destroy = reinterpret_cast<DestroyFn>(GetProcAddress(m_module, "CorvixScriptPluginDestroy"));
    }
    ~LoadedPlugin()
    {
        if (m_destroy) m_destroy();
        if (m_module) FreeLibrary(m_module);
    }
    bool Loaded() const { return m_call && m_destroy; }
    void Destroy() { m_destroy(); }

    CString Call(const wchar_t* verb, const std::vector<const wchar_t*>& arguments,
                 ICorvixScriptDllContext* context = nullptr)
    {
        return CallPluginThrough(m_call, CString(L"corvix.FileManager.") + verb, arguments, context);
    }

private:
    using CallFn = int(__cdecl*)(ICorvixScriptDllContext*, BSTR, BSTR*, UINT, BSTR*);
    using DestroyFn = void(__cdecl*)();
    HMODULE m_module;
    CallFn m_call = nullptr;
    DestroyFn m_destroy = nullptr;
};

class PluginInstances : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clean();
        WritePluginSetting(L"MyMediaLocation", m_scratch.File(L"media"));
        WritePluginSetting(L"filemanagerext", L"mp4");
    }
    void TearDown() override { Clean(); }
    static void Clean()
    {
        FileManagerDestroy();
        DeleteRegistryTree(HKEY_CURRENT_USER, kPluginKey);
    }

    ScratchFolder m_scratch;
};

TEST_F(PluginInstances, NamesCountOnlyStartsThatKeepTheirInstance)
{
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.Loaded());
    const struct {
        const wchar_t* verb;
        std::vector<const wchar_t*> arguments;
        const wchar_t* reply;
    } rows[] = {
        {L"start", {}, L"result:2147614723"},
        {L"CheckProcess", {}, L"result:2147942487"},
        {L"FileExists", {L"a", L"b"}, L"result:2147500037"},
        {L"Stop", {}, L"result:2147614734"},
        {L"Stop", {L"FileManager#0"}, L"result:2147943568"},
        {L"Start", {L"ignored"}, L"FileManager#0"},
        {L"Start", {}, L"FileManager#1"},
        {L"Stop", {L"FileManager#0"}, L"result:0"},
        {L"Stop", {L"FileManager#0"}, L"result:2147943568"},
        {L"Start", {}, L"FileManager#2"},
        {L"GetRoot", {L"FileManager#2"}, nullptr},  // the root, checked below
        {L"DeleteFile", {L"FileManager#2", L"a.txt"}, L"result:2147942405(Can't delete file of this type)"},
        {L"OpenFileWith", {L"FileManager#2", L"a.txt", L"0"}, L"result:2147500037"},  // no programs listed
    };
    for (const auto& row : rows) {
        const CString reply = plugin.Call(row.verb, row.arguments);
        EXPECT_EQ(reply, row.reply ? CString(row.reply) : m_scratch.File(L"media")) << row.verb;
    }
    // Destroy ends the instances and the cached settings; the counter goes on.
    plugin.Destroy();
    EXPECT_EQ(plugin.Call(L"GetRoot", {L"FileManager#2"}), L"result:2147943568");
    // A root the rules refuse leaves no instance and does not move the counter.
    WritePluginSetting(L"MyMediaLocation", L"relative");
    EXPECT_EQ(plugin.Call(L"Start", {}), L"result:2147942487(PathNotRootedException)");
    plugin.Destroy();
    WritePluginSetting(L"MyMediaLocation", m_scratch.File(L"media"));
    EXPECT_EQ(plugin.Call(L"Start", {}), L"FileManager#3");
}

TEST_F(PluginInstances, AnInstanceVerbHoldsTheInstanceLockUntilItReplies)
{
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.Loaded());
    // A page whose first event blocks holds the first Start inside the lock.
    class BlockingContext : public JournalContext {
    public:
        HRESULT STDMETHODCALLTYPE Callback(const wchar_t* function, BSTR* parameters, UINT count) override
        {
            if (!m_blocked.exchange(true)) {
                SetEvent(entered.Get());
                WaitForSingleObject(release.Get(), 60000);
            }
            return JournalContext::Callback(function, parameters, count);
        }
        UniqueHandle entered{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        UniqueHandle release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

    private:
        std::atomic<bool> m_blocked{false};
    } page;
    CString started, stopped;
    std::thread starting([&] { started = plugin.Call(L"Start", {}, &page); });
    ASSERT_EQ(WaitForSingleObject(page.entered.Get(), 60000), WAIT_OBJECT_0);
    std::atomic<bool> stopReplied{false};
    std::thread stopping([&] {
        stopped = plugin.Call(L"Stop", {L"FileManager#0"});
        stopReplied = true;
    });
    Sleep(300);
    EXPECT_FALSE(stopReplied);
    SetEvent(page.release.Get());
    starting.join();
    stopping.join();
    EXPECT_EQ(started, L"FileManager#0");
    EXPECT_EQ(stopped, L"result:0");
}

// SetRoot's folder dialog, a double registered in this thread.
TEST_F(PluginInstances, SetRootAsksForAFolderOverTheGivenOwner)
{
    FakeFileDialogs dialogs;
    const CString name = CallPlugin(L"corvix.FileManager.Start", {});
    ASSERT_TRUE(name.Find(L"FileManager#") == 0) << name.GetString();
    const CString chosen = m_scratch.File(L"picked");
    CreateDirectoryW(chosen, nullptr);
    HWND owner = reinterpret_cast<HWND>(1);
    dialogs.script.whileShown = [&](HWND parent) { owner = parent; };
    // Not a number: no owner. Dismissed: nothing changes.
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.SetRoot", {name, L"abc"}), L"result:2147943623");
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.GetRoot", {name}), m_scratch.File(L"media"));

    dialogs.script.chosen = {chosen.GetString()};
    CString stopped;
    std::atomic<bool> stopReplied{false};
    bool repliedDuringDialog = true;
    std::thread stopping;
    dialogs.script.whileShown = [&](HWND parent) {
        owner = parent;
        stopping = std::thread([&] {
            stopped = CallPlugin(L"corvix.FileManager.Stop", {name});
            stopReplied = true;
        });
        Sleep(300);
        repliedDuringDialog = stopReplied;
    };
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.SetRoot", {name, L"4660"}), L"result:0");
    EXPECT_FALSE(repliedDuringDialog);
    EXPECT_EQ(dialogs.script.journal, std::vector<std::wstring>{L"options 0x20"});
    EXPECT_EQ(owner, reinterpret_cast<HWND>(4660));
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, kPluginKey, L"MyMediaLocation"), chosen);
    stopping.join();
    EXPECT_EQ(stopped, L"result:0");
}

// A page stops the instance while its folder dialog pumps the thread (the page's
// call re-enters the plug-in on the same thread): SetRoot ends on the instance it
// held and answers as when the Stop comes after it; the instance is gone either way.
TEST_F(PluginInstances, AnInstanceStoppedInsideItsOwnFolderDialog)
{
    FreedMemoryQuarantine quarantine;
    FakeFileDialogs dialogs;
    const CString chosen = m_scratch.File(L"picked");
    CreateDirectoryW(chosen, nullptr);
    dialogs.script.chosen = {chosen.GetString()};
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "stopped inside the dialog" : "stopped after SetRoot returned");
        WritePluginSetting(L"MyMediaLocation", m_scratch.File(L"media"));
        const CString name = CallPlugin(L"corvix.FileManager.Start", {});
        ASSERT_TRUE(name.Find(L"FileManager#") == 0) << name.GetString();
        CString stopped;
        const auto stop = [&] { stopped = CallPlugin(L"corvix.FileManager.Stop", {name}); };
        dialogs.script.whileShown = [&](HWND) {
            if (inside) stop();
        };
        EXPECT_EQ(CallPlugin(L"corvix.FileManager.SetRoot", {name, L"0"}), L"result:0");
        if (!inside) stop();
        EXPECT_EQ(stopped, L"result:0");
        EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, kPluginKey, L"MyMediaLocation"), chosen);
        EXPECT_EQ(CallPlugin(L"corvix.FileManager.GetRoot", {name}), L"result:2147943568");
    }
}

} // namespace
