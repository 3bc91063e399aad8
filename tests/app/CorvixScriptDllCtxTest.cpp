#include "app/CorvixHostContextCef.h"
#include "app/CorvixScriptDllCtx.h"

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "interfaces/BrowserHost.h"

namespace {

using ScriptDllCtx = StandinTest;

ComPtr<ICefBrowser> NewBrowser()
{
    ComPtr<IBrowserHost> host;
    EXPECT_EQ(host.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ComPtr<ICefBrowser> browser;
    EXPECT_EQ(host->CreateBrowser(browser.Put()), S_OK);
    return browser;
}

ComPtr<CCorvixScriptDllCtx> NewPage(ICefBrowser* browser)
{
    ComPtr<CCorvixScriptDllCtx> page;
    EXPECT_EQ(CCorvixScriptDllCtx::CreateInstance(page), S_OK);
    page->Attach(browser);
    return page;
}

TEST_F(ScriptDllCtx, StatementsRunInTheAttachedBrowserUntilThePageGoes)
{
    auto browser = NewBrowser();
    ComPtr<CCorvixScriptDllCtx> context;
    ASSERT_EQ(CCorvixScriptDllCtx::CreateInstance(context), S_OK);

    EXPECT_EQ(context->RunScriptOnTarget(L"Early();", nullptr), RPC_E_DISCONNECTED);
    context->Attach(browser);
    EXPECT_EQ(context->RunScriptOnTarget(L"OnAsyncCallError(7,'a','b');", BStr(L"panel")), S_OK);
    context->Attach(nullptr);
    EXPECT_EQ(context->RunScriptOnTarget(L"Late();", BStr(L"panel")), RPC_E_DISCONNECTED);

    EXPECT_EQ(JournalOf(ControlOf(browser)),
              std::vector<CString>{L"ExecuteScriptInFrame(OnAsyncCallError(7,'a','b');, panel)"});
}

TEST_F(ScriptDllCtx, CallbacksRunInTheCallersPageAndFrame)
{
    auto browser = NewBrowser();
    auto page = NewPage(browser);
    BStr progress[] = {BStr(L"50"), BStr(L"it's")};
    BSTR texts[] = {progress[0].Get(), progress[1].Get()};
    EXPECT_EQ(page->Callback(L"Progress", texts, 2), S_OK);

    ComPtr<CCorvixScriptDllCtx2> call;
    ASSERT_EQ(CCorvixScriptDllCtx2::CreateInstance(call), S_OK);
    call->Attach(page.Get(), BStr(L"f1"));
    EXPECT_EQ(call->Callback(L"Progress", texts, 2), S_OK);

    ComPtr<CCorvixScriptDllCtxCB> answer;
    ASSERT_EQ(CCorvixScriptDllCtxCB::CreateInstance(answer, page.Get(), BStr(L"f1"), 7), S_OK);
    BStr okx[] = {BStr(L"ok"), BStr(L"x")};
    BSTR two[] = {okx[0].Get(), okx[1].Get()};
    EXPECT_EQ(answer->Callback(L"", two, 2), S_OK);
    EXPECT_EQ(answer->Callback(L"OnAsyncCallError", two, 1), S_OK);
    EXPECT_EQ(answer->Callback(L"Done", nullptr, 0), S_OK);
    // A name that would carry script of its own runs nothing.
    EXPECT_EQ(answer->Callback(L"x();alert(1)//", nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(page->Callback(L"x();alert(1)//", nullptr, 0), E_INVALIDARG);

    EXPECT_EQ(JournalOf(ControlOf(browser)),
              (std::vector<CString>{L"ExecuteScriptInFrame(OnDllProgress('50','it\\'s');, null)",
                                    L"ExecuteScriptInFrame(OnDllProgress('50','it\\'s');, f1)",
                                    L"ExecuteScriptInFrame(OnAsyncCallback(7,'ok','x');, f1)",
                                    L"ExecuteScriptInFrame(OnAsyncCallError(7,'ok');, f1)",
                                    L"ExecuteScriptInFrame(Done();, f1)"}));
}

TEST_F(ScriptDllCtx, DetachedPagesAreDisconnectedWithTheirBreakEventSignalled)
{
    auto browser = NewBrowser();
    auto page = NewPage(browser);
    ComPtr<CCorvixScriptDllCtxCB> answer;
    ASSERT_EQ(CCorvixScriptDllCtxCB::CreateInstance(answer, page.Get(), nullptr, 3), S_OK);
    ComPtr<CCorvixScriptDllCtx2> call;
    ASSERT_EQ(CCorvixScriptDllCtx2::CreateInstance(call), S_OK);
    call->Attach(page.Get(), nullptr);

    HANDLE breakEvent = nullptr;
    EXPECT_EQ(answer->IsValid(&breakEvent), S_OK);
    ASSERT_NE(breakEvent, nullptr);
    EXPECT_EQ(WaitForSingleObject(breakEvent, 0), DWORD(WAIT_TIMEOUT));

    page->Attach(nullptr);
    EXPECT_EQ(WaitForSingleObject(breakEvent, 0), WAIT_OBJECT_0);
    for (ICorvixScriptDllContext* context : {static_cast<ICorvixScriptDllContext*>(page.Get()),
                                             static_cast<ICorvixScriptDllContext*>(call.Get()),
                                             static_cast<ICorvixScriptDllContext*>(answer.Get())}) {
        EXPECT_EQ(context->IsValid(nullptr), RPC_E_DISCONNECTED);
        EXPECT_EQ(context->Callback(L"Late", nullptr, 0), RPC_E_DISCONNECTED);
    }
    EXPECT_TRUE(JournalOf(ControlOf(browser)).empty());

    ComPtr<CCorvixScriptDllCtx2> unbound;
    ASSERT_EQ(CCorvixScriptDllCtx2::CreateInstance(unbound), S_OK);
    EXPECT_EQ(unbound->IsValid(nullptr), E_UNEXPECTED);
    EXPECT_EQ(unbound->Callback(L"Late", nullptr, 0), E_UNEXPECTED);
}

TEST_F(ScriptDllCtx, SameContextMeansSamePageFrameAndCall)
{
    auto page = NewPage(nullptr);
    auto other = NewPage(nullptr);
    auto call = [](CCorvixScriptDllCtx* target, const wchar_t* frame) {
        ComPtr<CCorvixScriptDllCtx2> made;
        CCorvixScriptDllCtx2::CreateInstance(made);
        made->Attach(target, frame ? BStr(frame).Get() : nullptr);
        return made;
    };
    auto answer = [](CCorvixScriptDllCtx* target, int32_t id) {
        ComPtr<CCorvixScriptDllCtxCB> made;
        CCorvixScriptDllCtxCB::CreateInstance(made, target, BStr(L"f1"), id);
        return made;
    };
    const struct {
        ComPtr<IUnknown> one, two;
        HRESULT same;
    } rows[] = {
        {ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(page.Get())),
         ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(page.Get())), S_OK},
        {ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(page.Get())),
         ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(other.Get())), E_FAIL},
        {ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(call(page.Get(), L"f1").Get())),
         ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(call(page.Get(), L"f1").Get())), S_OK},
        {ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(call(page.Get(), nullptr).Get())),
         ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(call(page.Get(), L"").Get())), S_OK},
        {ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(call(page.Get(), L"f1").Get())),
         ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(call(page.Get(), L"F1").Get())), E_FAIL},
        {ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(answer(page.Get(), 7).Get())),
         ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(answer(page.Get(), 7).Get())), S_OK},
        {ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(answer(page.Get(), 7).Get())),
         ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(answer(page.Get(), 8).Get())), E_FAIL},
        // Different kinds never match.
        {ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(call(page.Get(), L"f1").Get())),
         ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(answer(page.Get(), 7).Get())), E_FAIL},
        {ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(page.Get())),
         ComPtr<IUnknown>(static_cast<ICorvixScriptDllContext*>(call(page.Get(), nullptr).Get())), E_FAIL},
    };
    int index = 0;
    for (const auto& row : rows) {
        ComPtr<ICorvixScriptDllContext> first;
        ASSERT_EQ(row.one->QueryInterface(__uuidof(ICorvixScriptDllContext), first.PutVoid()), S_OK);
        EXPECT_EQ(first->IsSameContext(row.two.Get()), row.same) << "row " << index++;
    }
    EXPECT_EQ(page->IsSameContext(nullptr), E_POINTER);
}

// The host context runs host functions in the shell page; an answer reaches
// the callback of its call and drops the calls issued before it.
TEST_F(ScriptDllCtx, HostCallsRunInTheShellAndAnswersDropOlderCalls)
{
    auto shell = NewBrowser();
    auto callerBrowser = NewBrowser();
    auto caller = NewPage(callerBrowser);
    ComPtr<CCorvixHostContextCef> host;
    ASSERT_EQ(CCorvixHostContextCef::CreateInstance(host), S_OK);
    EXPECT_EQ(host->Call(BStr(L"Ask"), nullptr, 0, nullptr), E_UNEXPECTED);
    host->SetTarget(shell);
    EXPECT_EQ(host->Call(BStr(L"x();alert"), nullptr, 0, nullptr), E_INVALIDARG);

    BStr quoted(L"it's");
    BSTR parameter = quoted.Get();
    std::vector<ComPtr<CCorvixScriptDllCtxCB>> answers(3);
    for (int32_t call = 0; call < 3; ++call) {
        ASSERT_EQ(CCorvixScriptDllCtxCB::CreateInstance(answers[call], caller.Get(), nullptr, 40 + call), S_OK);
        EXPECT_EQ(host->Call(BStr(L"Ask"), &parameter, 1, answers[call].Get()), S_OK);
    }
    // The journal keeps the script's own line breaks as lines.
    CString shellJournal;
    for (const CString& line : JournalOf(ControlOf(shell))) shellJournal += line + L"\n";
    EXPECT_NE(shellJournal.Find(
                  L"ExecuteScript(try {\n\tvar ret = HostAsk(2,'it\\'s');\n\tif (!Array.isArray(ret)) ret = [ret];\n"
                  L"\twindow.external._resultHostCallback(2, ...ret);\n} catch(err) {\n"
                  L"\twindow.external._errorHostCallback(2, err.message);\n}\n)"),
              -1);
    EXPECT_NE(shellJournal.Find(L"HostAsk(3,"), -1);

    BStr value(L"v");
    BSTR values[] = {value.Get()};
    EXPECT_EQ(host->CompleteCall(2, L"OnAsyncCallback", values, 1), S_OK);
    EXPECT_EQ(host->CompleteCall(1, L"OnAsyncCallback", values, 1), E_INVALIDARG);  // dropped
    EXPECT_EQ(host->CompleteCall(2, L"OnAsyncCallback", values, 1), E_INVALIDARG);  // answered
    EXPECT_EQ(host->CompleteCall(3, L"OnAsyncCallError", values, 1), S_OK);
    EXPECT_EQ(JournalOf(ControlOf(callerBrowser)),
              (std::vector<CString>{L"ExecuteScriptInFrame(OnAsyncCallback(41,'v');, null)",
                                    L"ExecuteScriptInFrame(OnAsyncCallError(42,'v');, null)"}));
}

} // namespace
