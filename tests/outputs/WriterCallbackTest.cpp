// What an output's writer reports, from a thread of the writer's own, reaching
// pages and automation clients; nothing once the output stopped. Metadata for
// the writers of the stream outputs.
#include <vector>

#include "common/AutomationWitness.h"
#include "common/StandinAccess.h"
#include "common/StandinGraphs.h"
#include "common/Test.h"
#include "interfaces/GraphBuilderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"
#include "outputs/CorvixStreamingWriterCB.h"
#include "platform/Variant.h"
#include "scenes/TestSubscriber.h"

namespace {

class WriterReports : public StandinTest {
protected:
    WriterReports() : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"writer")) {}
    void SetUp() override
    {
        WatchAsAutomation(dlg, automation, sink);
        dlg.m_appEvents.SetConsumer(&automation);
    }
    // A report of the writer, raised on a thread of its own.
    static HRESULT Raise(IStandinControl* writer, const wchar_t* what, std::vector<Variant> arguments)
    {
        return writer->Fire(BStr(what), LONG(arguments.size()), arguments.data(), nullptr);
    }

    CCorvixMavrenProxy automation;  // outlives the window, as the real one does
    CCorvixMavrenDlg dlg;
    CPageListener page{dlg.m_appEventHandlers};
    ComPtr<CRecordingSink> sink;
};

TEST_F(WriterReports, ReportsReachPagesAndAutomationUntilTheOutputStops)
{
    COutputChannel& output = dlg.m_outputs.streams[L"main"];
    output.name = L"main";
    output.graph = ScriptedGraph({{L"FileWriter", L"IFileWriterControl"}});
    ComPtr<CCorvixStreamingWriterCB> callback;
    ASSERT_EQ(CCorvixStreamingWriterCB::CreateInstance(output.name, &dlg.m_appEvents, callback), S_OK);
    output.writerCallback = callback.Get();
    ComPtr<IUnknown> node;
    ASSERT_EQ(output.graph->GetNode(BStr(L"FileWriter"), node.Put()), S_OK);
    ComPtr<IFileWriterControl> control;
    ASSERT_EQ(node.As(control), S_OK);
    ASSERT_EQ(control->SetCallback(static_cast<IKRMultiWriterCB*>(callback.Get())), S_OK);
    callback.Reset();
    const ComPtr<IStandinControl> writer = ControlOf(node.Get());

    ASSERT_EQ(Raise(writer.Get(), L"writer:status", {Variant(L"0"), Variant(L"connection"), Variant(L"bandwidthusage"),
                                                      Variant(L"812")}),
              S_OK);
    ASSERT_EQ(Raise(writer.Get(), L"writer:status", {Variant(), Variant(L"rtmp"), Variant(L"bandwidthusage"),
                                                      Variant(L"5")}),
              S_OK);
    ASSERT_EQ(Raise(writer.Get(), L"writer:status", {Variant(L"1"), Variant(L"connection"), Variant(L"gopdrop"),
                                                      Variant(L"3")}),
              S_OK);
    ASSERT_EQ(Raise(writer.Get(), L"writer:command", {Variant(L"conn"), Variant(L"onFI")}), S_OK);
    ASSERT_EQ(Raise(writer.Get(), L"writer:newfile", {Variant(L"C:\\r.flv"), Variant(L"4294967295"), Variant(L"90")}),
              S_OK);
    ASSERT_EQ(Raise(writer.Get(), L"writer:newfile", {Variant(L"C:\\s.flv"), Variant(L"0"), Variant(L"1")}), S_OK);
    ASSERT_EQ(Raise(writer.Get(), L"writer:diskfailure", {Variant(L"112")}), S_OK);

    const std::vector<CString> expected = {
        L"AppOnBandwidthUsage('main', '0', '812');",
        L"AppOnEvent('streaming:rtmp:connection:main:0', 'bandwidthusage', '812');",
        L"AppOnEvent('streaming:rtmp:rtmp:main', 'bandwidthusage', '5');",
        L"AppOnEvent('OnStrmGopFramesDrop:main', '1', '3');",
        L"AppOnEvent('streaming:rtmp:connection:main:1', 'gopdrop', '3');",
        L"AppOnRTMPCmdRecv('main', 'conn', 'onFI');",
        L"AppOnNewFile('C:\\\\r.flv', 65539, 90, 'main');",
        L"AppOnNewFile('C:\\\\s.flv', 2, 1, 'main');",
        L"AppOnEvent('streaming:rtmp:diskwritefailure:main', '112', '');",
    };
    EXPECT_EQ(page.Scripts(), expected);
    dlg.m_appEvents.Drain();
    std::vector<DISPID> dispids;
    for (const CRecordingSink::Call& call : sink->calls) dispids.push_back(call.dispid);
    // Kinds 4, 11, 11, 11, 11, 5, 2, 2, 11 as their events.
    EXPECT_EQ(dispids, (std::vector<DISPID>{5, 12, 12, 12, 12, 6, 3, 3, 12}));

    // The writer keeps the callback after the stop and after the graph is let go.
    dlg.StopOutput(output);
    EXPECT_FALSE(output.graph);
    page.Clear();
    sink->calls.clear();
    EXPECT_EQ(Raise(writer.Get(), L"writer:status", {Variant(L"0"), Variant(L"connection"), Variant(L"bandwidthusage"),
                                                      Variant(L"1")}),
              S_OK);
    EXPECT_EQ(Raise(writer.Get(), L"writer:diskfailure", {Variant(L"5")}), S_OK);
    EXPECT_TRUE(page.Scripts().empty());
    dlg.m_appEvents.Drain();
    EXPECT_TRUE(sink->calls.empty());
}

TEST_F(WriterReports, MetadataGoesToEveryWriterUntilAGraphWithoutOne)
{
    EXPECT_EQ(dlg.SendMeta(L"<meta/>"), S_OK);  // no outputs
    dlg.m_outputs.streams[L"a"].graph = ScriptedGraph({{L"FileWriter", L"IFileWriterControl"}});
    dlg.m_outputs.streams[L"b"].graph = ScriptedGraph({{L"Other", L"IGraphNodeParameters"}});
    dlg.m_outputs.streams[L"c"].graph = ScriptedGraph({{L"FileWriter", L"IFileWriterControl"}});
    dlg.m_outputs.streams[L"d"];  // no graph

    EXPECT_EQ(dlg.SendMeta(L"<meta title=\"x\"/>"), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    const std::vector<CString> sent = JournalOf(GraphNodeControl(dlg.m_outputs.streams[L"a"].graph.Get(), L"FileWriter").Get());
    EXPECT_EQ(sent.back(), L"SendCmd(\\x01, <meta title=\"x\"/>)");
    const std::vector<CString> skipped = JournalOf(GraphNodeControl(dlg.m_outputs.streams[L"c"].graph.Get(), L"FileWriter").Get());
    for (const CString& line : skipped) EXPECT_LT(line.Find(L"SendCmd"), 0);
    // The command answers S_OK whatever the walk gave.
    EXPECT_EQ(dlg.Call(L"sendmeta", L"<meta/>", 10), S_OK);
    EXPECT_EQ(dlg.Call(L"sendmeta", L"<meta/>", 9), E_ACCESSDENIED);
}

TEST_F(WriterReports, OnlyFullAccessNamesFilesOfOutputs)
{
    // Descriptions and channel commands name files to write; pages below full
    // access (level 20 and lower) reach neither.
    for (const wchar_t* command : {L"startstream", L"changestream", L"startstreamvcam", L"changestreamvcam"})
        EXPECT_EQ(dlg.Call(command, L"<channel name=\"a\" file=\"C:\\x.flv\"/>", 20), E_ACCESSDENIED) << command;
}

} // namespace
