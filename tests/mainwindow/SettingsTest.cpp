#include "mainwindow/Settings.h"

#include <cstdint>
#include <optional>

#include "common/Test.h"
#include "core/KRRegParser.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"

namespace {

TEST(Settings, ConstructionLoadsTheKeyAndRaisesTooSmallValues)
{
    struct Case {
        std::optional<uint64_t> frameTime;  // none: no value stored
        int64_t expected;
    };
    const Case cases[] = {{std::nullopt, 400000}, {0, 100000}, {50000, 100000}, {250000, 250000}};
    for (const Case& c : cases) {
        TestRegistryKey key(L"Settings");
        const DWORD width = 10, height = 16, bigWidth = 1280;
        ASSERT_EQ(key.Write(L"rwidth", REG_DWORD, &width, sizeof(width)), ERROR_SUCCESS);
        key.Write(L"cheight", REG_DWORD, &height, sizeof(height));
        key.Write(L"cwidth", REG_DWORD, &bigWidth, sizeof(bigWidth));
        if (c.frameTime) key.Write(L"frametime", REG_QWORD, &*c.frameTime, sizeof(uint64_t));
        key.WriteText(L"HistoryURL", REG_EXPAND_SZ, L"%SystemRoot%\\history");
        key.WriteText(L"CryptPassPhrase", REG_SZ, L"the installation's phrase");
        key.WriteText(L"DialogKeySalt", REG_SZ, L"the installation's dialog salt");

        HRESULT hr = E_FAIL;
        CCorvixMavrenDlg dlg(nullptr, key.Path(), 0, TestChannel(L"settings"), &hr);
        ASSERT_EQ(hr, S_OK);
        const CSettings& settings = dlg.m_settings;
        EXPECT_EQ(settings.m_frameTime, c.expected);
        EXPECT_EQ(dlg.m_frameTime, c.expected);
        EXPECT_EQ(settings.m_renderWidth, 80u);
        EXPECT_EQ(settings.m_customHeight, 60u);
        EXPECT_EQ(settings.m_customWidth, 1280u);
        EXPECT_EQ(settings.m_renderHeight, 300u);  // missing: the default
        EXPECT_EQ(settings.m_transition, L"fade");
        EXPECT_EQ(settings.m_cryptPassPhrase, L"the installation's phrase");
        EXPECT_EQ(settings.m_dialogKeySalt, L"the installation's dialog salt");
        EXPECT_EQ(settings.m_pageKeySalt, kDefaultPageKeySalt);  // missing: the default
        wchar_t expanded[MAX_PATH] = {};
        ExpandEnvironmentStringsW(L"%SystemRoot%\\history", expanded, MAX_PATH);
        EXPECT_EQ(settings.m_historyUrl, expanded);
    }
}

TEST(Settings, ConstructionLowersSizesPastTheEnginesLargest)
{
    TestRegistryKey key(L"SettingsLargest");
    const DWORD huge = 100000, largest = 16384;
    key.Write(L"rwidth", REG_DWORD, &huge, sizeof(huge));
    key.Write(L"rheight", REG_DWORD, &largest, sizeof(largest));
    key.Write(L"cwidth", REG_DWORD, &huge, sizeof(huge));
    HRESULT hr = E_FAIL;
    CCorvixMavrenDlg dlg(nullptr, key.Path(), 0, TestChannel(L"settings"), &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(dlg.m_settings.m_renderWidth, 16384u);
    EXPECT_EQ(dlg.m_settings.m_renderHeight, 16384u);
    EXPECT_EQ(dlg.m_settings.m_customWidth, 16384u);
}

TEST(Settings, ASaveWritesEveryValueInItsRegistryForm)
{
    TestRegistryKey key(L"SettingsSave");
    CKRRegParser store(HKEY_CURRENT_USER, key.Path());
    CSettings settings;
    settings.m_historyUrl = L"https://history.invalid/";
    ASSERT_EQ(settings.Save(store), S_OK);
    const struct {
        const wchar_t* name;
        DWORD type;
    } expected[] = {{L"rwidth", REG_DWORD},         {L"cheight", REG_DWORD},   {L"frametime", REG_QWORD},
                    {L"cframetime", REG_QWORD},     {L"InteractSkype", REG_DWORD}, {L"HistoryURL", REG_SZ},
                    {L"Placements", REG_SZ},        {L"Transition", REG_SZ},   {L"ShowEmptySceneHint", REG_DWORD},
                    {L"SkypeChatSenders", REG_SZ}, {L"CapLayered", REG_NONE}};  // the screen-capture record is not part of it
    for (const auto& value : expected) EXPECT_EQ(key.TypeOf(value.name), value.type) << value.name;

    CSettings loaded;
    loaded.m_transition.Empty();
    ASSERT_EQ(loaded.Load(store), S_OK);
    EXPECT_EQ(loaded.m_historyUrl, L"https://history.invalid/");
    EXPECT_EQ(loaded.m_transition, L"fade");
}

// A store whose 32-bit writes of one name fail.
class CFailingStore : public CKRRegParser {
public:
    CFailingStore(const wchar_t* path, const wchar_t* failing) : CKRRegParser(HKEY_CURRENT_USER, path), m_failing(failing) {}
    HRESULT WriteDWORD(const wchar_t* name, DWORD value) override
    {
        if (CString(name) == m_failing) return E_ACCESSDENIED;
        return CKRRegParser::WriteDWORD(name, value);
    }

private:
    CString m_failing;
};

TEST(Settings, AFailedWriteIsTheAnswerAndTheOtherValuesAreStillWritten)
{
    TestRegistryKey key(L"SettingsFailing");
    CFailingStore store(key.Path(), L"rheight");
    CSettings settings;
    EXPECT_EQ(settings.Save(store), E_ACCESSDENIED);
    EXPECT_EQ(key.TypeOf(L"rheight"), DWORD(REG_NONE));
    EXPECT_EQ(key.TypeOf(L"rwidth"), DWORD(REG_DWORD));
    EXPECT_EQ(key.TypeOf(L"ShowEmptySceneHint"), DWORD(REG_DWORD));
}

TEST(Settings, WithoutARegistryNothingIsReadOrWritten)
{
    TestRegistryKey key(L"SettingsNoRegistry");
    const DWORD width = 1000;
    ASSERT_EQ(key.Write(L"rwidth", REG_DWORD, &width, sizeof(width)), ERROR_SUCCESS);
    HRESULT hr = E_FAIL;
    CCorvixMavrenDlg dlg(nullptr, key.Path(), CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"noregistry"), &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(dlg.m_settings.m_renderWidth, 400u);
    EXPECT_EQ(dlg.SetProperty(L"resolution", L"640,480", 255), S_OK);
    EXPECT_EQ(dlg.m_settings.m_renderWidth, 640u);
    EXPECT_EQ(key.TypeOf(L"rheight"), DWORD(REG_NONE));
    DWORD stored = 0, size = sizeof(stored);
    RegGetValueW(HKEY_CURRENT_USER, key.Path(), L"rwidth", RRF_RT_REG_DWORD, nullptr, &stored, &size);
    EXPECT_EQ(stored, 1000u);
}

// A "scrcap:" change saves the settings, which do not hold the screen-capture
// options: none of them is written, and the next window on the key starts from
// their defaults.
TEST(Settings, ScreenCaptureOptionsLastAsLongAsTheWindow)
{
    TestRegistryKey key(L"SettingsScrCap");
    const struct {
        const wchar_t* name;
        const wchar_t* changed;
        const wchar_t* initial;
    } options[] = {{L"scrcap:caplayered", L"1", L"0"}, {L"scrcap:mouse", L"0", L"1"}, {L"scrcap:mouseclicks", L"0", L"1"}};
    {
        HRESULT hr = E_FAIL;
        CCorvixMavrenDlg dlg(nullptr, key.Path(), 0, TestChannel(L"scrcap"), &hr);
        ASSERT_EQ(hr, S_OK);
        for (const auto& option : options) {
            ASSERT_EQ(dlg.SetProperty(option.name, option.changed, 255), S_OK) << option.name;
            CString value;
            EXPECT_EQ(dlg.AccessProperty(option.name, value, 1, 255), S_OK);
            EXPECT_EQ(value, option.changed) << option.name;
        }
    }
    EXPECT_EQ(key.TypeOf(L"rwidth"), DWORD(REG_DWORD));  // the settings were saved
    for (const wchar_t* name : {L"CapLayered", L"ShowMouse", L"ShowMouseClicks"})
        EXPECT_EQ(key.TypeOf(name), DWORD(REG_NONE)) << name;
    HRESULT hr = E_FAIL;
    CCorvixMavrenDlg next(nullptr, key.Path(), 0, TestChannel(L"scrcap"), &hr);
    ASSERT_EQ(hr, S_OK);
    for (const auto& option : options) {
        CString value;
        EXPECT_EQ(next.AccessProperty(option.name, value, 1, 255), S_OK);
        EXPECT_EQ(value, option.initial) << option.name;
    }
}

// The plug-in grants are made with the installation's own text: one that
// holds none, or the text every installation once shared, draws a random one
// at its first start and keeps it, so no grant computed elsewhere is valid.
TEST(Settings, AnInstallationMakesItsOwnGrantTextOnceAndKeepsIt)
{
    const auto stored = [](const TestRegistryKey& key) {
        wchar_t text[128] = {};
        DWORD size = sizeof(text);
        RegGetValueW(HKEY_CURRENT_USER, key.Path(), L"DllGrantText", RRF_RT_REG_SZ, nullptr, text, &size);
        return CString(text);
    };
    const auto started = [](const TestRegistryKey& key) {
        HRESULT hr = E_FAIL;
        CCorvixMavrenDlg dlg(nullptr, key.Path(), 0, TestChannel(L"granttext"), &hr);
        EXPECT_EQ(hr, S_OK);
        return dlg.m_settings.m_dllGrantText;
    };
    CString made[2];
    for (const wchar_t* before : {L"", kFormerDllGrantText}) {
        TestRegistryKey key(L"SettingsGrantText");
        if (*before) key.WriteText(L"DllGrantText", REG_SZ, before);
        const CString first = started(key);
        EXPECT_EQ(first.GetLength(), 64) << first.GetString();
        EXPECT_EQ(wcsspn(first, L"0123456789abcdef"), 64u) << first.GetString();
        EXPECT_EQ(stored(key), first);
        EXPECT_EQ(started(key), first);  // the next start keeps it
        made[*before ? 1 : 0] = first;
    }
    EXPECT_NE(made[0], made[1]);

    TestRegistryKey key(L"SettingsOwnGrantText");
    key.WriteText(L"DllGrantText", REG_SZ, L"chosen by the user");
    EXPECT_EQ(started(key), L"chosen by the user");
    EXPECT_EQ(stored(key), L"chosen by the user");
}

} // namespace
