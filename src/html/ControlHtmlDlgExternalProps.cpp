// Page functions of properties and the control surface: the main window's
// global and protected values, the attached items' properties, the control
// surface at the page's level, presentation properties of the page's identity,
// the dialog's browser properties, application and item event subscriptions,
// and the program's paths and configuration.
#include "app/CorvixMavrenAppXML.h"
#include "app/CorvixScriptDllCtx.h"
#include "app/ElevatedRelaunch.h"
#include "core/PageOrigin.h"
#include "core/StringHelpers.h"
#include "html/ControlHtmlDlgExternal.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/PageCaller.h"

namespace {

using Event = CControlHtmlDlg::CHtmlUIEvent;

// Item properties are read and written at the level of pages.
constexpr int kItemLevel = 20;

// The presentation property of the page's identity. The identity may itself
// hold ':' (an origin), so a name with ':' could reach another identity's
// group: such a name is refused. Every page without an origin shares one
// identity: it keeps no values, as no page could tell its own from another's.
HRESULT PresentationPropertyName(CControlHtmlDlg& dialog, const Event& event, CString& name)
{
    const CString identity = dialog.GetAccess().identity;
    if (identity.IsEmpty() || identity == kNoOriginIdentity) return E_UNEXPECTED;
    const CString own = event.m_text1.ToString();
    if (own.Find(L':') >= 0) return E_INVALIDARG;
    name = FormatString(L"presproperty:%s:%s", identity, own);
    return S_OK;
}

// One call per name list: the given list, else the default channel and the meters.
HRESULT Subscription(ExternalCall& call, bool add)
{
    const ComPtr<CCorvixScriptDllCtx> context = call.dialog.GetScriptContext();
    if (context) {
        CAppEventHandlers& handlers = call.dialog.m_owner->m_appEventHandlers;
        // Property changes reach the page only for what its level may read.
        if (add) context->SetAccessLevel(call.dialog.GetAccess().level);
        const auto apply = [&](const wchar_t* names) {
            if (add) handlers.AddEventHandler(context.Get(), call.frame, names);
            else handlers.RemoveEventHandler(context.Get(), call.frame, names);
        };
        if (call.IsText(0)) {
            apply(call.Text(0));
        } else {
            apply(L"");
            apply(L"meters-update");
        }
    }
    ReplyBool(call.result, true);
    return S_OK;
}

// The control surface reached as the page's work acts: its level is taken
// first, as the surface is handed it. A command may show a box of the main
// window and wait for the user; its loop runs the window's other work and page
// calls, each as itself.
template <class Reach> HRESULT ReachOwner(CControlHtmlDlg& dialog, Reach reach)
{
    CCorvixMavrenDlg* owner = dialog.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    const CPageCallerScope caller = CHtmlExternalKinds::AsCaller(dialog);
    const UINT level = dialog.GetAccess().level;
    const CHtmlActingScope::Suspension waits;
    return reach(*owner, level);
}

} // namespace

CPageCallerScope CHtmlExternalKinds::AsCaller(CControlHtmlDlg& dialog)
{
    const CHtmlAccess access = dialog.GetAccess();
    return CPageCallerScope(nullptr, CallerRights(dialog), access.identity, access.level);
}

// ---- At once ----

HRESULT CHtmlExternalKinds::GetGlobalProperty(ExternalCall& call)
{
    CString name = call.Text(0);
    name.MakeLower();
    return ReplyText(call.result, call.dialog.m_owner->m_pages.LookUp(name, false));
}

HRESULT CHtmlExternalKinds::GetProtectedProperty(ExternalCall& call)
{
    return ReplyText(call.result, call.dialog.m_owner->m_pages.LookUp(call.Text(0), true));
}

// A dialog's browsers take no page-set properties: the call is only acknowledged.
HRESULT CHtmlExternalKinds::SetBrowserProperty(ExternalCall& call)
{
    ReplyBool(call.result, true);
    return S_OK;
}

HRESULT CHtmlExternalKinds::AppGetConfig(ExternalCall& call)
{
    return ReplyText(call.result, AppConfigurationText());
}

HRESULT CHtmlExternalKinds::AppGetPath(ExternalCall& call)
{
    return ReplyText(call.result, CCorvixMavrenDlg::GetProgramFolder());
}

HRESULT CHtmlExternalKinds::AppGetPathName(ExternalCall& call)
{
    return ReplyText(call.result, SystemElevation().ProgramPath());
}

// Only a page at full access gets here (the table's level rule): a restart ends
// the running outputs.
HRESULT CHtmlExternalKinds::AppRestartAsAdmin(ExternalCall& call)
{
    CControlHtmlDlg& dialog = call.dialog;
    const HRESULT hr = RelaunchElevated(dialog.m_elevation ? *dialog.m_elevation : SystemElevation());
    // The elevated copy waits for this one to end. A null window would make the
    // post a message of the calling (browser) thread.
    if (const HWND owner = SafeHwnd(dialog.m_owner); hr == S_OK && owner) ::PostMessageW(owner, WM_QUIT, 0, 0);
    ReplyLong(call.result, hr);
    return S_OK;
}

HRESULT CHtmlExternalKinds::AppSubscribeEvents(ExternalCall& call) { return Subscription(call, true); }
HRESULT CHtmlExternalKinds::AppUnsubscribeEvents(ExternalCall& call) { return Subscription(call, false); }

// ---- On the UI thread ----

HRESULT CHtmlExternalKinds::GetLocalProperty(CControlHtmlDlg& dialog, Event& event)
{
    CItemAttachSlot& slot = SlotOf(dialog, event);
    if (event.m_text1.ToString() == L"lockupdate") {
        event.m_text2 = BStr(FormatString(L"%d", slot.IsWanted() ? 1 : 0));
        return S_OK;
    }
    const ComPtr<CVideoItem> item = slot.GetObject();
    RETURN_HR_IF_NULL(E_UNEXPECTED, item);
    CString value;
    HRESULT hr = E_FAIL;
    {
        ScopedLockIf hold(item->GetOwnerLock());
        // A read may call a getter of the item's page or movie: only with its rights.
        const CPageCallerScope caller = AsCaller(dialog);
        hr = item->PropertyCall(event.m_text1, value, 1, kItemLevel);
    }
    if (SUCCEEDED(hr)) event.m_text2 = BStr(value);
    return hr;
}

HRESULT CHtmlExternalKinds::SetLocalProperty(CControlHtmlDlg& dialog, Event& event)
{
    CItemAttachSlot& slot = SlotOf(dialog, event);
    const CString name = event.m_text1.ToString();
    if (name == L"lockupdate") {
        slot.SetWanted(wcstol(event.m_text2.ToString(), nullptr, 10) != 0);
        return S_OK;
    }
    // The slot lock is not held from here: the item's owner lock comes next.
    const ComPtr<CVideoItem> item = slot.GetObject();
    const bool rebuilds = IsSourceRebuildingProperty(name);
    if (rebuilds) slot.GiveBackHeld();
    HRESULT hr = E_UNEXPECTED;
    if (item) {
        CString value = event.m_text2.ToString();
        ScopedLockIf hold(item->GetOwnerLock());
        // A dialog shows no source: its page sets another page's script only with
        // the grant, and calls its functions only with its rights.
        const CPageCallerScope caller = AsCaller(dialog);
        hr = item->PropertyCall(name, value, 0, kItemLevel);
    }
    if (rebuilds) slot.SyncCount();
    else if (name == L"remove" && SUCCEEDED(hr)) slot.Detach(item.Get());
    return hr;
}

HRESULT CHtmlExternalKinds::AppGetProperty(CControlHtmlDlg& dialog, Event& event)
{
    BStr value;
    RETURN_IF_FAILED(ReachOwner(dialog, [&](CCorvixMavrenDlg& owner, UINT level) {
        return owner.GetProperty(event.m_text1, value.Put(), level);
    }));
    event.m_text2 = std::move(value);
    return S_OK;
}

HRESULT CHtmlExternalKinds::AppSetProperty(CControlHtmlDlg& dialog, Event& event)
{
    return ReachOwner(dialog, [&](CCorvixMavrenDlg& owner, UINT level) {
        return owner.SetProperty(event.m_text1, event.m_text2, level);
    });
}

HRESULT CHtmlExternalKinds::AppCallFunc(CControlHtmlDlg& dialog, Event& event)
{
    return ReachOwner(dialog, [&](CCorvixMavrenDlg& owner, UINT level) {
        return owner.Call(event.m_text1, event.m_text2, level);
    });
}

HRESULT CHtmlExternalKinds::GetPresProperty(CControlHtmlDlg& dialog, Event& event)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, dialog.m_owner);
    CString name, value;
    RETURN_IF_FAILED(PresentationPropertyName(dialog, event, name));
    RETURN_IF_FAILED(dialog.m_owner->AccessProperty(name, value, 1, CCorvixMavrenDlg::kFullAccess));
    event.m_text2 = BStr(value);
    return S_OK;
}

HRESULT CHtmlExternalKinds::SetPresProperty(CControlHtmlDlg& dialog, Event& event)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, dialog.m_owner);
    CString name;
    RETURN_IF_FAILED(PresentationPropertyName(dialog, event, name));
    CString value = event.m_text2.ToString();
    return dialog.m_owner->AccessProperty(name, value, 0, CCorvixMavrenDlg::kFullAccess);
}

HRESULT CHtmlExternalKinds::ItemSubscription(CControlHtmlDlg& dialog, Event& event)
{
    ComPtr<CVideoItem> item;
    const ComPtr<CCorvixScriptDllCtx> context = dialog.GetScriptContext();
    if (!dialog.m_owner || !context || !dialog.m_owner->FindItemByGuidText(item, event.m_text1)) return E_FAIL;
    // The item's events reach the page for what its level may hear.
    if (event.m_kind == 48) context->SetAccessLevel(dialog.GetAccess().level);
    return event.m_kind == 48 ? item->AddEventHandler(context.Get(), event.m_frameName, L"")
                              : item->RemoveEventHandler(context.Get(), event.m_frameName, L"");
}
