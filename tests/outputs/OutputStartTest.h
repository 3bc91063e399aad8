// What the output start, stop and channel-command tests share: a main window
// with a stand-in render engine whose graphs all have a writer node.
#pragma once

#include "app/CorvixMavrenProxy.h"
#include "common/AutomationWitness.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"
#include "scenes/TestSubscriber.h"

class OutputStartTest : public StandinTest {
protected:
    OutputStartTest() : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"startstop")) {}
    void SetUp() override
    {
        ASSERT_EQ(dlg.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        dlg.m_settings.m_renderWidth = 320, dlg.m_settings.m_renderHeight = 240;
        ScriptWriterNodes();
    }
    // Every graph made from now on has a writer node.
    static void ScriptWriterNodes() { ScriptNext(L"graph", L"node:FileWriter", L"IFileWriterControl"); }
    static void ScriptNext(const wchar_t* kind, const wchar_t* key, const wchar_t* value)
    {
        StandinRegistry()->ScriptNext(BStr(kind), BStr(key), BStr(value));
    }
    COutputChannel* Find(const wchar_t* name)
    {
        const auto found = dlg.m_outputs.streams.find(CString(name));
        return found == dlg.m_outputs.streams.end() ? nullptr : &found->second;
    }
    static bool Journalled(IUnknown* object, const wchar_t* line)
    {
        for (const CString& entry : JournalOf(ControlOf(object).Get()))
            if (entry == line) return true;
        return false;
    }

    CCorvixMavrenProxy automation;  // outlives the window, as the real one does
    CCorvixMavrenDlg dlg;
};

// The same with a window of its own, an automation client that owns it with one
// recording sink, and a page subscribed to its application events.
class OutputAutomationTest : public OutputStartTest {
protected:
    void SetUp() override
    {
        OutputStartTest::SetUp();
        WatchAsAutomation(dlg, automation, sink);
        dlg.m_appEvents.SetConsumer(&automation);
        dlg.m_automationOwner = static_cast<ICorvixMavren*>(&automation);
    }
    void TearDown() override
    {
        dlg.StopStream(nullptr);
        dlg.m_automationOwner = nullptr;
        OutputStartTest::TearDown();
    }

    CPageListener page{dlg.m_appEventHandlers};
    ComPtr<CRecordingSink> sink;
};
