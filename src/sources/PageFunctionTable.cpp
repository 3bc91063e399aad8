// The functions a web page may call on its source: one table in the order the
// browser is told them. A row gives the argument rule and the code that refuses
// it, whether the function needs the source or the plug-in grant, and either the
// kind and target of a queued call or the handler that answers at once. The
// checker runs every rule before any handler.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "app/CorvixScriptDllCtx.h"
#include "app/ScriptPluginLoader.h"
#include "app/GlobalScriptContext.h"
#include "core/FileBase64.h"
#include "core/KRXMLParser.h"
#include "core/PageOrigin.h"
#include "core/PageCallConventions.h"
#include "core/StringEncryptor.h"
#include "core/StringHelpers.h"
#include "html/AsyncDownloaderCB.h"
#include "html/HtmlDialogHelpers.h"
#include "html/ScriptCall.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/SourceBridgeCalls.h"
#include "sources/VideoItemCefBrowserCB.h"
#include "sources/VideoSource.h"

namespace {


struct PageCall {
    CVideoItemCefBrowserCB& callback;
    CVideoSource* source;  // null without one
    VARIANT* arguments;
    LONG count;
    BSTR frame;
    VARIANT* result;

    bool IsText(LONG index) const { return index < count && arguments[index].vt == VT_BSTR; }
    BSTR Text(LONG index) const { return IsText(index) ? arguments[index].bstrVal : nullptr; }
};

using Handler = HRESULT (*)(PageCall& call);

enum RowFlags : uint8_t {
    kNeedsSource = 1,  // E_UNEXPECTED without one
    kNeedsGrant = 2,   // the grant request and E_ACCESSDENIED without the grant
    kRestTexts = 4,    // arguments after the first: texts or null, else S_FALSE
    kGrantUnlessOwnPage = 8,  // as kNeedsGrant, unless the source shows a page of the program's own origin
};

struct PageFunction {
    const wchar_t* name;
    PageArgumentRule rule;
    uint8_t flags;
    int32_t kind;    // nonzero: queued
    int32_t target;
    Handler handler;
};

// ---- Content and page settings ----

HRESULT SetRenderParams(PageCall& call)
{
    if (call.source) RETURN_IF_FAILED(source_bridge::ApplyRenderParams(*call.source, call.Text(0)));
    else RETURN_IF_FAILED(CKRXMLParser2().LoadXml(call.Text(0)));
    ReplyBool(call.result, true);
    return S_OK;
}

HRESULT SetParams(PageCall& call)
{
    if (call.source) RETURN_IF_FAILED(source_bridge::ApplyPageParams(*call.source, call.Text(0)));
    ReplyBool(call.result, true);
    return S_OK;
}

HRESULT GetConfiguration(PageCall& call)
{
    CString value;
    if (call.source) call.source->GetPageSetting(L"Configuration", value);
    ReplyText(call.result, value);
    return S_OK;
}

HRESULT GetVolume(PageCall& call)
{
    ReplyLong(call.result, call.source ? source_bridge::GetVolume(*call.source) : 0);
    return S_OK;
}

HRESULT SetBrowserProperty(PageCall& call)
{
    if (call.source) call.source->SetPageSetting(call.Text(0), call.Text(1));
    ReplyBool(call.result, true);
    return S_OK;
}

// ---- Properties of the main window's maps ----

// The item-property map by lower-cased name, or the protected map by the name as given.
HRESULT LookUpMapValue(PageCall& call, bool protectedMap)
{
    CString name = call.Text(0);
    if (!protectedMap) name.MakeLower();
    ReplyText(call.result, call.source ? source_bridge::LookUpOwnerMap(*call.source, name, protectedMap) : CString());
    return S_OK;
}
HRESULT GetGlobalProperty(PageCall& call) { return LookUpMapValue(call, false); }
HRESULT GetProtectedProperty(PageCall& call) { return LookUpMapValue(call, true); }

// ---- Texts, files and the web ----

HRESULT CryptText(PageCall& call, bool encrypt)
{
    CCorvixMavrenDlg* owner = call.source->m_owner;
    CStringEncryptor encryptor(owner ? owner->m_settings.m_cryptPassPhrase.GetString() : nullptr);
    if (!encryptor.IsReady()) {
        ReplyNullText(call.result);
        return S_OK;
    }
    if (owner && !owner->m_plugins.enableCrypt.load()) {
        ReplyText(call.result, call.Text(0));
        return S_OK;
    }
    CString key;
    RETURN_IF_FAILED(call.source->MakePageKeyText(key));
    return ReplyCipherText(encryptor, encrypt, call.Text(0), key, call.result);
}
HRESULT EncryptString(PageCall& call) { return CryptText(call, true); }
HRESULT DecryptString(PageCall& call) { return CryptText(call, false); }

HRESULT GetFileContent(PageCall& call) { return ReplyFileAsBase64(call.Text(0), call.result); }

// The content and the result reach the page later, as OnAsyncCallback with the id.
// A site reads only its own origin, as its browser would let it (a page of no
// origin reads none); the program's own pages read any web address.
HRESULT GetWebContent(PageCall& call)
{
    CVideoSource& source = *call.source;
    const CString caller = call.callback.CallerIdentity(source);
    const bool bound = caller != kLocalPageOrigin;
    int32_t id = 0;
    RETURN_IF_FAILED(StartWebContentDownload(call.Text(0), source.m_pageBrowser.Get(), call.frame,
                                             source.m_webContentLock, source.m_webContentDownloads, id,
                                             bound ? caller.GetString() : nullptr));
    ReplyLong(call.result, id);
    return S_OK;
}

HRESULT CopyToClipboard(PageCall& call)
{
    RETURN_IF_FAILED(source_bridge::CopyToClipboard(*call.source, call.Text(0)));
    ReplyBool(call.result, true);
    return S_OK;
}

// ---- Host and plug-in calls ----

// The event and the item list it names are made on the window's thread, where
// pages and clients are told.
HRESULT CallHost(PageCall& call)
{
    if (CCorvixMavrenDlg* owner = call.source->m_owner) {
        const BSTR second = call.count > 1 ? call.Text(1) : nullptr;
        owner->RunOnOwnerThread([window = owner, source = ComPtr<CVideoSource>(call.source), first = CString(call.Text(0)),
                                 second = CString(second ? second : L"")] {
            CString items;
            source->PropertyCall(L"itemlist", items, 1, CCorvixMavrenDlg::kFullAccess);
            return window->m_appEvents.FireAppOnEvent(FormatString(L"htmlcallsrc:%s", items), first, second);
        });
    }
    ReplyBool(call.result, true);
    return S_OK;
}

std::vector<BSTR> RestTexts(PageCall& call)
{
    std::vector<BSTR> texts;
    for (LONG i = 1; i < call.count; ++i) texts.push_back(call.Text(i));
    return texts;
}

HRESULT CallHostFunc(PageCall& call)
{
    CVideoSource* source = call.source;
    RETURN_HR_IF(RPC_E_DISCONNECTED, !source || !source->m_owner);
    const int32_t callId = NextAsyncCallId();
    ComPtr<CCorvixScriptDllCtxCB> reply;
    RETURN_IF_FAILED(CCorvixScriptDllCtxCB::CreateInstance(reply, source->m_scriptContext.Get(), call.frame, callId));
    std::vector<BSTR> texts = RestTexts(call);
    if (SUCCEEDED(source->m_owner->CallHostFunc(call.Text(0), texts.data(), UINT(texts.size()), reply.Get())))
        ReplyLong(call.result, callId);
    else call.result->vt = VT_NULL;
    return S_OK;
}

// The source's own plug-in context, made on first use. Given a list, it loads
// the list's plug-ins and lets the others go (an empty list lets all go).
HRESULT PrepareCustomContext(CVideoSource& source, const CString* list)
{
    CCorvixMavrenDlg* owner = source.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    ScopedLock hold(owner->m_plugins.contextsLock);
    if (!source.m_customDllContext) RETURN_IF_FAILED(owner->CreateCustomDllContext(source.m_customDllContext));
    if (list) {
        // The page's plug-ins load as the main window's do: unsigned ones and the folder by its settings.
        source.m_customDllContext->SetLoadSettings(owner->m_plugins.dllAllowUnsigned, owner->m_plugins.dllBaseFolder);
        source.m_customDllContext->SetDllList(*list);
        source.m_customDllContext->LoadScriptDlls();
    }
    return S_OK;
}

HRESULT CallDlls(PageCall& call, bool internal)
{
    CVideoSource& source = *call.source;
    std::vector<BSTR> texts = RestTexts(call);
    // The plug-ins answer the frame that called.
    ComPtr<CCorvixScriptDllCtx2> caller;
    RETURN_IF_FAILED(CCorvixScriptDllCtx2::CreateInstance(caller));
    caller->Attach(source.m_scriptContext.Get(), call.frame);
    BStr answer;
    int answered = 0;
    if (CCorvixMavrenDlg* owner = source.m_owner) {
        const ComPtr<CGlobalScriptContext>& context =
            internal ? owner->m_plugins.internalContext : owner->m_plugins.publicContext;
        if (context)
            answered = context->CallPlugins(caller.Get(), call.Text(0), texts.data(), UINT(texts.size()), answer.Put());
    }
    if (!answered && internal) {
        // A list that waited for the grant loads first.
        const CString pending = std::exchange(source.m_pendingDllList, CString());
        RETURN_IF_FAILED(PrepareCustomContext(source, pending.IsEmpty() ? nullptr : &pending));
        answered = source.m_customDllContext->CallPlugins(caller.Get(), call.Text(0), texts.data(),
                                                          UINT(texts.size()), answer.Put());
    }
    RETURN_HR_IF(E_NOTIMPL, !answered);
    ReplyText(call.result, answer.Get() ? answer.Get() : L"");
    return S_OK;
}
HRESULT CallDll(PageCall& call) { return CallDlls(call, false); }
HRESULT CallDllEx(PageCall& call) { return CallDlls(call, true); }

HRESULT CheckDllGrant(PageCall& call)
{
    ReplyText(call.result, call.source->MayCallDlls() ? L"1" : L"0");
    return S_OK;
}

HRESULT LoadDll(PageCall& call)
{
    CVideoSource& source = *call.source;
    source.m_pendingDllList.Empty();
    if (!source.MayCallDlls()) {
        source.m_pendingDllList = call.Text(0);
        return source.RequestDllGrant();
    }
    const CString list = call.Text(0);
    RETURN_IF_FAILED(PrepareCustomContext(source, &list));
    ReplyBool(call.result, true);
    return S_OK;
}

// The plug-in file's version text, or the text of the error that loading it gave.
HRESULT GetDllVersion(PageCall& call)
{
    RETURN_HR_IF(E_ACCESSDENIED, !PageMayProbeDll(call.Text(0), call.source->MayCallDlls()));
    CString version;
    if (CCorvixMavrenDlg* owner = call.source->m_owner) owner->GetScriptDllVersion(version, call.Text(0));
    ReplyText(call.result, version);
    return S_OK;
}

// ---- Window type, cookies and downloads ----

HRESULT UpdateSharedHandle(PageCall& call)
{
    ReplyBool(call.result, false);
    return S_OK;
}

HRESULT GetCorvixWindowType(PageCall& call)
{
    ReplyText(call.result, L"source");
    return S_OK;
}

// The application's browser host keeps the cookies; a page changes only those
// of its own origin.
HRESULT Cookie(PageCall& call, bool set)
{
    const CString origin = call.callback.ShownOrigin();
    ReplyLong(call.result, ChangeBrowserCookie(set, call.Text(0), call.Text(1), call.Text(2), origin));
    return S_OK;
}
HRESULT CookieSet(PageCall& call) { return Cookie(call, true); }
HRESULT CookieDelete(PageCall& call) { return Cookie(call, false); }

HRESULT DownloadCancel(PageCall& call)
{
    ReplyLong(call.result, call.callback.CancelDownload(int32_t(wcstol(call.Text(0), nullptr, 10))) ? 1 : 0);
    return S_OK;
}

uint32_t UnsignedArgument(PageCall& call, LONG index)
{
    if (index >= call.count) return 0;
    const VARIANT& argument = call.arguments[index];
    if (argument.vt == VT_BSTR) return uint32_t(wcstoul(argument.bstrVal ? argument.bstrVal : L"", nullptr, 10));
    return argument.vt == VT_I4 ? uint32_t(argument.lVal) : 0;
}

HRESULT DownloadSetDetails(PageCall& call)
{
    RETURN_HR_IF(E_NOTIMPL, !call.arguments);
    call.callback.SetDownloadDetails(call.Text(0), UnsignedArgument(call, 1), UnsignedArgument(call, 2));
    ReplyLong(call.result, 1);
    return S_OK;
}

constexpr HRESULT kBad = E_INVALIDARG;

const PageFunction kFunctions[] = {
    {L"SetRenderParams", 1, 1, 1, kBad, 0, 0, 0, &SetRenderParams},
    {L"SetParams", 1, 1, 1, kBad, 0, 0, 0, &SetParams},
    {L"GetConfiguration", 0, -1, 0, kBad, 0, 0, 0, &GetConfiguration},
    {L"GetVolume", 0, -1, 0, kBad, 0, 0, 0, &GetVolume},
    {L"GetGlobalProperty", 1, 1, 1, kBad, 0, 0, 0, &GetGlobalProperty},
    {L"GetProtectedProperty", 1, 1, 1, kBad, 0, 0, 0, &GetProtectedProperty},
    {L"GetLocalProperty", 1, -1, 1, kBad, 0, kPageGetProperty, 0, nullptr},
    {L"GetLocalPropertyAsync", 1, -1, 1, kBad, 0, kPageGetProperty, 0, nullptr},
    {L"GetLocalProperty1", 1, -1, 1, kBad, 0, kPageGetProperty, 1, nullptr},
    {L"GetLocalPropertyAsync1", 1, -1, 1, kBad, 0, kPageGetProperty, 1, nullptr},
    {L"GetLocalProperty2", 1, -1, 1, kBad, 0, kPageGetProperty, 2, nullptr},
    {L"GetLocalPropertyAsync2", 1, -1, 1, kBad, 0, kPageGetProperty, 2, nullptr},
    {L"SetLocalProperty", 2, -1, 2, kBad, 0, kPageSetProperty, 0, nullptr},
    {L"SetLocalPropertyAsync", 2, -1, 2, kBad, 0, kPageSetProperty, 0, nullptr},
    {L"SetLocalProperty1", 2, -1, 2, kBad, 0, kPageSetProperty, 1, nullptr},
    {L"SetLocalPropertyAsync1", 2, -1, 2, kBad, 0, kPageSetProperty, 1, nullptr},
    {L"SetLocalProperty2", 2, -1, 2, kBad, 0, kPageSetProperty, 2, nullptr},
    {L"SetLocalPropertyAsync2", 2, -1, 2, kBad, 0, kPageSetProperty, 2, nullptr},
    {L"EncryptString", 1, 1, 1, kBad, kNeedsSource, 0, 0, &EncryptString},
    {L"DecryptString", 1, 1, 1, kBad, kNeedsSource, 0, 0, &DecryptString},
    {L"AttachVideoItem1", 1, 1, 1, kBad, 0, kPageAttachItem, 1, nullptr},
    {L"AttachVideoItem2", 1, 1, 1, kBad, 0, kPageAttachItem, 2, nullptr},
    {L"CallInner", 1, -1, 1, kBad, 0, kPageCallInner, 0, nullptr},
    {L"CallInnerAsync", 1, -1, 1, kBad, 0, kPageCallInner, 0, nullptr},
    {L"CallInner1", 1, -1, 1, kBad, 0, kPageCallInner, 1, nullptr},
    {L"CallInnerAsync1", 1, -1, 1, kBad, 0, kPageCallInner, 1, nullptr},
    {L"CallInner2", 1, -1, 1, kBad, 0, kPageCallInner, 2, nullptr},
    {L"CallInnerAsync2", 1, -1, 1, kBad, 0, kPageCallInner, 2, nullptr},
    {L"CallHost", 1, 2, 2, kBad, kNeedsSource, 0, 0, &CallHost},
    {L"CallHostFunc", 1, -1, 1, kBad, kRestTexts, 0, 0, &CallHostFunc},
    {L"CallDll", 1, -1, 1, kBad, kNeedsSource | kRestTexts | kGrantUnlessOwnPage, 0, 0, &CallDll},
    {L"CallDllEx", 1, -1, 1, kBad, kNeedsSource | kRestTexts | kNeedsGrant, 0, 0, &CallDllEx},
    {L"CheckDllGrant", 0, -1, 0, kBad, kNeedsSource, 0, 0, &CheckDllGrant},
    {L"LoadDll", 1, -1, 1, kBad, kNeedsSource, 0, 0, &LoadDll},
    {L"GetDllVersion", 1, -1, 1, kBad, kNeedsSource, 0, 0, &GetDllVersion},
    {L"SetBrowserProperty", 2, 2, 2, kBad, 0, 0, 0, &SetBrowserProperty},
    {L"GetFileContent", 1, 1, 1, kBad, kNeedsSource | kNeedsGrant, 0, 0, &GetFileContent},
    {L"GetWebContent", 1, 1, 1, kBad, kNeedsSource, 0, 0, &GetWebContent},
    {L"AppGetProperty", 1, -1, 1, kBad, 0, kPageAppGetProperty, 0, nullptr},
    {L"AppGetPropertyAsync", 1, -1, 1, kBad, 0, kPageAppGetProperty, 0, nullptr},
    {L"AppSetProperty", 2, -1, 2, kBad, 0, kPageAppSetProperty, 0, nullptr},
    {L"AppSetPropertyAsync", 2, -1, 2, kBad, 0, kPageAppSetProperty, 0, nullptr},
    {L"AppCallFunc", 1, -1, 1, kBad, 0, kPageAppCall, 0, nullptr},
    {L"AppCallFuncAsync", 1, -1, 1, kBad, 0, kPageAppCall, 0, nullptr},
    {L"CopyToClipboard", 1, -1, 1, kBad, kNeedsSource, 0, 0, &CopyToClipboard},
    {L"ItemSubscribeEvents", 1, -1, 1, kBad, 0, kPageSubscribe, 0, nullptr},
    {L"ItemUnsubscribeEvents", 1, -1, 1, kBad, 0, kPageUnsubscribe, 0, nullptr},
    {L"UpdateSharedHandle", 2, 2, 0, E_NOTIMPL, 0, 0, 0, &UpdateSharedHandle},
    {L"GetCorvixWindowType", 0, -1, 0, kBad, 0, 0, 0, &GetCorvixWindowType},
    {L"CookieSet", 0, -1, 0, kBad, 0, 0, 0, &CookieSet},
    {L"CookieDelete", 0, -1, 0, kBad, 0, 0, 0, &CookieDelete},
    {L"DownloadCancel", 1, -1, 1, E_NOTIMPL, 0, 0, 0, &DownloadCancel},
    {L"DownloadSetDetails", 0, -1, 0, kBad, kNeedsSource | kNeedsGrant, 0, 0, &DownloadSetDetails},
};
static_assert(std::size(kFunctions) == 53);

const PageFunction* FindFunction(const wchar_t* name)
{
    for (const PageFunction& row : kFunctions)
        if (wcscmp(row.name, name) == 0) return &row;
    return nullptr;
}

// The rule of the row, then the source and the grant; S_OK lets the call run.
HRESULT CheckCall(const PageFunction& row, const PageCall& call)
{
    if (const HRESULT hr = CheckPageArguments(row.rule, call.arguments, call.count); hr != S_OK) return hr;
    if (row.flags & kRestTexts)
        for (LONG i = 1; i < call.count; ++i)
            if (call.arguments[i].vt != VT_BSTR && call.arguments[i].vt != VT_NULL) return S_FALSE;
    if ((row.flags & kNeedsSource) && !call.source) return E_UNEXPECTED;
    const bool needsGrant =
        (row.flags & kNeedsGrant) || ((row.flags & kGrantUnlessOwnPage) && !call.callback.ShowsOwnPage());
    if (needsGrant && !call.source->MayCallDlls()) return call.source->RequestDllGrant();
    return S_OK;
}

HRESULT Queue(const PageFunction& row, PageCall& call)
{
    const BSTR second = call.IsText(1) ? call.Text(1) : nullptr;
    int32_t callId = 0;
    RETURN_IF_FAILED(call.callback.QueueCall(row.kind, row.target, call.Text(0), second, call.frame, callId));
    if (row.kind == kPageAttachItem) ReplyBool(call.result, true);
    else ReplyLong(call.result, callId);
    return S_OK;
}

} // namespace

HRESULT CVideoItemCefBrowserCB::GetExternalNames(BSTR* names)
{
    RETURN_HR_IF_NULL(E_POINTER, names);
    return ComBoundary([&] {
        CString joined;
        for (const PageFunction& row : kFunctions) {
            if (!joined.IsEmpty()) joined += L',';
            joined += row.name;
        }
        *names = BStr(joined).Detach();
        return S_OK;
    });
}

HRESULT CVideoItemCefBrowserCB::OnExternalCall(BSTR name, VARIANT* arguments, LONG count, BSTR frameName, ULONGLONG,
                                               VARIANT* result)
{
    RETURN_HR_IF_NULL(E_POINTER, name);
    const PageFunction* row = FindFunction(name);
    if (!row) {
        if (StringStartsWith(name, L"Cookie")) return S_FALSE;
        return E_NOTIMPL;
    }
    RETURN_HR_IF_NULL(E_POINTER, result);
    VariantInit(result);
    if (!arguments) count = 0;
    const ComPtr<CVideoSource> source = GetSource();
    // The call arrives on the browser's thread: it holds the studio for its
    // length, and one that comes after the studio's end answers as without a
    // source, as it does once the source has let go of its page.
    const CallbackOwner<CCorvixMavrenDlg>::Hold studio(source ? source->m_owner.GetLifetime() : nullptr);
    PageCall call{*this, studio.Ended() ? nullptr : source.Get(), arguments, count, frameName, result};
    const HRESULT checked = CheckCall(*row, call);
    if (checked != S_OK) return checked;
    return ComBoundary([&] {
        const HRESULT hr = row->handler ? row->handler(call) : Queue(*row, call);
        if (FAILED(hr)) VariantClear(result);
        return hr;
    });
}
