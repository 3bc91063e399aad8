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
