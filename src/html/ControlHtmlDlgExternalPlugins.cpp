// Page functions of script plug-ins and host calls: calls into the plug-in
// lists, the plug-in list of the page's identity with its grant, the version of
// a plug-in library, application events for the shell and the automation
// clients, functions of the shell page answered later in the calling frame, and
// the shell page's own answers to them. All run at once on the calling thread,
// with no lock of the dialog held while plug-ins run.
#include <vector>

#include "app/CorvixHostContextCef.h"
#include "app/CorvixScriptDllCtx.h"
#include "app/ScriptPluginLoader.h"
#include "app/GlobalScriptContext.h"
#include "core/PageOrigin.h"
#include "html/ControlHtmlDlgExternal.h"
#include "html/ScriptCall.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "sources/PageCaller.h"
#include "sources/VideoItemCefBrowserCB.h"

namespace {

// The arguments from 'first' on as the plug-ins' array: texts (a null one
// included) and nulls; any other type refuses the call with S_FALSE.
HRESULT ArgumentArray(const ExternalCall& call, LONG first, std::vector<BSTR>& texts)
{
    texts.clear();
    for (LONG i = first; i < call.count; ++i) {
        const VARIANT& argument = call.arguments[i];
        if (argument.vt == VT_BSTR) texts.push_back(argument.bstrVal);
        else if (argument.vt == VT_NULL) texts.push_back(nullptr);
        else return S_FALSE;
    }
    return S_OK;
}

UINT Count(const std::vector<BSTR>& texts) { return UINT(texts.size()); }
BSTR* Array(std::vector<BSTR>& texts) { return texts.empty() ? nullptr : texts.data(); }

// The plug-ins' context for one call: the page context with the calling frame,
// else the page context itself.
ComPtr<ICorvixScriptDllContext> CallContext(ExternalCall& call)
{
    const ComPtr<CCorvixScriptDllCtx> page = call.dialog.GetScriptContext();
    ComPtr<CCorvixScriptDllCtx2> perCall;
    if (SUCCEEDED(CCorvixScriptDllCtx2::CreateInstance(perCall))) {
        perCall->Attach(page.Get(), call.frame);
        return ComPtr<ICorvixScriptDllContext>(perCall.Get());
    }
    return ComPtr<ICorvixScriptDllContext>(page.Get());
}

// The plug-in list named after the page's identity, never made here; E_FAIL
// without identity, list or main window.
HRESULT NamedList(CControlHtmlDlg& dialog, CString& identity, ComPtr<CGlobalScriptContext>& named)
{
    identity = dialog.GetAccess().identity;
    // A page without an origin holds no grant, whatever list a user named so.
    if (identity == kNoOriginIdentity) return E_FAIL;
    if (dialog.m_owner && !identity.IsEmpty() && SUCCEEDED(dialog.m_owner->GetScriptDllContext(named, identity, false))) return S_OK;
    named.Reset();
    return E_FAIL;
}

bool GrantAll(CControlHtmlDlg& dialog) { return dialog.m_owner->m_plugins.grantAll != 0; }

// S_OK when the list holds a valid grant (or every list counts as granted),
// S_FALSE when it holds none, else the check's failure.
HRESULT CheckGrant(CControlHtmlDlg& dialog, CGlobalScriptContext& list)
{
    return GrantAll(dialog) ? S_OK : CheckScriptDllGrant(list);
}

HRESULT CallPluginsOf(ExternalCall& call, bool internal)
{
    CControlHtmlDlg& dialog = call.dialog;
    std::vector<BSTR> texts;
    if (const HRESULT hr = ArgumentArray(call, 1, texts); hr != S_OK) return hr;
    const CHtmlAccess access = dialog.GetAccess();
    // The internal plug-ins, and every plug-in for a page of another origin,
    // need the grant of the page's identity.
    const bool gated = internal ? !access.identity.IsEmpty() : access.level <= CControlHtmlDlg::kForeignAccess;
    ComPtr<CGlobalScriptContext> named;
    if (gated) RETURN_IF_FAILED(CHtmlExternalKinds::PassGrantGate(dialog, named));

    const ComPtr<ICorvixScriptDllContext> context = CallContext(call);
    BStr reply;
    int answered = 0;
    ComPtr<CGlobalScriptContext> list;
    if (SUCCEEDED(dialog.m_owner->GetScriptDllContext(list, nullptr, false, internal)))
        answered = list->CallPlugins(context.Get(), call.Text(0), Array(texts), Count(texts), reply.Put());
    if (!answered && internal && named) {
        if (const CString pending = named->TakePendingDllList(); !pending.IsEmpty()) {
            named->SetDllList(pending);
            named->LoadScriptDlls();
        }
        answered = named->CallPlugins(context.Get(), call.Text(0), Array(texts), Count(texts), reply.Put());
    }
    if (!answered) return S_FALSE;
    call.result->vt = VT_BSTR;
    call.result->bstrVal = reply.Detach();
    return S_OK;
}

// Asks whoever may grant the identity's list to do so; the page is refused meanwhile.
HRESULT RequestGrant(CControlHtmlDlg& dialog, const CString& identity)
{
    dialog.m_owner->FireAppOnEventOnOwnThread(L"OnDllGrantRequestForScript", identity, nullptr);
    return E_ACCESSDENIED;
}

HRESULT HostCallback(ExternalCall& call, const wchar_t* answer)
{
    if (call.count < 1 || call.arguments[0].vt != VT_I4) return E_INVALIDARG;
    std::vector<BSTR> texts;
    if (const HRESULT hr = ArgumentArray(call, 1, texts); hr != S_OK) return hr;
    // Only the shell window's host context takes answers.
    ComPtr<ICorvixHostCallCompletion> completion;
    if (const ComPtr<ICorvixHostContext> host = call.dialog.GetHostContext())
        host.As(completion);
    if (!completion) {
        ReplyLong(call.result, E_FAIL);
        return S_OK;
    }
    // Only the shell's own page answers the calls run in it: a site it was led
    // to would hand its own values to the calling pages.
    if (call.dialog.GetAccess().level < CControlHtmlDlg::kFullAccess) {
        ReplyLong(call.result, E_ACCESSDENIED);
        return S_OK;
    }
    ReplyLong(call.result, completion->CompleteCall(call.arguments[0].lVal, answer, Array(texts), Count(texts)));
    return S_OK;
}

} // namespace

HRESULT CHtmlExternalKinds::PassGrantGate(CControlHtmlDlg& dialog, ComPtr<CGlobalScriptContext>& named)
{
    CString identity;
    RETURN_IF_FAILED(NamedList(dialog, identity, named));
    const HRESULT checked = CheckGrant(dialog, *named);
    return checked == S_FALSE ? RequestGrant(dialog, identity) : checked;
}

bool CHtmlExternalKinds::HoldsGrant(CControlHtmlDlg& dialog)
{
    if (const std::optional<CHtmlStarter> acting = CHtmlActingScope::Of(dialog))
        return acting->rights == PageRights::kGranted;
    if (dialog.GetAccess().level >= CControlHtmlDlg::kFullAccess) return true;
    CString identity;
    ComPtr<CGlobalScriptContext> named;
    return SUCCEEDED(NamedList(dialog, identity, named)) && CheckGrant(dialog, *named) == S_OK;
}

HRESULT CHtmlExternalKinds::PassGrantGateOfIdentity(CControlHtmlDlg& dialog)
{
    if (dialog.GetAccess().identity.IsEmpty()) return S_OK;
    ComPtr<CGlobalScriptContext> named;
    return PassGrantGate(dialog, named);
}

HRESULT CHtmlExternalKinds::CallDll(ExternalCall& call) { return CallPluginsOf(call, false); }
HRESULT CHtmlExternalKinds::CallDllEx(ExternalCall& call) { return CallPluginsOf(call, true); }

HRESULT CHtmlExternalKinds::CheckDllGrant(ExternalCall& call)
{
    CString identity;
    ComPtr<CGlobalScriptContext> named;
    RETURN_IF_FAILED(NamedList(call.dialog, identity, named));
    return ReplyText(call.result, CheckGrant(call.dialog, *named) == S_OK ? L"1" : L"0");
}

HRESULT CHtmlExternalKinds::LoadDll(ExternalCall& call)
{
    CString identity;
    ComPtr<CGlobalScriptContext> named;
    RETURN_IF_FAILED(NamedList(call.dialog, identity, named));
    named->SetPendingDllList(L"");
    const HRESULT checked = CheckGrant(call.dialog, *named);
    RETURN_IF_FAILED(checked);
    if (checked == S_FALSE) {
        named->SetPendingDllList(call.Text(0));
        return RequestGrant(call.dialog, identity);
    }
    named->SetDllList(call.Text(0));
    named->LoadScriptDlls();
    ReplyBool(call.result, true);
    return S_OK;
}

HRESULT CHtmlExternalKinds::GetDllVersion(ExternalCall& call)
{
    if (call.dialog.GetAccess().level < CControlHtmlDlg::kFullAccess) {
        ComPtr<CGlobalScriptContext> named;
        CString identity;
        const bool granted =
            SUCCEEDED(NamedList(call.dialog, identity, named)) && CheckGrant(call.dialog, *named) == S_OK;
        RETURN_HR_IF(E_ACCESSDENIED, !PageMayProbeDll(call.Text(0), granted));
    }
    CString version;
    call.dialog.m_owner->GetScriptDllVersion(version, call.Text(0));
    return ReplyText(call.result, version);
}

HRESULT CHtmlExternalKinds::CallHost(ExternalCall& call)
{
    call.dialog.m_owner->FireAppOnEventOnOwnThread(L"htmlcall", call.Text(0), call.Text(1));
    ReplyBool(call.result, true);
    return S_OK;
}

// The name becomes part of a statement run in the shell page at full access:
// only a plain function name is taken.
HRESULT CHtmlExternalKinds::CallHostFunc(ExternalCall& call)
{
    if (!IsSafeFunctionName(call.Text(0))) return E_INVALIDARG;
    std::vector<BSTR> texts;
    if (const HRESULT hr = ArgumentArray(call, 1, texts); hr != S_OK) return hr;
    call.result->vt = VT_NULL;
    ComPtr<CCorvixScriptDllCtxCB> answer;
    if (FAILED(CCorvixScriptDllCtxCB::CreateInstance(answer))) return S_OK;
    const int32_t id = NextAsyncCallId();
    answer->Attach(call.dialog.GetScriptContext().Get(), call.frame, id);
    if (SUCCEEDED(call.dialog.m_owner->CallHostFunc(call.Text(0), Array(texts), Count(texts), answer.Get())))
        ReplyLong(call.result, id);
    return S_OK;
}

HRESULT CHtmlExternalKinds::ResultHostCallback(ExternalCall& call) { return HostCallback(call, L"OnAsyncCallback"); }
HRESULT CHtmlExternalKinds::ErrorHostCallback(ExternalCall& call) { return HostCallback(call, L"OnAsyncCallError"); }
