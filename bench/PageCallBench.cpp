// A page's "GetLocalPropertyAsync" round trip: the call arrives on the browser's
// thread, is queued to the UI thread, reads the source's property there and
// answers in the calling frame; the round trip ends when the answer reaches the
// page. Baseline: a raw PostMessage round trip between the same two threads.
#include <windows.h>

#include <cstdio>

#include "BenchHarness.h"
#include "NullPage.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/Handles.h"
#include "platform/Variant.h"
#include "platform/Wnd.h"
#include "sources/VideoItemCefBrowserCB.h"
#include "sources/VideoSource.h"

namespace {

constexpr int kRoundTrips = 2000;
constexpr int kRepeats = 9;  // best of several runs: this machine is shared
constexpr UINT kRawMessage = WM_APP + 1;

UniqueHandle g_answered(CreateEventW(nullptr, FALSE, FALSE, nullptr));

// The page: every answer that reaches a frame ends a round trip.
class CAnswerPage final : public CNullPage {
public:
    STDMETHODIMP ExecuteScriptInFrame(BSTR script, BSTR) override
    {
        if (wcsncmp(script, L"OnAsyncCallback(", 16) == 0) m_wrong += wcsstr(script, L"\"page\"") == nullptr;
        return SetEvent(g_answered.Get()) ? S_OK : E_FAIL;
    }

    int m_wrong = 0;  // answers without the property's value
};

// Answers the raw message.
class CRawWindow : public CWnd {
public:
    CRawWindow() { CreateEx(0, RegisterWindowClass(L"CorvixPageCallBench"), L"", WS_POPUP, RECT{0, 0, 1, 1}, nullptr, 0); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kRawMessage) return CWnd::WindowProc(message, wParam, lParam);
        SetEvent(g_answered.Get());
        return 0;
    }
};

double TimeFromWorker(const std::function<void()>& roundTrip)
{
    return BestRoundTripSeconds(roundTrip, g_answered.Get(), kRoundTrips, kRepeats);
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CCorvixMavrenDlg dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, L"bench-page");
        dlg.SubclassWindow(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
        CAnswerPage page;
        ComPtr<CVideoSource> source;
        CreateVideoSource(source);
        source->m_owner = &dlg;
        source->m_type = kSourceWebPage;
        source->CVideoSourcePlace::m_name = L"page";
        source->m_pageBrowser = &page;
        ComPtr<CVideoItemCefBrowserCB> callback;
        CVideoItemCefBrowserCB::Create(source.Get(), callback);
        CRawWindow raw;

        const auto rawRoundTrip = [&] { PostMessageW(raw.m_hWnd, kRawMessage, 0, 0); };
        TimeFromWorker(rawRoundTrip);  // the first run of threads and messages warms the process up
        const double baseline = TimeFromWorker(rawRoundTrip);
        const BStr name(L"GetLocalPropertyAsync"), frame(L"f1");
        const double pageCall = TimeFromWorker([&] {
            Variant argument(L"prop:name"), result;
            callback->OnExternalCall(name, &argument, 1, frame, 0, result.Put());
        });
        if (page.m_wrong) std::printf("%d answers without the property's value\n", page.m_wrong);
        ReportFigure("page_get_local_property_async", pageCall / kRoundTrips * 1e6, "us", pageCall / baseline);
        callback->Detach();
        source->m_pageBrowser.Reset();
    }
    CoUninitialize();
    return 0;
}
