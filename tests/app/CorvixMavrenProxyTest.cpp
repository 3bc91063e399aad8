#include "app/CorvixMavrenProxy.h"

#include <olectl.h>

#include "common/RecordingSink.h"
#include "common/Test.h"
#include "platform/BStr.h"

namespace {

ComPtr<CRecordingSink> NewSink()
{
    ComPtr<CRecordingSink> sink;
    sink.Attach(new CRecordingSink());
    return sink;
}

TEST(CorvixMavrenEvents, EventsReachSinksWithTheirIdsTypesAndTheLastArgumentFirst)
{
    CCorvixMavrenProxy proxy;
    EXPECT_EQ(proxy.Fire_OnClose(), S_OK);  // no sink
    const auto sink = NewSink();
    DWORD cookie = 0;
    ASSERT_EQ(proxy.Advise(sink, &cookie), S_OK);

    EXPECT_EQ(proxy.Fire_OnNewFile(BStr(L"file.mp4"), -2, 0xFFFFFFFFFFull, nullptr), S_OK);
    EXPECT_EQ(proxy.Fire_OnSoundInputAbort(0x80004005u, BStr(L"mic")), S_OK);
    EXPECT_EQ(proxy.Fire_OnClose(), S_OK);
    ASSERT_EQ(sink->calls.size(), 3u);

    const CRecordingSink::Call& newFile = sink->calls[0];
    EXPECT_EQ(newFile.dispid, 3);
    EXPECT_TRUE(newFile.conventional);
    ASSERT_EQ(newFile.arguments.size(), 4u);
    EXPECT_EQ(newFile.arguments[0].vt, VT_BSTR);  // Id, null
    EXPECT_EQ(newFile.nullTexts, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(newFile.arguments[1].vt, VT_UI8);
    EXPECT_EQ(newFile.arguments[1].ullVal, 0xFFFFFFFFFFull);
    EXPECT_EQ(newFile.arguments[2].vt, VT_I4);
    EXPECT_EQ(newFile.arguments[2].lVal, -2);
    EXPECT_EQ(newFile.arguments[3].ToString(), L"file.mp4");

    const CRecordingSink::Call& abort = sink->calls[1];
    EXPECT_EQ(abort.dispid, 9);
    ASSERT_EQ(abort.arguments.size(), 2u);
    EXPECT_EQ(abort.arguments[1].vt, VT_UI4);
    EXPECT_EQ(abort.arguments[1].ulVal, 0x80004005u);
    EXPECT_EQ(sink->calls[2].dispid, 1);
    EXPECT_TRUE(sink->calls[2].arguments.empty());
}

TEST(CorvixMavrenEvents, ASinkThatLeavesInItsHandlerOrFailsSkipsNoOtherSink)
{
    CCorvixMavrenProxy proxy;
    const auto leaving = NewSink(), failing = NewSink(), last = NewSink();
    DWORD leavingCookie = 0, cookie = 0;
    ASSERT_EQ(proxy.Advise(leaving, &leavingCookie), S_OK);
    ASSERT_EQ(proxy.Advise(failing, &cookie), S_OK);
    ASSERT_EQ(proxy.Advise(last, &cookie), S_OK);
    leaving->onInvoke = [&] { EXPECT_EQ(proxy.Unadvise(leavingCookie), S_OK); };
    failing->m_answer = DISP_E_MEMBERNOTFOUND;

    EXPECT_EQ(proxy.Fire_OnEvent(BStr(L"name"), BStr(L"it's"), nullptr), S_OK);  // the last sink's answer
    for (const auto& sink : {leaving, failing, last}) {
        ASSERT_EQ(sink->calls.size(), 1u);
        EXPECT_EQ(sink->calls[0].dispid, 12);
        EXPECT_EQ(sink->calls[0].arguments[1].ToString(), L"it's");  // unchanged for automation clients
    }
    EXPECT_EQ(proxy.Fire_OnItemRemoved(BStr(L"id")), S_OK);
    EXPECT_EQ(leaving->calls.size(), 1u);
    EXPECT_EQ(last->calls.size(), 2u);
    EXPECT_EQ(proxy.Unadvise(leavingCookie), CONNECT_E_NOCONNECTION);
}

} // namespace
