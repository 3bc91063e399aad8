// A main window as automation clients see it: a window of its own, where the
// automation event queue's wake-up messages go, and an automation object with
// one recording sink advised.
#pragma once

#include <gtest/gtest.h>

#include "app/CorvixMavrenProxy.h"
#include "common/RecordingSink.h"
#include "mainwindow/CorvixMavrenDlg.h"

inline void WatchAsAutomation(CCorvixMavrenDlg& dlg, CCorvixMavrenProxy& automation, ComPtr<CRecordingSink>& sink)
{
    ASSERT_TRUE(dlg.SubclassWindow(
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)));
    dlg.m_appEvents.SetWindow(dlg.m_hWnd);
    sink.Attach(new CRecordingSink());
    DWORD cookie = 0;
    ASSERT_EQ(automation.Advise(sink, &cookie), S_OK);
}
