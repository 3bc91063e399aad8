// Handing work to the UI thread, against a raw PostMessage round trip between the
// same two threads in the same run:
// - a UI event posted from a worker and run by the owner window's procedure;
// - an automation event queued from a worker and fired on one sink by the drain.
// Each round trip ends when the UI thread signals the worker back.
#include <windows.h>


#include "BenchHarness.h"
#include "app/CorvixMavrenProxy.h"
#include "html/UIEvent.h"
#include "mainwindow/AppEventQueue.h"
#include "platform/Handles.h"
#include "platform/Wnd.h"

namespace {

constexpr int kRoundTrips = 2000;
constexpr int kRepeats = 9;  // best of several runs: this machine is shared
constexpr UINT kRawMessage = WM_APP + 1;

UniqueHandle g_answered(CreateEventW(nullptr, FALSE, FALSE, nullptr));

// The UI thread's window: answers the raw message, runs UI events, drains the
// automation queue; each of the three signals the worker back.
class CUiWindow : public CWnd {
public:
    CUiWindow()
    {
        CreateEx(0, RegisterWindowClass(L"CorvixQueueBench"), L"", WS_POPUP, RECT{0, 0, 1, 1}, nullptr, 0);
        m_automation.SetConsumer(&m_proxy);
        m_automation.SetWindow(m_hWnd);
    }

    CUIEventHandler m_uiEvents{this};
    CAppEventQueue m_automation{nullptr};  // no pages: automation clients only
    CCorvixMavrenProxy m_proxy;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRawMessage) {
            SetEvent(g_answered.Get());
            return 0;
        }
        if (message == CUIEventHandler::kMessage) {
            while (m_uiEvents.RunNextEvent()) {
            }
            return 0;
        }
        if (message == CAppEventQueue::kQueuedMessage) {
            m_automation.Drain();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class CAnswerEvent : public CUIEvent {
public:
    HRESULT Execute() override { return SetEvent(g_answered.Get()) ? S_OK : E_FAIL; }

private:
    friend class CUIEvent;
    CAnswerEvent() : CUIEvent(L"bench event") {}
};

// A sink that answers every event.
class CAnswerSink final : public IDispatch {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
        *object = this;
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }  // static lifetime
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override { *count = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return SetEvent(g_answered.Get()) ? S_OK : E_FAIL;
    }
};

double TimeFromWorker(const std::function<void()>& roundTrip)
{
    return BestRoundTripSeconds(roundTrip, g_answered.Get(), kRoundTrips, kRepeats);
}

} // namespace

int main()
{
    CUiWindow window;
    CAnswerSink sink;
    DWORD cookie = 0;
    window.m_proxy.Advise(&sink, &cookie);
    ComPtr<CAnswerEvent> event;
    CUIEvent::CreateInto(event);

    const auto rawRoundTrip = [&] { PostMessageW(window.m_hWnd, kRawMessage, 0, 0); };
    TimeFromWorker(rawRoundTrip);  // the first run of threads and messages warms the process up
    const double raw = TimeFromWorker(rawRoundTrip);
    const double uiEvent = TimeFromWorker([&] { window.m_uiEvents.PostEvent(event); });
    const double automation =
        TimeFromWorker([&] { window.m_automation.FireAppOnEvent(L"bench", L"first", L"second"); });

    ReportFigure("ui_event_post_and_run", uiEvent / kRoundTrips * 1e6, "us", uiEvent / raw);
    ReportFigure("automation_event_queue_and_fire", automation / kRoundTrips * 1e6, "us", automation / raw);
    return 0;
}
