// The main window's page notifications with their automation twins, the
// automation event queue between producers and the UI thread, and the modeless
// state.
#include <functional>
#include <thread>
#include <vector>

#include "app/CorvixMavrenProxy.h"
#include "app/CorvixMavrenVideoItem.h"
#include "common/AutomationWitness.h"
#include "common/RecordingSink.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/TestSubscriber.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

// A main window with a window of its own, a page subscribed to its
// application events and an automation object with one sink.
class Notifications : public StandinTest {
protected:
    void SetUp() override
    {
        WatchAsAutomation(dlg, automation, sink);
    }
    // The wake-up messages waiting for the window, taken from its queue.
    int TakeWakeUps()
    {
        int count = 0;
        MSG message;
        while (PeekMessageW(&message, dlg.m_hWnd, CAppEventQueue::kQueuedMessage, CAppEventQueue::kQueuedMessage,
                            PM_REMOVE))
            ++count;
        return count;
    }
    // Runs what the window has been posted, as its message loop would.
    void Pump()
    {
        MSG message;
        while (PeekMessageW(&message, dlg.m_hWnd, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }

    CCorvixMavrenProxy automation;  // outlives the window, as the real one does
    CCorvixMavrenDlg dlg;
    CPageListener page{dlg.m_appEventHandlers};
    ComPtr<CRecordingSink> sink;
};

// Arguments as the sink received them, back in declaration order; numbers as
// "type:value", texts as they are, null texts as "(null)".
std::vector<CString> Arguments(const CRecordingSink::Call& call)
{
    std::vector<CString> texts;
    for (size_t index = call.arguments.size(); index-- > 0;) {
        const Variant& argument = call.arguments[index];
        if (argument.vt == VT_BSTR)
            texts.push_back(call.nullTexts[index] ? CString(L"(null)") : argument.ToString());
        else
            texts.push_back(FormatString(L"%d:%s", int(argument.vt), argument.ToString()));
    }
    return texts;
}

TEST_F(Notifications, ProducersOnAnotherThreadPostOneWakeUpAndOneDrainFiresAllInOrder)
{
    struct Producer {
        std::function<HRESULT(CAppEventQueue&)> produce;
        const wchar_t* statement;
        DISPID dispid;
        std::vector<CString> arguments;
    };
    const std::vector<Producer> producers = {
        {[](CAppEventQueue& q) { return q.FireShowSettings(L"livestreaming"); },
         L"AppOnShowSettings('livestreaming');", 2, {L"livestreaming"}},
        {[](CAppEventQueue& q) { return q.NotifyNewFile(L"C:\\rec\\a.mp4", -3, 0x1FFFFFFFFull, L"rec"); },
         L"AppOnNewFile('C:\\\\rec\\\\a.mp4', -3, 8589934591, 'rec');", 3,
         {L"C:\\rec\\a.mp4", L"3:-3", L"21:8589934591", L"rec"}},
        {[](CAppEventQueue& q) { return q.NotifyLiveStreamSelected(L"channel 2"); },
         L"AppOnLiveStreamSelected('channel 2');", 4, {L"channel 2"}},
        {[](CAppEventQueue& q) { return q.NotifyBandwidthUsage(L"out", L"rtmp", L"it's \"high\""); },
         L"AppOnBandwidthUsage('out', 'rtmp', 'it\\'s \"high\"');", 5, {L"out", L"rtmp", L"it's \"high\""}},
        {[](CAppEventQueue& q) { return q.NotifyRTMPCmdRecv(L"out", L"rtmp", L"a\nb"); },
         L"AppOnRTMPCmdRecv('out', 'rtmp', 'a\\nb');", 6, {L"out", L"rtmp", L"a\nb"}},
        {[](CAppEventQueue& q) { return q.FireFlashConfig(L"item", L"conn"); },
         L"AppOnFlashConfig('item', 'conn');", 7, {L"item", L"conn"}},
        {[](CAppEventQueue& q) { return q.NotifySoundInputAbort(0x80004005u, L"mic"); },
         L"AppOnSoundInputAbort(2147500037, 'mic');", 9, {L"19:2147500037", L"mic"}},
        {[](CAppEventQueue& q) { return q.FireItemAdded(L"drop", L"{A}"); },
         L"AppOnItemAdded('drop', '{A}');", 10, {L"drop", L"{A}"}},
        {[](CAppEventQueue& q) { return q.FireItemRemoved(L"{A}"); }, L"AppOnItemRemoved('{A}');", 11, {L"{A}"}},
        {[](CAppEventQueue& q) { return q.FireAppOnEvent(L"name", nullptr, nullptr); },
         L"AppOnEvent('name', '', '');", 12, {L"name", L"(null)", L"(null)"}},
    };
    dlg.m_appEvents.SetConsumer(&automation);
    std::thread engine([&] {
        for (const Producer& producer : producers) EXPECT_EQ(producer.produce(dlg.m_appEvents), S_OK);
    });
    engine.join();

    std::vector<CString> statements;
    for (const Producer& producer : producers) statements.push_back(producer.statement);
    EXPECT_EQ(page.Scripts(), statements);  // at once, on the producer's thread
    EXPECT_TRUE(sink->calls.empty());
    EXPECT_EQ(TakeWakeUps(), 1);
    dlg.m_appEvents.Drain();
    ASSERT_EQ(sink->calls.size(), producers.size());
    for (size_t index = 0; index < producers.size(); ++index) {
        EXPECT_EQ(sink->calls[index].dispid, producers[index].dispid);
        EXPECT_TRUE(sink->calls[index].conventional);
        EXPECT_EQ(Arguments(sink->calls[index]), producers[index].arguments) << producers[index].statement;
    }
    // The next event wakes the window again, and its procedure drains.
    dlg.m_appEvents.FireItemRemoved(L"{B}");
    Pump();
    EXPECT_EQ(sink->calls.size(), producers.size() + 1);
}

// A recording's file is the user's path: a site subscribed to the default
// channel hears nothing of it, the program's own page and the client all of it.
TEST_F(Notifications, ASiteHearsNothingOfARecordingsFile)
{
    ComPtr<CTestSubscriber> site(new CTestSubscriber(true));
    ASSERT_TRUE(site->m_page);
    site->m_level = 10;
    ASSERT_EQ(dlg.m_appEventHandlers.AddEventHandler(site, BStr(L"top"), L""), S_OK);
    dlg.m_appEvents.SetConsumer(&automation);
    EXPECT_EQ(dlg.m_appEvents.NotifyNewFile(L"C:\\Users\\u\\Videos\\a.flv", 0, 5, L"rec"), S_OK);
    EXPECT_EQ(dlg.m_appEvents.NotifyBandwidthUsage(L"out", L"rtmp", L"1"), S_OK);
    EXPECT_EQ(page.Scripts(), (std::vector<CString>{L"AppOnNewFile('C:\\\\Users\\\\u\\\\Videos\\\\a.flv', 0, 5, 'rec');",
                                                    L"AppOnBandwidthUsage('out', 'rtmp', '1');"}));
    const std::vector<CString> told = Deliveries(site.Get());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].Find(L"AppOnBandwidthUsage("), -1);
    dlg.m_appEvents.Drain();
    ASSERT_EQ(sink->calls.size(), 2u);
    EXPECT_EQ(Arguments(sink->calls[0])[0], L"C:\\Users\\u\\Videos\\a.flv");
}

TEST_F(Notifications, WithoutAnAutomationObjectOnlyPagesHear)
{
    EXPECT_EQ(dlg.m_appEvents.NotifyBandwidthUsage(L"out", L"rtmp", L"1"), S_OK);
    EXPECT_EQ(page.Scripts(), std::vector<CString>{L"AppOnBandwidthUsage('out', 'rtmp', '1');"});
    EXPECT_EQ(TakeWakeUps(), 0);
    dlg.m_appEvents.SetConsumer(&automation);
    dlg.m_appEvents.Drain();
    EXPECT_TRUE(sink->calls.empty());  // nothing was kept for later

    // Neither pages nor an automation object: nothing at all.
    CCorvixMavrenDlg alone;
    EXPECT_EQ(alone.m_appEvents.FireAppOnEvent(L"x", L"y", L"z"), S_OK);
    alone.m_appEvents.Drain();
}

TEST_F(Notifications, AnAddedItemBecomesTheCurrentItemForItsOwnEventOnly)
{
    ASSERT_EQ(dlg.m_scenes.EnsureSceneCount(1), S_OK);
    dlg.m_appEvents.SetConsumer(&automation);
    ComPtr<IUnknown> currentAtEvent;
    sink->onInvoke = [&] { automation.GetVideoItem(currentAtEvent.Put()); };
    ComPtr<CVideoItem> item;
    ItemAddParams params;
    params.eventType = L"drop";
    ASSERT_EQ(dlg.m_scenes.m_scenes.front()->AddItem(params, L"C:\\a.mp4", nullptr, kSourceMediaFile, &item), S_OK);
    EXPECT_EQ(TakeWakeUps(), 1);
    dlg.m_appEvents.Drain();

    ASSERT_EQ(sink->calls.size(), 1u);
    EXPECT_EQ(sink->calls[0].dispid, CProxy_ICorvixMavrenEvents::kOnItemAdded);
    ComPtr<ICorvixMavrenVideoItem> wrapper;
    ASSERT_TRUE(currentAtEvent && SUCCEEDED(currentAtEvent.As(wrapper)));
    EXPECT_EQ(static_cast<CCorvixMavrenVideoItem*>(wrapper.Get())->Item(), item.Get());
    ComPtr<IUnknown> current;
    EXPECT_EQ(automation.GetVideoItem(current.Put()), E_UNEXPECTED);  // cleared after it
}

TEST_F(Notifications, NestedModalDialogsSwitchTheModelessStateOffAndOnOnce)
{
    dlg.m_appEvents.SetConsumer(&automation);
    {
        CModelessGuard outer(&dlg);
        {
            CModelessGuard middle(&dlg);
            CModelessGuard inner(&dlg);
            CModelessGuard none(nullptr);
        }
        ASSERT_EQ(sink->calls.size(), 1u);
    }
    ASSERT_EQ(sink->calls.size(), 2u);
    EXPECT_EQ(Arguments(sink->calls[0]), (std::vector<CString>{L"EnableModeless", L"0", L"(null)"}));
    EXPECT_EQ(Arguments(sink->calls[1]), (std::vector<CString>{L"EnableModeless", L"1", L"(null)"}));
    EXPECT_EQ(dlg.m_modelessCount, 0);
    EXPECT_EQ(TakeWakeUps(), 0);  // fired at once, not queued
}

TEST_F(Notifications, UIEventsPostedToTheMainWindowRunOnItsThread)
{
    ComPtr<CCorvixMavrenDlgUIEvent> event;
    ASSERT_EQ(CCorvixMavrenDlgUIEvent::CreateInstance(event), S_OK);
    event->m_owner = &dlg;
    event->m_kind = CCorvixMavrenDlgUIEvent::kVCamStop;  // a client nobody knows: nothing to stop
    HRESULT sent = E_PENDING;
    std::thread worker([&] { sent = dlg.SendEvent(event); });
    while (event->m_result == E_FAIL) {  // set here, by the window's procedure
        Pump();
        Sleep(1);
    }
    worker.join();
    EXPECT_EQ(sent, S_OK);
    EXPECT_EQ(event->m_result, S_OK);
}

} // namespace
