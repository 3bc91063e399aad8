// What pages and automation clients learn of started outputs: command replies
// only for subscribed pages, the recording file when an output stops, and never
// the stream key.
#include <utility>

#include "common/FakeDeviceEnum.h"
#include "core/StringHelpers.h"
#include "outputs/OutputStartTest.h"
#include "sources/KRMediaEnum.h"

namespace {

using OutputEvents = OutputAutomationTest;

TEST_F(OutputEvents, RepliesAndTheStopsRecordingFileCarryNoStreamKey)
{
    ScriptNext(L"node", L"recstat", L"1,2,3");
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"w\" rtmpUrl=\"rtmp://u:pw9x@h/app\" streamName=\"sk-SECRET\" "
                              L"file=\"C:\\w.flv\" />"),
              S_OK);
    ASSERT_EQ(dlg.ChangeOutput(L"<configuration name=\"w\"><cmd name=\"get_RecordingStat\" /></configuration>", 0),
              S_OK);
    ASSERT_EQ(dlg.StopStream(L"w"), S_OK);
    // A failed start says nothing either.
    ScriptNext(L"graph", L"hr:Build", L"0x80004005");
    EXPECT_EQ(dlg.StartStream(L"<channel name=\"x\" rtmpUrl=\"rtmp://u:pw9x@h/app\" streamName=\"sk-SECRET\" />"),
              E_FAIL);

    EXPECT_EQ(page.Scripts(), (std::vector<CString>{
                                  L"AppOnStreamEvent_RecordingStat('w', "
                                  L"'VideoStreamBytes=1,AudioStreamBytes=2,OutputBytes=3');",
                              }));
    // The stop fires OnNewFile itself, once, with flags 0 and duration 0; nothing
    // waits in the queue for a window that may be gone.
    ASSERT_EQ(sink->calls.size(), 1u);
    const CRecordingSink::Call& newFile = sink->calls[0];
    EXPECT_EQ(newFile.dispid, CProxy_ICorvixMavrenEvents::kOnNewFile);
    ASSERT_EQ(newFile.arguments.size(), 4u);  // the last declared first
    EXPECT_EQ(newFile.arguments[3].vt, VT_BSTR);
    EXPECT_STREQ(newFile.arguments[3].bstrVal, L"C:\\w.flv");
    EXPECT_EQ(newFile.arguments[2].vt, VT_I4);
    EXPECT_EQ(newFile.arguments[2].lVal, 0);
    EXPECT_EQ(newFile.arguments[1].vt, VT_UI8);
    EXPECT_EQ(newFile.arguments[1].ullVal, 0u);
    EXPECT_STREQ(newFile.arguments[0].bstrVal, L"w");
    dlg.m_appEvents.Drain();
    EXPECT_EQ(sink->calls.size(), 1u);
    for (const Variant& argument : sink->calls[0].arguments) {
        if (argument.vt != VT_BSTR) continue;
        EXPECT_EQ(wcsstr(argument.bstrVal, L"pw9x"), nullptr);
        EXPECT_EQ(wcsstr(argument.bstrVal, L"SECRET"), nullptr);
    }
}

// A replay buffer renders into the studio, into no file: without a "file" it
// tells the client of none however often it starts again; given one, each
// buffer that stops tells it once, the one a new start of the name ends too.
TEST_F(OutputEvents, AReplayStartedTwiceTellsAFileOncePerStoppedBuffer)
{
    FakeSystemDeviceEnum devices;  // a replay's PCM compressor
    FakeDevice pcm = FakeDevice::Named(L"PCM", L"@device:acm:pcm");
    pcm.properties.emplace_back(L"AcmId", Variant(uint32_t(1)));
    devices.SetDevices(kCategoryAudioCompressor, {pcm});
    const struct {
        const wchar_t* channel;
        size_t told;
    } cases[] = {
        {L"<channel name=\"r\" filetype=\"replay\" />", 0},
        {L"<channel name=\"r\" filetype=\"replay\" file=\"C:\\r.rep\" />", 2},
    };
    for (const auto& c : cases) {
        sink->calls.clear();
        ASSERT_EQ(dlg.StartStream(c.channel), S_OK);
        ASSERT_EQ(dlg.StartStream(c.channel), S_OK);
        EXPECT_EQ(dlg.m_outputs.streams.size(), 1u);
        ASSERT_EQ(dlg.StopStream(L"r"), S_OK);
        dlg.m_appEvents.Drain();
        size_t told = 0;
        for (const CRecordingSink::Call& call : sink->calls)
            if (call.dispid == CProxy_ICorvixMavrenEvents::kOnNewFile) ++told;
        EXPECT_EQ(told, c.told) << ToUtf8(c.channel);
    }
}

// A sink may call back into the studio while it hears of the file: here it
// starts the output anew under the same name, which the stop that told it
// leaves running.
TEST_F(OutputEvents, ASinkThatRestartsTheStoppedOutputKeepsTheNewOne)
{
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"w\" file=\"C:\\w.flv\" />"), S_OK);
    bool restarted = false;
    sink->onInvoke = [&] {
        if (sink->calls.back().dispid != CProxy_ICorvixMavrenEvents::kOnNewFile || std::exchange(restarted, true)) return;
        EXPECT_EQ(dlg.StartStream(L"<channel name=\"w\" file=\"C:\\v.flv\" />"), S_OK);
    };
    ASSERT_EQ(dlg.StopStream(L"w"), S_OK);
    EXPECT_TRUE(restarted);
    ASSERT_EQ(dlg.m_outputs.streams.size(), 1u);
    EXPECT_EQ(Find(L"w")->currentFile, L"C:\\v.flv");
    EXPECT_TRUE(Find(L"w")->graph);
    sink->onInvoke = nullptr;
}

TEST_F(OutputEvents, ReplyTextsAreEscapedForTheScript)
{
    ScriptNext(L"node", L"reserve", L"7");
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"w'1\" file=\"C:\\w.flv\" />"), S_OK);
    page.Clear();
    EXPECT_EQ(dlg.ChangeOutput(L"<configuration name=\"w'1\"><cmd name=\"RTMP_ReserveAsync\" channel=\"a'b\" />"
                               L"</configuration>",
                               0),
              S_OK);
    EXPECT_EQ(page.Scripts(), std::vector<CString>{L"AppOnStreamEvent_RTMP_ReserveAsync('w\\'1', 'a\\'b', '7');"});
}

// A file step tells the automation client the file it leaves, at once: flags 1
// when the same file restarts, 0 when a live switch moves to another. The pages
// hear nothing of it, and nothing waits in the queue.
TEST_F(OutputEvents, FileStepsTellTheClientTheFileTheyLeave)
{
    ScriptNext(L"graph", L"answer:state\\state", L"running");
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"w\" file=\"C:\\w.flv\" />"), S_OK);
    page.Clear();
    ASSERT_EQ(dlg.ChangeOutput(L"<configuration name=\"w\" file=\"C:\\w.flv\" />", 0), S_OK);
    ASSERT_EQ(dlg.ChangeOutput(L"<configuration name=\"w\" file=\"C:\\x.flv\" />", 0), S_OK);
    dlg.m_appEvents.Drain();
    ASSERT_EQ(sink->calls.size(), 2u);
    const int32_t flags[] = {1, 0};
    for (size_t i = 0; i < 2; ++i) {
        const CRecordingSink::Call& call = sink->calls[i];
        EXPECT_EQ(call.dispid, CProxy_ICorvixMavrenEvents::kOnNewFile);
        ASSERT_EQ(call.arguments.size(), 4u);  // the last declared first
        EXPECT_STREQ(call.arguments[3].bstrVal, L"C:\\w.flv");
        EXPECT_EQ(call.arguments[2].lVal, flags[i]);
        EXPECT_STREQ(call.arguments[0].bstrVal, L"w");
    }
    EXPECT_TRUE(page.Scripts().empty());
    EXPECT_EQ(Find(L"w")->currentFile, L"C:\\x.flv");
}

// A client that stops the output while it hears of the file: the restart that
// told it goes no further.
TEST_F(OutputEvents, ASinkThatStopsTheOutputDuringARestartEndsTheFileStep)
{
    ScriptNext(L"graph", L"answer:state\\state", L"running");
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"w\" file=\"C:\\w.flv\" />"), S_OK);
    bool stopped = false;
    sink->onInvoke = [&] {
        if (!std::exchange(stopped, true)) {
            EXPECT_EQ(dlg.StopStream(L"w"), S_OK);
        }
    };
    EXPECT_EQ(dlg.ChangeOutput(L"<configuration name=\"w\" file=\"C:\\w.flv\" />", 0), S_OK);
    sink->onInvoke = nullptr;
    EXPECT_TRUE(stopped);
    EXPECT_EQ(Find(L"w"), nullptr);
    // The stop told the client of the file as well; the restart set no new one.
    ASSERT_EQ(sink->calls.size(), 2u);
    EXPECT_STREQ(sink->calls[1].arguments[3].bstrVal, L"C:\\w.flv");
}

} // namespace
