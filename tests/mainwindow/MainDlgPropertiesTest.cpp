#include "mainwindow/CorvixMavrenDlg.h"

#include <memory>
#include <vector>

#include "common/AutomationWitness.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "core/StringHelpers.h"
#include "mainwindow/MainDlgTesting.h"
#include "scenes/TestSubscriber.h"

namespace {

class MainDlgProperties : public StandinTest {
protected:
    MainDlgProperties() : MainDlgProperties(nullptr, CCorvixMavrenDlg::kFlagNoRegistry) {}
    MainDlgProperties(const wchar_t* registryRoot, uint32_t flags)
        : dlg(nullptr, registryRoot, flags, TestChannel(L"props"))
    {
        ConsumeAsAutomation(dlg, automation, sink);
    }
    // The automation events queued since the last call, as "name|first|second".
    std::vector<CString> Events()
    {
        std::vector<CString> events;
        for (const CRecordingSink::Call& call : DrainAutomationEvents(dlg, *sink)) {
            CString texts;
            for (size_t index = call.arguments.size(); index-- > 0;)
                texts += call.arguments[index].ToString() + (index ? L"|" : L"");
            events.push_back(texts);
        }
        return events;
    }
    CCorvixMavrenProxy automation;
    ComPtr<CRecordingSink> sink;
    CCorvixMavrenDlg dlg;
};

TEST_F(MainDlgProperties, WritesReportTheValueReadBackExceptHtmlContent)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        UINT level;
        HRESULT result;
        std::vector<CString> events;
    };
    const Case cases[] = {
        {L"HTML:x", L"<p>x</p>", 255, S_OK, {}},  // the prefix test is made on a lower-case copy
        {L"htmlcall:x", L"v", 255, S_OK, {L"OnPropertyChange|htmlcall:x|v"}},  // no read-back: the written value
        {L"GsUniqueId", L" {ABCDEF01-2345-6789-ABCD-EF0123456789} ", 255, S_OK,
         {L"OnPropertyChange|GsUniqueId|{abcdef01-2345-6789-abcd-ef0123456789}"}},
        {L"Resolution", L"640,360", 255, S_OK, {L"OnPropertyChange|Resolution|640,360"}},
        {L"resolution", L"640", 255, E_INVALIDARG, {}},
        // An id nobody knows leaves the studio without a transition: that is announced.
        {L"transitionid", L"nosuch|x", 10, S_OK, {L"OnPropertyChange|transitionid|"}},
        {L"resolution", L"800,600", 10, E_ACCESSDENIED, {}},
        {L"unknownproperty", L"1", 255, E_NOTIMPL, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dlg.SetProperty(c.name, c.value, c.level), c.result) << c.name;
        EXPECT_EQ(Events(), c.events) << c.name;
    }
    BStr value;
    EXPECT_EQ(dlg.GetProperty(L"resolution", value.Put(), 10), S_OK);
    EXPECT_EQ(value.ToString(), L"640,360");
    EXPECT_EQ(dlg.GetProperty(L"html:X", value.Put(), 255), S_OK);
    EXPECT_EQ(value.ToString(), L"<p>x</p>");
    EXPECT_EQ(dlg.GetProperty(L"htmlcall:x", value.Put(), 255), E_NOTIMPL);
}


TEST_F(MainDlgProperties, PagesBelowAPropertysLevelHearOfItsChangeWithoutItsValue)
{
    ComPtr<CTestSubscriber> guest(new CTestSubscriber(true)), studio(new CTestSubscriber(true));
    ASSERT_TRUE(guest->m_page && studio->m_page);
    guest->m_level = 20;
    ASSERT_EQ(dlg.m_appEventHandlers.AddEventHandler(guest, BStr(L"top"), L""), S_OK);
    ASSERT_EQ(dlg.m_appEventHandlers.AddEventHandler(studio, BStr(L"top"), L""), S_OK);

    ASSERT_EQ(dlg.SetProperty(L"protectedprop:key", L"secret", 255), S_OK);
    EXPECT_EQ(Deliveries(guest),
              std::vector<CString>{L"ExecuteScriptInFrame(AppOnEvent('OnPropertyChange', 'protectedprop:key', '');, top)"});
    EXPECT_EQ(Deliveries(studio),
              std::vector<CString>{
                  L"ExecuteScriptInFrame(AppOnEvent('OnPropertyChange', 'protectedprop:key', 'secret');, top)"});
    EXPECT_EQ(Events(), std::vector<CString>{L"OnPropertyChange|protectedprop:key|secret"});
    dlg.m_appEventHandlers.RemoveAllEventHandlers(guest);
    dlg.m_appEventHandlers.RemoveAllEventHandlers(studio);
}

// A main window whose settings key is gone once it started: every save fails.
struct LostKeyHolder {
    TestRegistryKey key{L"PropsLostKey"};
};
class LostSettingsKey : private LostKeyHolder, public MainDlgProperties {
protected:
    LostSettingsKey() : MainDlgProperties(key.Path(), 0)
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, key.Path());
        ::RegDeleteKeyW(HKEY_CURRENT_USER, key.Path());
    }
};

// The value in effect is announced, though the answer reports the failed save.
TEST_F(LostSettingsKey, ASettingThatTookEffectIsAnnouncedThoughItsSaveFailed)
{
    const struct {
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {{L"resolution", L"640,360"}, {L"frametime", L"333333"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(FAILED(dlg.SetProperty(c.name, c.value, 255)));
        BStr inEffect;
        ASSERT_EQ(dlg.GetProperty(c.name, inEffect.Put(), 255), S_OK);
        EXPECT_EQ(inEffect.ToString(), c.value);
        EXPECT_EQ(Events(), std::vector<CString>{FormatString(L"OnPropertyChange|%s|%s", c.name, c.value)});
    }
    // A set refused before anything changed is still not announced.
    EXPECT_EQ(dlg.SetProperty(L"resolution", L"640", 255), E_INVALIDARG);
    EXPECT_TRUE(Events().empty());
}

TEST(NormalizeGuidText, GivesLowerCaseBracedTextAndEmptyForNoGuid)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* normalized;
        bool succeeds;
    };
    const Case cases[] = {
        {L"  {ABCDEF01-2345-6789-ABCD-EF0123456789}  ", L"{abcdef01-2345-6789-abcd-ef0123456789}", true},
        {L"{00000000-0000-0000-0000-000000000000}", L"", true},
        {L"   ", L"", true},
        {L"abc", L"", false},
    };
    for (const Case& c : cases) {
        CString out = L"stale";
        EXPECT_EQ(SUCCEEDED(NormalizeGuidText(out, c.text)), c.succeeds) << c.text;
        EXPECT_EQ(out, c.normalized) << c.text;
    }
}

} // namespace
