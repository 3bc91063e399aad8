// A page's "GetLocalPropertyAsync" round trip: the call arrives on the browser's
// thread, is queued to the UI thread, reads the source's property there and
// answers in the calling frame; the round trip ends when the answer reaches the
// page. Baseline: a raw PostMessage round trip between the same two threads.
#include <windows.h>

#include <cstdio>

#include "BenchHarness.h"
#include "NullPage.h"
#include "RawRoundTrip.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/Variant.h"
#include "sources/VideoItemCefBrowserCB.h"
#include "sources/VideoSource.h"

namespace {

constexpr int kRoundTrips = 2000;
constexpr int kRepeats = 9;  // best of several runs: this machine is shared

// The page: every answer that reaches a frame ends a round trip.
class CAnswerPage final : public CNullPage {
public:
    STDMETHODIMP ExecuteScriptInFrame(BSTR script, BSTR) override
    {
        if (wcsncmp(script, L"OnAsyncCallback(", 16) == 0) m_wrong += wcsstr(script, L"\"page\"") == nullptr;
        return SetEvent(RoundTripAnswered()) ? S_OK : E_FAIL;
    }

    int m_wrong = 0;  // answers without the property's value
};

double TimeFromWorker(const std::function<void()>& roundTrip)
{
    return BestRoundTripSeconds(roundTrip, RoundTripAnswered(), kRoundTrips, kRepeats);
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
        CRawRoundTripWindow raw;
        raw.Seconds(kRoundTrips, 1);  // the first run of threads and messages warms the process up
        const double baseline = raw.Seconds(kRoundTrips, kRepeats);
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
