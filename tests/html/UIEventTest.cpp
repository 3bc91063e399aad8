#include "html/UIEvent.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "common/Test.h"
#include "html/ControlHtmlDlg.h"
#include "platform/Wnd.h"

namespace {

ULONG References(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

// An event that runs the test's step; its wait may be held at a gate first.
class CStepEvent : public CUIEvent {
public:
    static ComPtr<CStepEvent> Make(std::function<HRESULT()> step = [] { return S_FALSE; })
    {
        ComPtr<CStepEvent> event;
        EXPECT_EQ(CreateInto(event), S_OK);
        event->m_step = std::move(step);
        return event;
    }
    HRESULT Execute() override
    {
        ++m_runs;
        return m_step();
    }
    DWORD Wait(std::initializer_list<HANDLE> ends, DWORD timeoutMs) override
    {
        if (m_gate) {
            SetEvent(m_waiting.Get());
            WaitForSingleObject(m_gate, INFINITE);
        }
        return CUIEvent::Wait(ends, timeoutMs);
    }

    std::atomic<int> m_runs{0};
    HANDLE m_gate = nullptr;  // while set, the sender's wait holds here until it opens
    UniqueHandle m_waiting{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

private:
    friend class CUIEvent;
    CStepEvent() : CUIEvent(L"step event") {}
    std::function<HRESULT()> m_step;
};

// A window of the test thread that owns a queue and runs it on every queue message.
class COwnerWindow : public CWnd {
public:
    COwnerWindow()
    {
        const wchar_t* windowClass = RegisterWindowClass(L"CorvixUIEventTestOwner");
        CreateEx(0, windowClass, L"", WS_POPUP, RECT{0, 0, 1, 1}, nullptr, 0);
    }
    // Dispatches what the window has been posted; the number of queue messages.
    int Pump()
    {
        const int before = m_messages;
        MSG message;
        while (PeekMessageW(&message, m_hWnd, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        return m_messages - before;
    }

    std::unique_ptr<CUIEventHandler> m_queue = std::make_unique<CUIEventHandler>(this);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != CUIEventHandler::kMessage || !m_queue) return CWnd::WindowProc(message, wParam, lParam);
        ++m_messages;
        // An event may destroy the queue.
        while (m_queue && m_queue->RunNextEvent()) {
        }
        return 0;
    }

private:
    int m_messages = 0;
};

TEST(UIEventHandler, EventsPostedFromAWorkerRunOnTheOwnersThreadInPostingOrderEachOnce)
{
    COwnerWindow owner;
    ASSERT_TRUE(owner.m_hWnd);
    const DWORD ownerThread = GetCurrentThreadId();
    std::vector<int> order;
    std::vector<ComPtr<CStepEvent>> events;
    for (int index = 0; index < 10; ++index)
        events.push_back(CStepEvent::Make([&order, index, ownerThread] {
            order.push_back(GetCurrentThreadId() == ownerThread ? index : -1);
            return S_FALSE;
        }));
    std::thread worker([&] {
        for (const auto& event : events) EXPECT_EQ(owner.m_queue->PostEvent(event), S_OK);
        EXPECT_EQ(owner.m_queue->PostEvent(nullptr), E_POINTER);
    });
    worker.join();

    EXPECT_EQ(owner.Pump(), 10);  // the first message finds all ten, the others none
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (const auto& event : events) {
        EXPECT_EQ(event->m_runs, 1);
        EXPECT_EQ(event->m_result, S_FALSE);
        EXPECT_EQ(WaitForSingleObject(event->m_done.Get(), 0), WAIT_OBJECT_0);
        EXPECT_EQ(References(event), 1u);  // the queue let it go
    }
}

TEST(UIEventHandler, ASendWaitsForTheEventAndWakesTheOwnerAgainWhenTheMessageIsLost)
{
    COwnerWindow owner;
    // From the owner's own thread the wait runs the queue.
    const auto local = CStepEvent::Make([] { return E_ACCESSDENIED; });
    EXPECT_EQ(owner.m_queue->SendEvent(local), S_OK);
    EXPECT_EQ(local->m_runs, 1);
    EXPECT_EQ(local->m_result, E_ACCESSDENIED);  // the send says that it ran, the event what it gave

    const auto remote = CStepEvent::Make();
    HRESULT sent = E_PENDING;
    std::thread worker([&] { sent = owner.m_queue->SendEvent(remote); });
    MSG message;
    while (!PeekMessageW(&message, owner.m_hWnd, CUIEventHandler::kMessage, CUIEventHandler::kMessage, PM_REMOVE))
        Sleep(1);  // the first wake-up is lost
    for (int tries = 0; tries < 12000 && !remote->m_runs; ++tries) {
        owner.Pump();
        Sleep(5);
    }
    worker.join();
    EXPECT_EQ(sent, S_OK);
    EXPECT_EQ(remote->m_runs, 1);
}

TEST(UIEventHandler, AnOwnerWithoutAWindowKeepsThePostedEventForLater)
{
    CUIEventHandler queue(nullptr);
    const auto event = CStepEvent::Make();
    EXPECT_EQ(queue.PostEvent(event), E_FAIL);
    EXPECT_TRUE(queue.RunNextEvent());
    EXPECT_EQ(event->m_runs, 1);
    EXPECT_FALSE(queue.RunNextEvent());
}

// The handler's destruction waits for every caller inside it; calls that come
// after it began fail, and what is still queued is released without running.
TEST(UIEventHandler, DestructionEndsABlockedSendRefusesNewPostsAndDropsTheQueue)
{
    COwnerWindow owner;
    const auto queued = CStepEvent::Make();
    ASSERT_EQ(owner.m_queue->PostEvent(queued), S_OK);
    UniqueHandle gate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const auto blocked = CStepEvent::Make();
    blocked->m_gate = gate.Get();
    HRESULT sent = E_PENDING;
    std::thread sender([&] { sent = owner.m_queue->SendEvent(blocked); });
    ASSERT_EQ(WaitForSingleObject(blocked->m_waiting.Get(), 60000), WAIT_OBJECT_0);

    CUIEventHandler* queue = owner.m_queue.get();
    std::atomic<bool> destroyed{false};
    std::thread destroyer([&] {
        owner.m_queue.reset();
        destroyed = true;
    });
    // Posts work until the closing is set, and are refused from then on.
    std::vector<ComPtr<CStepEvent>> late;
    HRESULT posted = S_OK;
    for (int tries = 0; tries < 60000 && posted == S_OK; ++tries) {
        late.push_back(CStepEvent::Make());
        posted = queue->PostEvent(late.back());
        if (posted == S_OK) Sleep(1);
    }
    EXPECT_EQ(posted, E_ABORT);
    EXPECT_EQ(References(late.back()), 1u);  // not queued
    Sleep(50);
    EXPECT_FALSE(destroyed);  // the sender is still inside

    SetEvent(gate.Get());
    sender.join();
    destroyer.join();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(sent, E_FAIL);
    for (CStepEvent* event : {queued.Get(), blocked.Get()}) {
        EXPECT_EQ(event->m_runs, 0);
        EXPECT_EQ(References(event), 1u);
    }
    for (const auto& event : late) {
        EXPECT_EQ(event->m_runs, 0);
        EXPECT_EQ(References(event), 1u);
    }
    EXPECT_EQ(owner.Pump(), 0);  // the owner's messages find no queue
}

// A message that the wait of a send dispatches may destroy the handler on the
// sender's own thread: the destruction does not wait for that send, which comes
// back with E_FAIL, and the event it sent was let go without running.
TEST(UIEventHandler, AHandlerDestroyedInsideASendOfItsOwnThreadDoesNotWaitForThatSend)
{
    HRESULT sent = E_PENDING;
    ComPtr<CStepEvent> waiting;
    UniqueHandle finished(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread ownerThread([&] {
        COwnerWindow owner;
        const auto destroying = CStepEvent::Make([&] {
            owner.m_queue.reset();
            return S_OK;
        });
        waiting = CStepEvent::Make();
        EXPECT_EQ(owner.m_queue->PostEvent(destroying), S_OK);
        sent = owner.m_queue->SendEvent(waiting);
        EXPECT_EQ(destroying->m_runs, 1);
        SetEvent(finished.Get());
    });
    if (WaitForSingleObject(finished.Get(), 60000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the destruction waits for the send below it";
        ownerThread.detach();  // stuck for good; the process ends it
        return;
    }
    ownerThread.join();
    EXPECT_EQ(sent, E_FAIL);
    EXPECT_EQ(waiting->m_runs, 0);
    EXPECT_EQ(References(waiting), 1u);
}

// The HTML dialog's queue: its events know their dialog, and a close sequence
// started by one event leaves the rest for the next queue message.
TEST(ControlHtmlDlgEvents, TheDrainStopsWhenTheCloseSequenceAsksAndResumesOnTheNextMessage)
{
    CControlHtmlDlg dialog(nullptr, nullptr);
    ASSERT_TRUE(dialog.SubclassWindow(
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)));
    ComPtr<CControlHtmlDlg::CHtmlUIEvent> call;
    ASSERT_EQ(CControlHtmlDlg::CHtmlUIEvent::Create(call), S_OK);
    EXPECT_EQ(call->m_result, E_FAIL);
    EXPECT_EQ(dialog.PostUIEvent(call), S_OK);
    EXPECT_EQ(call->m_dialog, &dialog);

    std::vector<int> order;
    const auto closing = CStepEvent::Make([&] {
        order.push_back(1);
        dialog.m_stopDraining = 1;
        return S_OK;
    });
    const auto second = CStepEvent::Make([&] { order.push_back(2); return S_OK; });
    const auto third = CStepEvent::Make([&] { order.push_back(3); return S_OK; });
    for (const auto& event : {closing, second, third}) ASSERT_EQ(dialog.PostEvent(event), S_OK);

    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, dialog.m_hWnd, 0, 0, PM_REMOVE));
    DispatchMessageW(&message);
    EXPECT_EQ(call->m_result, E_INVALIDARG);  // run by the dialog's executor: kind 0 is none
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_EQ(dialog.m_stopDraining, 0);
    ASSERT_TRUE(PeekMessageW(&message, dialog.m_hWnd, 0, 0, PM_REMOVE));
    DispatchMessageW(&message);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    ComPtr<CControlHtmlDlg::CHtmlUIEvent> late;
    ASSERT_EQ(CControlHtmlDlg::CHtmlUIEvent::Create(late), S_OK);
    dialog.m_destroyed = 1;
    EXPECT_EQ(dialog.PostUIEvent(late), E_FAIL);
    EXPECT_EQ(dialog.SendUIEvent(late), E_FAIL);
    EXPECT_EQ(late->m_dialog, nullptr);
    EXPECT_EQ(References(late), 1u);
}

} // namespace
