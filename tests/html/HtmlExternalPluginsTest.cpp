// Page functions of script plug-ins and host calls: the public and internal
// lists, the grant of the page's identity with its request event, pending
// libraries, application events for the shell, and host functions answered by
// the shell page through its own dialog.
#include "HtmlExternalCalls.h"
#include "app/CorvixHostContextCef.h"
#include "app/GlobalScriptContext.h"
#include "core/StringHelpers.h"

namespace {

class HtmlExternalPlugins : public HtmlExternalCalls {
protected:
    void SetUp() override
    {
        // The test plug-ins are built beside the app tests; unsigned ones load.
        CString folder = L"Z:" CORVIX_TEST_PLUGIN_DIR;
        folder.Replace(L'/', L'\\');
        owner.m_plugins.dllAllowUnsigned = 1;
        owner.m_plugins.dllBaseFolder = folder;
        for (auto* list : {&owner.m_plugins.publicContext, &owner.m_plugins.internalContext})
            ASSERT_EQ(CGlobalScriptContext::CreateInstance(*list, &owner), S_OK);
        ComPtr<CGlobalScriptContext> publicList;
        ASSERT_EQ(owner.GetScriptDllContext(publicList, nullptr, false), S_OK);
        publicList->SetDllList(L"TestScriptPluginA.dll");
        publicList->LoadScriptDlls();
        ASSERT_EQ(owner.GetScriptDllContext(named, L"X", true), S_OK);
        named->SetPageText(L"<p>X</p>");  // what a list's grant is made for
        HtmlExternalCalls::SetUp();
        dialog.SetIdentity(L"X", CControlHtmlDlg::kDefaultAccess);
        Variant reply;
        ASSERT_EQ(Call(L"AppSubscribeEvents", {}, reply), S_OK);
        page->ClearJournal();
    }

    ComPtr<CGlobalScriptContext> named;
};

TEST_F(HtmlExternalPlugins, PublicCallsNeedNoGrantInternalOnesAskForIt)
{
    Variant reply;
    Variant null;
    null.vt = VT_NULL;
    ASSERT_EQ(Call(L"CallDll", {Variant(L"A.name"), Variant(L"a"), null}, reply), S_OK);
    EXPECT_EQ(reply.vt, VT_BSTR);
    EXPECT_EQ(CString(reply.bstrVal), L"A");
    EXPECT_EQ(Lines(L"OnDllGrantRequestForScript"), 0);

    Variant refused;
    EXPECT_EQ(Call(L"CallDll", {Variant(L"A.name"), Variant(int32_t(5))}, refused), S_FALSE);
    EXPECT_EQ(Call(L"CallDll", {Variant(L"nobody")}, refused), S_FALSE);
    EXPECT_EQ(refused.vt, VT_EMPTY);

    EXPECT_EQ(Call(L"CallDllEx", {Variant(L"A.name")}, refused), E_ACCESSDENIED);
    EXPECT_EQ(Lines(L"AppOnEvent('OnDllGrantRequestForScript', 'X', '')"), 1);
    ASSERT_EQ(Call(L"CheckDllGrant", {}, reply), S_OK);
    EXPECT_EQ(CString(reply.bstrVal), L"0");

    // A page of the program's own (no identity) tries the internal list only.
    dialog.SetIdentity(L"", CControlHtmlDlg::kDefaultAccess);
    EXPECT_EQ(Call(L"CallDllEx", {Variant(L"A.name")}, refused), S_FALSE);
    EXPECT_EQ(Call(L"CheckDllGrant", {}, refused), E_FAIL);
    EXPECT_EQ(Call(L"LoadDll", {Variant(L"TestScriptPluginA.dll")}, refused), E_FAIL);
    // An identity that names no list.
    dialog.SetIdentity(L"Y", CControlHtmlDlg::kDefaultAccess);
    EXPECT_EQ(Call(L"CallDllEx", {Variant(L"A.name")}, refused), E_FAIL);
}

TEST_F(HtmlExternalPlugins, AnUngrantedLoadWaitsUntilTheListIsGranted)
{
    Variant reply;
    EXPECT_EQ(Call(L"LoadDll", {Variant(L"TestScriptPluginA.dll")}, reply), E_ACCESSDENIED);
    EXPECT_EQ(Lines(L"OnDllGrantRequestForScript"), 1);
    EXPECT_EQ(named->GetDllList(), L"");

    ASSERT_EQ(owner.SetProperty(L"globalscriptdlldogrant:X", L"1", CCorvixMavrenDlg::kFullAccess), S_OK);
    ASSERT_EQ(Call(L"CheckDllGrant", {}, reply), S_OK);
    EXPECT_EQ(CString(reply.bstrVal), L"1");
    // The internal list does not answer: the pending list loads into X, which does.
    Variant answered;
    ASSERT_EQ(Call(L"CallDllEx", {Variant(L"A.name")}, answered), S_OK);
    EXPECT_EQ(CString(answered.bstrVal), L"A");
    EXPECT_EQ(named->GetDllList(), L"TestScriptPluginA.dll");
    EXPECT_EQ(Lines(L"OnDllGrantRequestForScript"), 1);

    Variant loaded;
    ASSERT_EQ(Call(L"LoadDll", {Variant(L"")}, loaded), S_OK);
    EXPECT_EQ(loaded.boolVal, VARIANT_TRUE);
    EXPECT_EQ(named->GetDllList(), L"");
}

TEST_F(HtmlExternalPlugins, TheInternalListAnswersBeforeTheIdentitysOwn)
{
    ComPtr<CGlobalScriptContext> internal;
    ASSERT_EQ(owner.GetScriptDllContext(internal, nullptr, false, true), S_OK);
    internal->SetDllList(L"TestScriptPluginB.dll");
    internal->LoadScriptDlls();
    named->SetDllList(L"TestScriptPluginA.dll");
    named->LoadScriptDlls();
    ASSERT_EQ(owner.SetProperty(L"globalscriptdlldogrant:X", L"1", CCorvixMavrenDlg::kFullAccess), S_OK);
    const struct {
        const wchar_t* name;
        const wchar_t* reply;
    } cases[] = {{L"both", L"B"}, {L"B.name", L"B"}, {L"A.name", L"A"}};
    for (const auto& one : cases) {
        Variant reply;
        ASSERT_EQ(Call(L"CallDllEx", {Variant(one.name)}, reply), S_OK) << one.name;
        EXPECT_EQ(CString(reply.bstrVal), one.reply) << one.name;
    }
    EXPECT_EQ(Lines(L"OnDllGrantRequestForScript"), 0);
}

// Below full access a page probes a plug-in inside the plug-in folder, and with
// its identity's grant a library on the drives; the program's own pages any.
TEST_F(HtmlExternalPlugins, VersionProbesBelowFullAccessStayInThePluginFolderOrOnTheDrives)
{
    const auto probe = [&](const wchar_t* path, HRESULT expected) {
        Variant reply;
        EXPECT_EQ(Call(L"GetDllVersion", {Variant(path)}, reply), expected) << path;
        if (expected == S_OK) {
            EXPECT_EQ(reply.vt, VT_BSTR) << path;
        }
        return reply.vt == VT_BSTR ? CString(reply.bstrVal) : CString();
    };
    EXPECT_FALSE(StringStartsWith(probe(L"TestScriptPluginA.dll", S_OK), L"load error "));
    EXPECT_TRUE(StringStartsWith(probe(L"missing.dll", S_OK), L"load error "));
    for (const wchar_t* path : {L"Z:\\no\\such.dll", L"..\\such.dll", L"\\such.dll"})
        probe(path, E_ACCESSDENIED);
    ASSERT_EQ(owner.SetProperty(L"globalscriptdlldogrant:X", L"1", CCorvixMavrenDlg::kFullAccess), S_OK);
    EXPECT_TRUE(StringStartsWith(probe(L"Z:\\no\\such.dll", S_OK), L"load error "));
    for (const wchar_t* path : {L"\\\\pages.example\\share\\such.dll", L"\\\\.\\pipe\\such"})
        probe(path, E_ACCESSDENIED);
    dialog.SetIdentity(L"", CControlHtmlDlg::kDefaultAccess);  // the program's own page
    EXPECT_TRUE(StringStartsWith(probe(L"\\\\?\\Z:\\no\\such.dll", S_OK), L"load error "));
}

TEST_F(HtmlExternalPlugins, ApplicationEventsOfHostCalls)
{
    Variant reply;
    Variant refused;
    EXPECT_EQ(Call(L"CallHost", {Variant(L"a"), Variant(L"b"), Variant(L"c")}, refused), E_INVALIDARG);
    ASSERT_EQ(Call(L"CallHost", {Variant(L"a"), Variant(L"b")}, reply), S_OK);
    EXPECT_EQ(Lines(L"AppOnEvent('htmlcall', 'a', 'b')"), 1);
    EXPECT_EQ(Lines(L"AppOnEvent"), 1);
}

TEST_F(HtmlExternalPlugins, HostFunctionsAreAnsweredInTheCallingFrame)
{
    // The shell: its dialog shows the page the host context runs functions in.
    CTestHtmlDlg shell{&owner};
    ASSERT_TRUE(shell.Create(CControlHtmlDlg::kTemplateId));
    ComPtr<CCorvixHostContextCef> host;
    ASSERT_EQ(CCorvixHostContextCef::CreateInstance(host), S_OK);
    host->SetTarget(shell.m_browser.Get());
    shell.SetHostContext(host.Get());
    owner.SetHostContext(host.Get());

    Variant first, second, refused;
    EXPECT_EQ(Call(L"CallHostFunc", {Variant(L"f();g")}, refused), E_INVALIDARG);
    ASSERT_EQ(Call(L"CallHostFunc", {Variant(L"Sum"), Variant(L"a")}, first), S_OK);
    ASSERT_EQ(Call(L"CallHostFunc", {Variant(L"Sum")}, second), S_OK);
    ASSERT_EQ(first.vt, VT_I4);
    ASSERT_EQ(second.vt, VT_I4);

    // The host call ids are the host context's own: 1 and 2. The second answer drops the first call.
    Variant status;
    EXPECT_EQ(Call(shell, L"_resultHostCallback", {Variant(int32_t(2)), Variant(int32_t(7))}, status), S_FALSE);
    ASSERT_EQ(Call(shell, L"_resultHostCallback", {Variant(int32_t(2)), Variant(L"it's")}, status), S_OK);
    EXPECT_EQ(status.vt, VT_I4);
    EXPECT_EQ(Lines(FormatString(L"OnAsyncCallback(%d,'it\\'s');", int(second.lVal))), 1);
    Variant late;
    ASSERT_EQ(Call(shell, L"_errorHostCallback", {Variant(int32_t(1)), Variant(L"x")}, late), S_OK);
    EXPECT_EQ(late.lVal, E_INVALIDARG);
    EXPECT_EQ(Lines(L"OnAsyncCallError"), 0);

    // Only the shell's dialog takes answers.
    Variant notShell;
    ASSERT_EQ(Call(L"_resultHostCallback", {Variant(int32_t(1))}, notShell), S_OK);
    EXPECT_EQ(notShell.lVal, E_FAIL);
    EXPECT_EQ(Call(L"_resultHostCallback", {Variant(L"1")}, refused), E_INVALIDARG);

    owner.SetHostContext(nullptr);
    Variant none;
    ASSERT_EQ(Call(L"CallHostFunc", {Variant(L"Sum")}, none), S_OK);
    EXPECT_EQ(none.vt, VT_NULL);
    shell.SetHostContext(nullptr);
}

} // namespace
