#include "mainwindow/CorvixMavrenDlg.h"

#include <memory>

#include "common/FakeDeviceEnum.h"
#include "common/Test.h"
#include "common/WaitUntil.h"
#include "core/StringHelpers.h"
#include "core/SystemVersion.h"
#include "mainwindow/MainDlgTesting.h"
#include "sources/KRMediaEnum.h"

namespace {

constexpr uint32_t kNoRegistry = CCorvixMavrenDlg::kFlagNoRegistry;

// An empty channel text stands for none.
std::unique_ptr<CCorvixMavrenDlg> NewWindow(const CString& channel, HRESULT& hr, uint32_t flags = kNoRegistry)
{
    hr = E_FAIL;
    return std::make_unique<CCorvixMavrenDlg>(nullptr, nullptr, flags, channel.IsEmpty() ? nullptr : channel.GetString(),
                                              &hr);
}

TEST(MainDlgObject, InstancesTakeTheFirstFreeNumberAndNameTheirChannelAfterIt)
{
    const CString channel = TestChannel(L"instances");
    HRESULT hr;
    auto first = NewWindow(channel, hr);
    ASSERT_EQ(hr, S_OK);
    auto second = NewWindow(channel, hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(first->m_instance, 1u);
    EXPECT_EQ(first->m_channelName, L"CorvixMavrenCustom_" + channel);
    EXPECT_EQ(second->m_instance, 2u);
    EXPECT_EQ(second->m_channelName, L"CorvixMavrenCustom_" + channel + L"_2");
    EXPECT_NE(first->m_mutexName, second->m_mutexName);
    EXPECT_EQ(first->m_elevatedStart, 0);

    first.reset();
    auto third = NewWindow(channel, hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(third->m_instance, 1u);
}

TEST(MainDlgObject, AChannelNameThatNeverMakesAMutexEndsConstructionWithTheFailure)
{
    HRESULT hr;
    auto window = NewWindow(TestChannel(L"a\\b"), hr);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_FALSE(window->m_instanceMutex);
    EXPECT_TRUE(window->m_channelName.IsEmpty());
}

TEST(MainDlgObject, WithoutAChannelNameTheWindowMakesUpItsOwnAndStartsItsHelper)
{
    HRESULT hr;
    auto window = NewWindow(CString(), hr);
    ASSERT_EQ(hr, S_OK);
    CString prefix;
    prefix.Format(L"CorvixMavren_%u_", window->m_instance);
    EXPECT_EQ(window->m_channelName.Left(prefix.GetLength()), prefix);
    EXPECT_EQ(window->m_channelName.GetLength(), prefix.GetLength() + 36);
    EXPECT_EQ(window->m_elevatedStart, 1);
    EXPECT_EQ(window->m_audioProxyName.GetLength(), int(wcslen(L"Corvix_AudioProxy_")) + 36);

    ASSERT_EQ(window->m_views.size(), 2u);
    EXPECT_EQ(window->m_views[0]->m_primary, 1);
    EXPECT_EQ(window->m_views[1]->m_index, 1);
    EXPECT_EQ(window->m_views[1]->m_owner, window.get());
    EXPECT_EQ(window->m_clipboardFormat, RegisterClipboardFormatW(L"CorvixVideoItem"));
    ASSERT_TRUE(window->m_plugins.publicContext && window->m_plugins.internalContext);
    EXPECT_EQ(window->m_plugins.publicContext->m_requireSigner, 1);
    EXPECT_TRUE(EndsWith(window->m_plugins.internalContext->GetDllList(), L"\\CorvixScriptPluginInternal.dll"));
}

TEST(MainDlgObject, TheProgramsOwnCaptureDeviceOfTheInstanceNamesAStaticChannel)
{
    // Other test programs take instance numbers too: the devices cover the first
    // eight, whichever one the window gets.
    const auto devices = [](const wchar_t* name, const wchar_t* prefix, int firstInstance) {
        std::vector<FakeDevice> list;
        for (int instance = firstInstance; instance < firstInstance + 8; ++instance) {
            CString path;
            path.Format(L"%s{KRSplitProc}_CorvixMavren_%d_staticsource_VIDEO", prefix, instance);
            list.push_back(FakeDevice::Named(name, path));
        }
        return list;
    };
    constexpr wchar_t kPathStart[] = L"@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\";
    struct Case {
        std::vector<FakeDevice> devices;
        bool staticSource;
    };
    const Case cases[] = {
        {devices(L"CorvixMavren Camera", kPathStart, 1), true},
        {devices(L"Other Camera", kPathStart, 1), false},
        {devices(L"CorvixMavren Camera", kPathStart, 100), false},  // other instances
        {devices(L"CorvixMavren Camera", L"", 1), false},           // the tag at the path's start
    };
    FakeSystemDeviceEnum system;
    ASSERT_EQ(system.Registration(), S_OK);
    for (const Case& c : cases) {
        system.SetDevices(kCategoryVideoInput, c.devices);
        HRESULT hr;
        auto window = NewWindow(CString(), hr);
        ASSERT_EQ(hr, S_OK);
        ASSERT_LE(window->m_instance, 8u);
        CString expected;
        expected.Format(L"CorvixMavren_%d_staticsource", int(window->m_instance));
        EXPECT_EQ(window->m_channelName == expected, c.staticSource) << c.devices[0].displayName;
        EXPECT_EQ(window->m_elevatedStart, c.staticSource ? 0 : 1);
    }
}

TEST(MainDlgObject, FlagsGiveTheGraphFlagsAndTheSystemTheCaptureModes)
{
    struct Case {
        uint32_t flags;
        SystemVersionFlags version;
        uint32_t graphFlags;
        uint32_t modes;
    };
    const Case cases[] = {
        {0x2 | 0x4 | 0x8 | 0x200 | 0x800 | 0x1000, {true, true}, 0x8 | 0x10 | 0x200 | 0x800 | 0x1000, 0x1FE},
        {0x10 | 0x20 | 0x80 | 0x100, {true, true}, 0, 0x1FE},
        {0, {true, false}, 0, 0x2E},
        {0, {false, false}, 0, 0x2A},
    };
    const SystemVersionFlags system = ProcessVersionFlags();
    for (const Case& c : cases) {
        ProcessVersionFlags() = c.version;
        HRESULT hr;
        auto window = NewWindow(TestChannel(L"flags"), hr, c.flags | kNoRegistry);
        ASSERT_EQ(hr, S_OK);
        EXPECT_EQ(window->m_flags, c.flags | kNoRegistry | 0x1);
        EXPECT_EQ(window->m_graphFlags, c.graphFlags) << c.flags;
        EXPECT_EQ(window->m_settings.m_scrCap.m_allowedModes, c.modes) << c.flags;
        EXPECT_EQ(window->m_settings.m_scrCap.m_w8MipMaps, (c.flags & 0x8) ? 1 : 0);
        EXPECT_EQ(window->m_windows10, c.version.windows10);
    }
    ProcessVersionFlags() = system;
}

TEST(MainDlgObject, TheEventThreadPostsWhileItsEventStaysSignalled)
{
    const HWND target = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    CCorvixMavrenEventThread thread;
    ASSERT_TRUE(thread.Start(event.Get(), target, WM_APP + 45, 7, 0));
    const auto countPosts = [&] {
        int posts = 0;
        MSG message;
        while (PeekMessageW(&message, target, WM_APP + 45, WM_APP + 45, PM_REMOVE)) posts += message.wParam == 7;
        return posts;
    };
    Sleep(100);
    EXPECT_EQ(countPosts(), 0);
    SetEvent(event.Get());
    int posts = 0;
    EXPECT_TRUE(WaitUntil([&] { return (posts += countPosts()) >= 3; }));
    ResetEvent(event.Get());
    EXPECT_TRUE(WaitForQuiet(countPosts, 300));
    thread.Stop();
    EXPECT_FALSE(thread.ThreadExists());
    DestroyWindow(target);
}

} // namespace
