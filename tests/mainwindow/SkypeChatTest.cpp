// The Skype client on its stand-in: connecting, the event sink's interface and
// argument checks, and chat commands that switch the first view's scene.
#include "mainwindow/CorvixMavrenSkype.h"

#include <iterator>

#include "common/LogCapture.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "platform/Variant.h"

namespace {

class SkypeChat : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(dlg.m_scenes.EnsureSceneCount(3), S_OK);
        const wchar_t* names[] = {L"Scene 1", L"Scene 2", L"Scene 2"};
        auto scene = dlg.m_scenes.m_scenes.begin();
        for (const wchar_t* name : names) (*scene++)->m_name = name;
        dlg.m_settings.m_skypeChatSenders = L" producer |director";
    }
    void TearDown() override
    {
        CCorvixMavrenSkype::Destroy(dlg.m_skype);
        StandinTest::TearDown();
    }
    // As a user or client turns it on.
    void Connect()
    {
        ASSERT_EQ(dlg.SetProperty(L"interactskype", L"1", 255), S_OK);
        ASSERT_TRUE(dlg.m_skype);
        client = FindStandin(L"skype");
        ASSERT_TRUE(client);
    }
    // The stand-in raises DISPID 11; the sink's Invoke result.
    HRESULT Send(const wchar_t* body, const wchar_t* sender = L"producer", int32_t status = 2,
                 const wchar_t* shape = L"")
    {
        dlg.m_views[0]->m_sceneKey = SceneKey::FromIndex(0);
        Variant arguments[] = {Variant(body), Variant(sender), Variant(status), Variant(shape)};
        return client->Fire(BStr(L"MessageStatus"), LONG(std::size(arguments)), arguments, nullptr);
    }
    int32_t ShownScene() const { return dlg.m_views[0]->m_sceneKey.index; }

    CCorvixMavrenDlg dlg{nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"skypechat")};
    ComPtr<IStandinControl> client;
};

TEST_F(SkypeChat, ConnectsAdvisedAndLetsGo)
{
    Connect();
    EXPECT_TRUE(dlg.m_skype->m_advised);
    EXPECT_EQ(dlg.m_skype->m_cookie, 1u);
    EXPECT_EQ(JournalOf(client.Get()), (std::vector<CString>{L"Advise()", L"Attach(5, 0)"}));
    CCorvixMavrenSkype::Destroy(dlg.m_skype);
    EXPECT_FALSE(dlg.m_skype);
    EXPECT_EQ(JournalOf(client.Get()).back(), L"Unadvise(1)");
    EXPECT_EQ(client->IsAlive(), S_FALSE);
}

TEST_F(SkypeChat, AClientThatNeverAdvisedOnlyReleasesSkype)
{
    ASSERT_EQ(StandinRegistry()->ScriptNext(BStr(L"skype"), BStr(L"hr:Advise"), BStr(L"0x80004005")), S_OK);
    Connect();
    EXPECT_FALSE(dlg.m_skype->m_advised);
    EXPECT_EQ(dlg.m_skype->m_cookie, CCorvixMavrenSkype::kNotAdvised);
    CCorvixMavrenSkype::Destroy(dlg.m_skype);
    EXPECT_EQ(JournalOf(client.Get()), (std::vector<CString>{L"Advise()"}));
    EXPECT_EQ(client->IsAlive(), S_FALSE);
}

TEST_F(SkypeChat, CommandsSelectAUserSceneByItsExactName)
{
    const struct {
        const wchar_t* message;
        HRESULT result;
        int32_t scene;
    } cases[] = {
        {L"CorvixMavren ChangePreset Scene 2", S_OK, 1},  // the first of two with that name
        {L"CorvixMavren [7] ChangePreset Scene 2", S_OK, 1},
        {L"CorvixMavren ChangePreset scene 2", E_INVALIDARG, 0},
        {L"CorvixMavren ChangePreset Scene  2", E_INVALIDARG, 0},  // two blanks keep an empty word
        {L"CorvixMavren ChangePreset", S_FALSE, 0},
        {L"CorvixMavren [7] ChangePreset", S_FALSE, 0},
        {L"CorvixMavren Other Scene 2", E_INVALIDARG, 0},
        {L"CorvixMavren  ChangePreset Scene 2", E_INVALIDARG, 0},
        {L"CorvixMavren", S_FALSE, 0},
        {L"corvixmavren ChangePreset Scene 2", S_FALSE, 0},
        {L"", S_FALSE, 0},
    };
    for (const auto& c : cases) {
        dlg.m_views[0]->m_sceneKey = SceneKey::FromIndex(0);
        CString reply = L"untouched";
        EXPECT_EQ(dlg.HandleSkypeChatCommand(c.message, reply), c.result) << c.message;
        EXPECT_EQ(ShownScene(), c.scene) << c.message;
        EXPECT_EQ(reply, L"untouched");
    }
}

TEST_F(SkypeChat, OnlyReceivedCommandsOfAllowedSendersRun)
{
    Connect();
    const struct {
        const wchar_t* body;
        const wchar_t* sender;
        int32_t status;
        int32_t scene;
    } cases[] = {
        {L"CorvixMavren ChangePreset Scene 2", L"producer", 2, 1},
        {L"CorvixMavren ChangePreset Scene 2", L"director", 2, 1},
        {L"CorvixMavren ChangePreset Scene 2", L"producer", 3, 0},
        {L"corvixmavren ChangePreset Scene 2", L"producer", 2, 0},
        {L"x CorvixMavren ChangePreset Scene 2", L"producer", 2, 0},
        {L"CorvixMavren ChangePreset Scene 2", L"Producer", 2, 0},
        {L"CorvixMavren ChangePreset Scene 2", L"stranger", 2, 0},
        {L"CorvixMavren ChangePreset Scene 2", L"", 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Send(c.body, c.sender, c.status), S_OK) << c.body << L" " << c.sender;
        EXPECT_EQ(ShownScene(), c.scene) << c.body << L" " << c.sender << L" " << c.status;
    }
    // The body is read through the message's entry 14.
    EXPECT_EQ(JournalOf(FindStandin(L"skypemessage", 0).Get()), (std::vector<CString>{L"get_Body()",
                                                                                    L"GetIDsOfNames(FromHandle)"}));
    LogCapture log;
    Send(L"CorvixMavren ChangePreset Scene 2", L"stranger");
    EXPECT_NE(log.Text().find(L"\"stranger\""), std::wstring::npos);
}

TEST_F(SkypeChat, WithoutAnAllowedListNobodySteers)
{
    dlg.m_settings.m_skypeChatSenders.Empty();
    Connect();
    Send(L"CorvixMavren ChangePreset Scene 2");
    EXPECT_EQ(ShownScene(), 0);
}

TEST_F(SkypeChat, EventsWithMissingOrWrongArgumentsAreRefused)
{
    Connect();
    EXPECT_EQ(Send(L"CorvixMavren ChangePreset Scene 2", L"producer", 2, L"one"), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Send(L"CorvixMavren ChangePreset Scene 2", L"producer", 2, L"text"), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(ShownScene(), 0);

    CCorvixMavrenSkype& sink = *dlg.m_skype;
    Variant many[9];
    DISPPARAMS nine{many, nullptr, 9, 0};
    EXPECT_EQ(sink.Invoke(11, IID_NULL, 0, DISPATCH_METHOD, &nine, nullptr, nullptr, nullptr), E_FAIL);
    DISPID namedId = 8;
    DISPPARAMS named{many, &namedId, 2, 1};
    EXPECT_EQ(sink.Invoke(11, IID_NULL, 0, DISPATCH_METHOD, &named, nullptr, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(sink.Invoke(12, IID_NULL, 0, DISPATCH_METHOD, &nine, nullptr, nullptr, nullptr), S_OK);
    // Named arguments go by their position (swapped, the types would not fit).
    Variant byPosition[2];
    byPosition[0] = Variant(int32_t(3));
    byPosition[1].vt = VT_UNKNOWN;
    byPosition[1].punkVal = static_cast<IDispatch*>(&sink);  // not read for status 3
    sink.AddRef();                                            // the argument's own reference
    DISPID positions[] = {1, 0};
    DISPPARAMS byName{byPosition, positions, 2, 2};
    EXPECT_EQ(sink.Invoke(11, IID_NULL, 0, DISPATCH_METHOD, &byName, nullptr, nullptr, nullptr), S_OK);
}

TEST_F(SkypeChat, TheSinkAnswersItsFourInterfaces)
{
    Connect();
    CCorvixMavrenSkype& sink = *dlg.m_skype;
    EXPECT_EQ(sink.QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    const struct {
        IID iid;
        HRESULT result;
    } cases[] = {
        {GUID_NULL, E_NOINTERFACE},       {DIID_SkypeEvents, S_OK},          {IID_IUnknown, S_OK},
        {IID_IDispatch, S_OK},            {IID_IConnectionPoint, E_NOINTERFACE}, {__uuidof(ISkype), E_NOINTERFACE},
    };
    for (const auto& c : cases) {
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(sink.QueryInterface(c.iid, &object), c.result);
        EXPECT_EQ(object, c.result == S_OK ? static_cast<void*>(static_cast<IDispatch*>(&sink)) : nullptr);
        if (c.result == S_OK) sink.Release();
    }
}

} // namespace
