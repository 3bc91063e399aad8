// Pages told of an event run their own script, which may unsubscribe inside it.
#include <functional>

#include "HtmlExternalCalls.h"
#include "../common/FreedMemoryQuarantine.h"

namespace {

class SubscribersLeaving : public HtmlExternalCalls {
protected:
    // A call of the page from the named frame.
    HRESULT CallFrom(const wchar_t* frame, const wchar_t* name, std::vector<Variant> arguments)
    {
        Variant result;
        return dialog.Callback()->OnExternalCall(BStr(name), arguments.empty() ? nullptr : arguments.data(),
                                                 LONG(arguments.size()), BStr(frame), 1, result.Put());
    }
    // How often the statement was run in the frame.
    int RunIn(const CString& statement, const wchar_t* frame)
    {
        int runs = 0;
        for (const CString& line : Statements())
            if (line == statement + L", " + frame + L")") ++runs;
        return runs;
    }

    FreedMemoryQuarantine quarantine;
};

// Two frames subscribe; the script each is told with unsubscribes that frame
// inside it. Each frame is told once, and both are gone afterwards, as when they
// unsubscribe after the event. The event's subscribers are the dialog's own
// (window messages, close requests) and the main window's (application events).
TEST_F(SubscribersLeaving, AFrameThatUnsubscribesInsideItsOwnScriptLeavesTheOthersTold)
{
    const struct {
        const wchar_t* what;
        const wchar_t* subscribe;
        std::vector<const wchar_t*> arguments;
        const wchar_t* statement;
        const wchar_t* leave;  // the page's call inside the statement
        std::function<void(CTestHtmlDlg&, CCorvixMavrenDlg&)> fire;
        std::function<bool(CTestHtmlDlg&, CCorvixMavrenDlg&)> subscribed;
    } cases[] = {
        {L"window message", L"WindowSubscribeMsg", {L"32773"}, L"OnWindowMessage(32773, '7', '9');",
         L"WindowUnsubscribeMsg",
         [](CTestHtmlDlg& on, CCorvixMavrenDlg&) { ::SendMessageW(on.m_hWnd, 0x8005, 7, 9); },
         [](CTestHtmlDlg& on, CCorvixMavrenDlg&) { return !on.m_messageSubscriptions.empty(); }},
        {L"close request", L"SetCallbackOnClose", {L"1"}, L"OnCloseRequest();", L"SetCallbackOnClose,0",
         [](CTestHtmlDlg& on, CCorvixMavrenDlg&) { ::SendMessageW(on.m_hWnd, WM_CLOSE, 0, 0); },
         [](CTestHtmlDlg& on, CCorvixMavrenDlg&) { return !on.m_closeCallbacks.empty(); }},
        {L"application event", L"AppSubscribeEvents", {L"studio"}, L"OnAppEvent('studio');",
         L"AppUnsubscribeEvents,studio",
         [](CTestHtmlDlg&, CCorvixMavrenDlg& main) { main.m_appEventHandlers.FireEvent(L"OnAppEvent('studio');", L"studio"); },
         [](CTestHtmlDlg&, CCorvixMavrenDlg& main) { return main.m_appEventHandlers.HasEventHandlers(L"studio"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const wchar_t* frame : {L"f", L"g"}) {
            std::vector<Variant> arguments(c.arguments.begin(), c.arguments.end());
            ASSERT_TRUE(SUCCEEDED(CallFrom(frame, c.subscribe, std::move(arguments))));
        }
        PumpMessages();
        const CString statement(c.statement);
        const int open = statement.Find(L'(');
        ASSERT_EQ(ScriptStandin(page.Get(), CString(L"inside:") + statement.Left(open), c.leave), S_OK);
        page->ClearJournal();

        c.fire(dialog, owner);
        EXPECT_EQ(RunIn(statement, L"f"), 1);
        EXPECT_EQ(RunIn(statement, L"g"), 1);
        EXPECT_FALSE(c.subscribed(dialog, owner));
    }
}

} // namespace
