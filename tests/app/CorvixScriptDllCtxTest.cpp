#include "app/CorvixScriptDllCtx.h"

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "interfaces/BrowserHost.h"

namespace {

using ScriptDllCtx = StandinTest;

TEST_F(ScriptDllCtx, StatementsRunInTheAttachedBrowserUntilThePageGoes)
{
    ComPtr<IBrowserHost> host;
    ASSERT_EQ(host.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ComPtr<ICefBrowser> browser;
    ASSERT_EQ(host->CreateBrowser(browser.Put()), S_OK);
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

} // namespace
