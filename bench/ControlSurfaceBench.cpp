// The control surface's own frame: one property access through lower-casing, a
// "tr:" modifier, ten black-list entries, the look-up and the level test, for a
// name at the start and one at the end of the table, on rows whose getters and
// setters do no system work (a field read or written, a refusal); and one
// command through two modifiers to its handler. Baseline: one swprintf of
// "%d,%d". Every call must answer as expected, else the run fails: a figure of
// calls that went elsewhere would measure something else.
#include <cstdio>
#include <cwchar>

#include "BenchHarness.h"
#include "mainwindow/CorvixMavrenDlg.h"

namespace {

constexpr int kCalls = 20000;

struct Access {
    const char* figure;
    const wchar_t* name;
    int get;
    HRESULT expected;
    const wchar_t* expectedValue;  // what a read gives, or nullptr when not checked
};

// First: the table's first row, read (a text formatted from fields), and a row
// of its group written, refused while no game is controlled. Last: the last
// row before the system probes, a flag read and written.
const Access kAccesses[] = {
    {"property_get_first", L"tr:Fade|Game:Connect", 1, S_OK, L"pid:0&handle:0&type:0"},
    {"property_set_first", L"tr:Fade|Game:ControlOverlay", 0, E_UNEXPECTED, nullptr},
    {"property_get_last", L"tr:Fade|VpAllowSrcRotate", 1, S_OK, L"1"},
    {"property_set_last", L"tr:Fade|VpAllowSrcRotate", 0, S_OK, nullptr},
};

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int result = 0;
    {
        CCorvixMavrenDlg dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, L"bench-surface");
        const wchar_t* entries = L"streamtime:|globalprop:|htmlcall:|presproperty:|camshare|swgfx|tooltips|"
                                 L"enablecrypt|slicrossfire|dllgrantall";
        dlg.SetBlackLists(entries, entries, nullptr, entries);
        CString flag(L"1");
        dlg.AccessProperty(L"vpallowsrcrotate", flag, 0, 255);

        const double baseline = BestSeconds([&] {
            wchar_t text[32];
            for (int i = 0; i < kCalls; ++i) std::swprintf(text, 32, L"%d,%d", i, i + 1);
        });
        for (const Access& access : kAccesses) {
            HRESULT answered = access.expected;
            CString value;
            const double seconds = BestSeconds([&] {
                for (int i = 0; i < kCalls; ++i) {
                    value = L"1";
                    const HRESULT hr = dlg.AccessProperty(access.name, value, access.get, 255);
                    if (hr != access.expected) answered = hr;
                }
            });
            if (answered != access.expected || (access.expectedValue && value != access.expectedValue)) {
                std::fprintf(stderr, "controlsurface: %ls (%s) answered 0x%08lX \"%ls\", expected 0x%08lX\n",
                             access.name, access.get ? "get" : "set", static_cast<unsigned long>(answered),
                             value.GetString(), static_cast<unsigned long>(access.expected));
                result = 1;
            }
            ReportFigure(access.figure, seconds / kCalls * 1e6, "us", seconds / baseline);
        }
        HRESULT commandAnswer = S_OK;
        const double command = BestSeconds([&] {
            for (int i = 0; i < kCalls; ++i)
                if (const HRESULT hr = dlg.Call(L"v:1|z:2|stopedititem", nullptr, 255); hr != S_OK) commandAnswer = hr;
        });
        if (commandAnswer != S_OK) {
            std::fprintf(stderr, "controlsurface: stopedititem answered 0x%08lX, expected S_OK\n",
                         static_cast<unsigned long>(commandAnswer));
            result = 1;
        }
        ReportFigure("command_stopedititem", command / kCalls * 1e6, "us", command / baseline);
    }
    CoUninitialize();
    if (result) std::fprintf(stderr, "controlsurface: FAILED, calls answered other than expected\n");
    return result;
}
