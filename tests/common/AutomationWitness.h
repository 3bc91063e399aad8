// A main window as automation clients see it: an automation object with one
// recording sink advised, and either a window of its own, where the automation
// event queue's wake-up messages go, or the queue drained by the test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/CorvixMavrenProxy.h"
#include "common/RecordingSink.h"
#include "mainwindow/CorvixMavrenDlg.h"

inline HRESULT AdviseRecordingSink(CCorvixMavrenProxy& automation, ComPtr<CRecordingSink>& sink)
{
    sink.Attach(new CRecordingSink());
    DWORD cookie = 0;
    return automation.Advise(sink, &cookie);
}

inline void WatchAsAutomation(CCorvixMavrenDlg& dlg, CCorvixMavrenProxy& automation, ComPtr<CRecordingSink>& sink)
{
    ASSERT_TRUE(dlg.SubclassWindow(
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)));
    dlg.m_appEvents.SetWindow(dlg.m_hWnd);
    ASSERT_EQ(AdviseRecordingSink(automation, sink), S_OK);
}

// Without a window: the automation object consumes the queue when the test
// drains it (DrainAutomationEvents).
inline void ConsumeAsAutomation(CCorvixMavrenDlg& dlg, CCorvixMavrenProxy& automation, ComPtr<CRecordingSink>& sink)
{
    ASSERT_EQ(AdviseRecordingSink(automation, sink), S_OK);
    dlg.m_appEvents.SetConsumer(&automation);
}

// The events fired since the last call, the queue drained first.
inline std::vector<CRecordingSink::Call> DrainAutomationEvents(CCorvixMavrenDlg& dlg, CRecordingSink& sink)
{
    dlg.m_appEvents.Drain();
    std::vector<CRecordingSink::Call> calls;
    calls.swap(sink.calls);
    return calls;
}

// An automation client that consumes the window's events while it lives, for
// what it hears of the modeless state around modal menus and dialogs.
class ModelessListener {
public:
    explicit ModelessListener(CCorvixMavrenDlg& dlg) : m_dlg(dlg) { ConsumeAsAutomation(dlg, m_automation, m_sink); }
    ~ModelessListener() { m_dlg.m_appEvents.SetConsumer(nullptr); }
    ModelessListener(const ModelessListener&) = delete;
    ModelessListener& operator=(const ModelessListener&) = delete;

    // The switches heard since the last call, in order: "0" off, "1" on.
    std::vector<CString> TakeSwitches()
    {
        std::vector<CString> switches;
        // Arguments come last declared first: the event id is the last one.
        for (const CRecordingSink::Call& call : m_sink->calls)
            if (call.arguments.size() == 3 && call.arguments[2].ToString() == L"EnableModeless")
                switches.push_back(call.arguments[1].ToString());
        m_sink->calls.clear();
        return switches;
    }

private:
    CCorvixMavrenDlg& m_dlg;
    CCorvixMavrenProxy m_automation;
    ComPtr<CRecordingSink> m_sink;
};
