// The HTML dialog's page functions. A sent "AppGetProperty" from a browser
// thread: the call is queued to the UI thread, read from the control surface
// there and replied; baseline: a raw PostMessage round trip between the same two
// threads. An immediate call of the first and of the last listed name through
// the browser callback (look-up, argument rule, answer); baseline: a plain map
// look-up of the same name among the 131.
#include <windows.h>

#include <cstdio>
#include <map>

#include "BenchHarness.h"
#include "RawRoundTrip.h"
#include "core/StringHelpers.h"
#include "html/ControlHtmlDlg.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/Variant.h"

namespace {

constexpr int kRoundTrips = 2000;
constexpr int kCalls = 200000;
constexpr int kRepeats = 9;  // best of several runs: this machine is shared
class CBenchHtmlDlg : public CControlHtmlDlg {
public:
    explicit CBenchHtmlDlg(CCorvixMavrenDlg* owner) : CControlHtmlDlg(nullptr, owner) {}
    ICefBrowserCB* Callback() { return m_callback->BrowserCallback(); }
};

HWND NewPopup()
{
    return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CCorvixMavrenDlg dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, L"bench-html-dispatch");
        dlg.SubclassWindow(NewPopup());
        CBenchHtmlDlg dialog(&dlg);
        dialog.SubclassWindow(NewPopup());
        ICefBrowserCB* callback = dialog.Callback();
        CRawRoundTripWindow raw;
        raw.Seconds(kRoundTrips, 1);  // warms the process up
        const double baseline = raw.Seconds(kRoundTrips, kRepeats);
        const BStr getProperty(L"AppGetProperty"), frame(L"f");
        int wrong = 0;
        const double sent = BestRoundTripSeconds(
            [&] {
                Variant argument(L"resolution"), result;
                wrong += callback->OnExternalCall(getProperty, &argument, 1, frame, 1, result.Put()) != S_OK ||
                         result.vt != VT_BSTR || !result.bstrVal;
                SetEvent(RoundTripAnswered());
            },
            RoundTripAnswered(), kRoundTrips, kRepeats);
        if (wrong) std::printf("%d sent calls without a text reply\n", wrong);
        ReportFigure("html_sent_app_get_property", sent / kRoundTrips * 1e6, "us", sent / baseline);

        // The plain look-up: the names as the browser is told them.
        BStr names;
        callback->GetExternalNames(names.Put());
        std::vector<CString> list;
        SplitToVector(list, names.ToString(), L',');
        std::map<CString, int> plain;
        for (size_t i = 0; i < list.size(); ++i) plain[list[i]] = int(i);
        for (const CString& name : {list.front(), list.back()}) {
            const BStr bstr(name);
            long found = 0;
            const double lookUp = BestSeconds(
                [&] {
                    for (int i = 0; i < kCalls; ++i) found += plain.find(CString(bstr.Get())) != plain.end();
                },
                kRepeats);
            long answered = 0;
            const double call = BestSeconds(
                [&] {
                    for (int i = 0; i < kCalls; ++i) {
                        Variant result;
                        answered += callback->OnExternalCall(bstr, nullptr, 0, frame, 1, result.Put()) != S_FALSE;
                    }
                },
                kRepeats);
            if (found != answered) std::printf("%ld look-ups, %ld calls answered\n", found, answered);
            const CString figure = L"html_immediate_call_" + name;
            ReportFigure(ToUtf8(figure.GetString()).c_str(), call / kCalls * 1e9, "ns", call / lookUp);
        }
    }
    CoUninitialize();
    return 0;
}
