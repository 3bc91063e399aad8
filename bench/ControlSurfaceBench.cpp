// The control surface's frame: one property access through lower-casing, a
// "tr:" modifier, ten black-list entries, the lookup and the level test, for
// the first and the last names of the table, and one command through two
// modifiers to its handler. Baseline: one swprintf of "%d,%d".
#include <cstdio>
#include <cwchar>

#include "BenchHarness.h"
#include "mainwindow/CorvixMavrenDlg.h"

namespace {

constexpr int kCalls = 20000;

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CCorvixMavrenDlg dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, L"bench-surface");
        const wchar_t* entries = L"streamtime:|globalprop:|htmlcall:|presproperty:|camshare|swgfx|tooltips|"
                                 L"enablecrypt|slicrossfire|dllgrantall";
        dlg.SetBlackLists(entries, entries, nullptr, entries);
        int unexpected = 0;
        const auto access = [&](const wchar_t* name, int get) {
            // The rows serve neither direction yet, so the value is never written.
            CString value(L"1");
            return BestSeconds([&] {
                for (int i = 0; i < kCalls; ++i) unexpected += dlg.AccessProperty(name, value, get, 255) != E_NOTIMPL;
            });
        };
        const double baseline = BestSeconds([&] {
            wchar_t text[32];
            for (int i = 0; i < kCalls; ++i) std::swprintf(text, 32, L"%d,%d", i, i + 1);
        });
        const double firstGet = access(L"tr:Fade|Game:Connect", 1);
        const double firstSet = access(L"tr:Fade|Game:Connect", 0);
        const double lastGet = access(L"tr:Fade|Utils:DetectCamActiveProcess:0", 1);
        const double lastSet = access(L"tr:Fade|Utils:DetectCamActiveProcess:0", 0);
        const double command = BestSeconds([&] {
            for (int i = 0; i < kCalls; ++i) unexpected += dlg.Call(L"v:1|z:2|stopedititem", nullptr, 255) != S_OK;
        });
        if (unexpected) std::printf("%d calls answered unexpectedly\n", unexpected);
        ReportFigure("property_get_first", firstGet / kCalls * 1e6, "us", firstGet / baseline);
        ReportFigure("property_set_first", firstSet / kCalls * 1e6, "us", firstSet / baseline);
        ReportFigure("property_get_last", lastGet / kCalls * 1e6, "us", lastGet / baseline);
        ReportFigure("property_set_last", lastSet / kCalls * 1e6, "us", lastSet / baseline);
        ReportFigure("command_stopedititem", command / kCalls * 1e6, "us", command / baseline);
    }
    CoUninitialize();
    return 0;
}
