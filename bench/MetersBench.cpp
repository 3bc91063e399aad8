// The meters graph's message (1045) with 8 meter events for 8 inputs, each pass
// stored and sent to a page subscribed to the meter events, which keeps the
// texts. Baseline: plain swprintf of the same 16 statements.
#include <cstdio>
#include <cwchar>

#include "BenchHarness.h"
#include "NullPage.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/Unknown.h"

namespace {

constexpr int kInputs = 8;
constexpr int kPasses = 500;
constexpr int kRepeats = 9;  // best of several runs: this machine is shared
constexpr LONG kMeterEvent = 0x8001;

// A page that keeps the last script it was given.
class CKeepingPage : public CNullPage {
public:
    STDMETHODIMP ExecuteScriptInFrame(BSTR script, BSTR frame) override
    {
        m_last = script;
        return CNullPage::ExecuteScriptInFrame(script, frame);
    }
    CString m_last;
};

// A meters graph whose every pass holds one meter event per input.
class CMetersGraph : public IGraphBuilderEngine {
public:
    virtual ~CMetersGraph() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_IUnknown && iid != __uuidof(IGraphBuilderEngine)) return E_NOINTERFACE;
        *object = this;
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetIntParameter(BSTR, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP SetIntParameter(BSTR, LONG) override { return S_OK; }
    STDMETHODIMP GetHandleParameter(BSTR, HANDLE*) override { return E_NOTIMPL; }
    STDMETHODIMP GetParameter(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetParameter(BSTR, BSTR) override { return S_OK; }
    STDMETHODIMP Configure(BSTR) override { return S_OK; }
    STDMETHODIMP Build(BSTR) override { return S_OK; }
    STDMETHODIMP Rebuild(BSTR) override { return S_OK; }
    STDMETHODIMP GetSourceStreamCount(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetAudioStreamCount(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetSourceStreamPin(LONG, IPin**) override { return E_NOTIMPL; }
    STDMETHODIMP GetNode(BSTR, IUnknown**) override { return E_NOTIMPL; }
    STDMETHODIMP BindNode(BSTR, IUnknown*) override { return S_OK; }
    STDMETHODIMP TakeEvent(LONG* code, LONG_PTR* first, LONG_PTR* second) override
    {
        if (m_next == kInputs) {
            m_next = 0;  // the pass is over; the next one holds the same events
            return E_FAIL;
        }
        *code = kMeterEvent;
        *first = LONG_PTR(0x20004000 + m_next * 0x100);
        *second = reinterpret_cast<LONG_PTR>(&m_meters[m_next++]);
        return S_OK;
    }
    STDMETHODIMP GetDuration(LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetAudioAvailable(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP PropertyCall(BSTR, HWND, DWORD) override { return E_NOTIMPL; }

    char m_meters[kInputs] = {};  // the meters' keys
    int m_next = 0;
};

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CCorvixMavrenDlg dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, L"bench-meters");
        dlg.SubclassWindow(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
        CMetersGraph graph;
        dlg.m_audio.meters = &graph;
        dlg.m_audio.buttonMode = 2;
        dlg.m_audio.inputCount = kInputs;
        for (int n = 0; n < kInputs; ++n)
            dlg.m_audio.meterTable[reinterpret_cast<IBaseFilter*>(&graph.m_meters[n])] = {ComPtr<IBaseFilter>(), n};
        CKeepingPage page;
        CNullPageSubscriber subscriber(&page);
        dlg.m_appEventHandlers.AddEventHandler(&subscriber, BStr(L"top"), L",meters-update,meters-update2");

        const double handler = BestSeconds(
            [&] {
                for (int pass = 0; pass < kPasses; ++pass) dlg.SendMessage(CCorvixMavrenDlg::kMetersMessage, 0, 0);
            },
            kRepeats);
        const double text = BestSeconds(
            [&] {
                wchar_t statement[96];
                for (int pass = 0; pass < kPasses; ++pass)
                    for (int n = 0; n < kInputs; ++n) {
                        const unsigned level = 0x20004000u + unsigned(n) * 0x100u;
                        swprintf(statement, 96, L"OnMetersUpdate(%d, %I64d, %d);", n,
                                 (long long)((((level >> 24) << 8) | ((level >> 8) & 0xFF)) & 0xFFFF), 2);
                        swprintf(statement, 96, L"OnMetersUpdate2(%d, '%f,%f', %d);", n, (level & 0xFFFF) / 32767.0,
                                 (level >> 16) / 32767.0, 2);
                    }
            },
            kRepeats);
        if (page.m_scripts != long(kPasses) * kRepeats * 2 || page.m_last.Find(L"OnMetersUpdate2(7,") < 0)
            std::printf("%ld scripts run, the last: %ls\n", page.m_scripts, page.m_last.GetString());
        ReportFigure("meters_message_8_inputs", handler / kPasses * 1e6, "us", handler / text);
        dlg.m_appEventHandlers.RemoveEventHandler(&subscriber, BStr(L"top"), L",meters-update,meters-update2");
        dlg.m_audio.meterTable.clear();
        dlg.m_audio.meters.Detach();
        ::DestroyWindow(dlg.m_hWnd);  // its destruction ends the subclass
    }
    CoUninitialize();
    return 0;
}
