#include "sources/VideoItemCefBrowserCB.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <new>
#include <vector>

#include "app/CorvixScriptDllCtx.h"
#include "core/PageDataKinds.h"
#include "core/PageOrigin.h"
#include "core/StringHelpers.h"
#include "core/WebAddressOpener.h"
#include "html/AsyncDownloaderCB.h"
#include "html/ScriptCall.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/PageCaller.h"
#include "sources/SourceBridgeCalls.h"
#include "sources/VideoSource.h"

namespace {

constexpr UINT kPageLevel = 10;

} // namespace

HRESULT CVideoItemCefBrowserCB::CCefBrowserCBUIEvent::Execute()
{
    return m_owner ? m_owner->RunAsyncCall(this) : E_UNEXPECTED;
}

CVideoItemCefBrowserCB::CVideoItemCefBrowserCB(CVideoSource* source)
    : CUnknown(L"page source callback", nullptr), m_source(source)
{
    if (source) m_browser = source->m_pageBrowser;
}

CVideoItemCefBrowserCB::~CVideoItemCefBrowserCB()
{
    InterlockedExchange(&m_closed, 1);
}

HRESULT CVideoItemCefBrowserCB::Create(CVideoSource* source, ComPtr<CVideoItemCefBrowserCB>& place)
{
    place.Reset();
    CVideoItemCefBrowserCB* created = new (std::nothrow) CVideoItemCefBrowserCB(source);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, created);
    place = created;
    return S_OK;
}

HRESULT CVideoItemCefBrowserCB::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == __uuidof(ICefBrowserCB)) return GetInterface(static_cast<ICefBrowserCB*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

void CVideoItemCefBrowserCB::Detach()
{
    ComPtr<ICefBrowser> browser;
    {
        ScopedLock hold(m_lock);
        m_closed = 1;
        m_source = nullptr;
        browser.Swap(m_browser);
    }
}

ComPtr<CVideoSource> CVideoItemCefBrowserCB::GetSource()
{
    ScopedLock hold(m_lock);
    // A source whose last reference has gone detaches this callback as it goes:
    // until then it is not taken up again.
    ComPtr<CVideoSource> source;
    if (m_source && m_source->AddRefUnlessGoing()) source.Attach(m_source);
    return source;
}

ComPtr<ICefBrowser> CVideoItemCefBrowserCB::GetBrowser()
{
    ScopedLock hold(m_lock);
    return m_browser;
}

ComPtr<CVideoItem> CVideoItemCefBrowserCB::GetAttachedItem(int32_t slot)
{
    return slot == 1 || slot == 2 ? m_attached[slot - 1] : ComPtr<CVideoItem>();
}

int32_t CVideoItemCefBrowserCB::GetLoadState()
{
    return InterlockedCompareExchange(&m_loadState, 0, 0);
}

HRESULT CVideoItemCefBrowserCB::PostUIEvent(CCefBrowserCBUIEvent* event)
{
    // Asked on the browser's thread: the main window is held while its queue takes the call.
    OwnerLink<CCorvixMavrenDlg>::Lifetime lifetime;
    {
        ScopedLock hold(m_lock);
        if (m_closed) return E_FAIL;
        if (m_source) lifetime = m_source->m_owner.GetLifetime();
    }
    const CallbackOwner<CCorvixMavrenDlg>::Hold owner(lifetime);
    RETURN_HR_IF_NULL(E_FAIL, owner.Get());
    event->m_owner = this;
    return owner.Get()->PostEvent(event);
}

HRESULT CVideoItemCefBrowserCB::QueueCall(int32_t kind, int32_t target, BSTR first, BSTR second, BSTR frame,
                                          int32_t& callId)
{
    return ComBoundary([&] {
        ComPtr<CCefBrowserCBUIEvent> event;
        RETURN_IF_FAILED(CUIEvent::CreateInto(event));
        event->m_kind = kind;
        event->m_target = target;
        event->m_first = BStr(first);
        event->m_second = BStr(second);
        event->m_frame = BStr(frame);
        event->m_callId = callId = NextAsyncCallId();
        if (const ComPtr<CVideoSource> source = GetSource()) {
            event->m_callerRights = RightsOfPage(*source);
            event->m_callerIdentity = CallerIdentity(*source);
        }
        return PostUIEvent(event.Get());
    });
}

// ---- Running queued calls on the UI thread ----

PageRights CVideoItemCefBrowserCB::RightsOfCall(CVideoSource& source, const CCefBrowserCBUIEvent& event)
{
    return std::min(RightsOfPage(source), event.m_callerRights);
}

template <class Work>
HRESULT CVideoItemCefBrowserCB::AsCaller(CVideoSource& source, const CCefBrowserCBUIEvent& event, Work work)
{
    const PageRights rights = RightsOfCall(source, event);
    const CPageCallerScope caller(rights < RightsOfPage(source) ? nullptr : &source, rights,
                                  event.m_callerIdentity, kPageLevel);
    return work();
}

HRESULT CVideoItemCefBrowserCB::RunPropertyCall(CVideoSource& source, CCefBrowserCBUIEvent& event, bool get)
{
    ScopedLockIf hold(source.GetOwnerLock());
    CString value = event.m_kind == kPageRefresh ? CString() : event.m_second.ToString();
    const wchar_t* name = event.m_kind == kPageRefresh ? L"refresh" : event.m_first.Get();
    const HRESULT hr = AsCaller(source, event, [&] {
        if (event.m_target == 0) return source.PropertyCall(name, value, get ? 1 : 0, kPageLevel);
        const ComPtr<CVideoItem> item = GetAttachedItem(event.m_target);
        return item ? item->PropertyCall(name, value, get ? 1 : 0, kPageLevel) : E_UNEXPECTED;
    });
    if (SUCCEEDED(hr) && get) event.m_second = BStr(value);
    return hr;
}

HRESULT CVideoItemCefBrowserCB::RunAppGetProperty(CVideoSource& source, CCefBrowserCBUIEvent& event)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, source.m_owner);
    CString name = event.m_first.ToString();
    if (name == L"presetconfig:-1" || name == L"presetconfign:-1" || name == L"presetconfigstats:-1") {
        RETURN_HR_IF(E_FAIL, source.m_itemList.empty());
        CString scene;
        RETURN_HR_IF(E_FAIL, FAILED(source.m_itemList.front()->PropertyCall(L"prop:scene", scene, 1,
                                                                            CCorvixMavrenDlg::kFullAccess)));
        // A user scene answers its number, a keyed scene "i" and its id: both are
        // scene ids as the name takes them. A group's scene or none answers -1.
        RETURN_HR_IF(E_FAIL, scene.IsEmpty() || wcstol(scene, nullptr, 10) < 0);
        name = name.Left(name.Find(L':') + 1) + scene;
    }
    BStr value;
    RETURN_IF_FAILED(source.m_owner->GetProperty(name, value.Put(), kPageLevel));
    event.m_second = std::move(value);
    return S_OK;
}

// The item of that id in a scene that shows one of the source's items, in the
// main window's scene order.
HRESULT CVideoItemCefBrowserCB::RunAttach(CVideoSource& source, CCefBrowserCBUIEvent& event)
{
    ComPtr<CVideoItem> found;
    if (source.m_owner) {
        source.m_owner->m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
            for (CVideoItem* item : source.m_itemList)
                if (item->m_scene == &scene) return !scene.FindItemById(found, event.m_first, false);
            return true;
        });
    }
    if (event.m_target == 1 || event.m_target == 2) m_attached[event.m_target - 1] = found;
    return S_OK;
}

HRESULT CVideoItemCefBrowserCB::RunSubscription(CVideoSource& source, CCefBrowserCBUIEvent& event)
{
    ComPtr<CVideoItem> item;
    if (!source.m_owner || !source.m_owner->FindItemByGuidText(item, event.m_first) || !source.m_scriptContext)
        return S_FALSE;
    // The item's events reach the page for what its level may hear: content acts
    // at its own level, the program's own page at full access.
    if (event.m_kind == kPageSubscribe)
        source.m_scriptContext->SetAccessLevel(ShowsOwnPage() ? page_data::kFullAccess
                                                              : UINT(source_bridge::kContentLevel));
    IEventSubscriber* subscriber = source.m_scriptContext.Get();
    return event.m_kind == kPageSubscribe ? item->AddEventHandler(subscriber, event.m_frame, L"")
                                          : item->RemoveEventHandler(subscriber, event.m_frame, L"");
}

HRESULT CVideoItemCefBrowserCB::RunAsyncCall(CCefBrowserCBUIEvent* event)
{
    RETURN_HR_IF_NULL(E_POINTER, event);
    ComPtr<CVideoSource> source;
    {
        ScopedLock hold(m_lock);
        if (m_closed || !m_source) return RPC_E_DISCONNECTED;
        source = m_source;
    }
    return ComBoundary([&] {
        HRESULT hr = E_NOTIMPL;
        enum { kNone, kCode, kValue, kYesNo } reply = kNone;
        switch (event->m_kind) {
        case kPageGetProperty: hr = RunPropertyCall(*source, *event, true); reply = kValue; break;
        case kPageRefresh: hr = RunPropertyCall(*source, *event, false); break;
        case kPageSetProperty: hr = RunPropertyCall(*source, *event, false); reply = kCode; break;
        case kPageAppGetProperty:
            hr = AsCaller(*source, *event, [&] { return RunAppGetProperty(*source, *event); });
            reply = kValue;
            break;
        case kPageAppSetProperty:
            hr = E_UNEXPECTED;
            if (CCorvixMavrenDlg* owner = source->m_owner)
                hr = AsCaller(*source, *event,
                              [&] { return owner->SetProperty(event->m_first, event->m_second, kPageLevel); });
            reply = kCode;
            break;
        case kPageAppCall:
            hr = E_UNEXPECTED;
            if (CCorvixMavrenDlg* owner = source->m_owner)
                hr = AsCaller(*source, *event, [&] { return owner->Call(event->m_first, event->m_second, kPageLevel); });
            reply = kCode;
            break;
        case kPageAttachItem: hr = RunAttach(*source, *event); break;
        case kPageCallInner: {
            CVideoSource* target = source.Get();
            if (event->m_target != 0) {
                const ComPtr<CVideoItem> item = GetAttachedItem(event->m_target);
                target = item ? item->GetSource() : nullptr;
                if (!target) return E_UNEXPECTED;  // no answer for an empty slot
            }
            CString result;
            // What runs in a page runs with its rights.
            hr = RightsOfPage(*target) > RightsOfCall(*source, *event)
                     ? E_ACCESSDENIED
                     : target->InvokeContentFunction(result, event->m_first, event->m_second.Get());
            if (SUCCEEDED(hr)) event->m_second = BStr(result);
            reply = kValue;
            break;
        }
        case kPageLoaded:
            // A script a caller below full access stored never runs with the page's rights.
            hr = source->m_browserJs == source->m_fullAccessScript || RightsOfPage(*source) == PageRights::kNone
                     ? source->ExecuteScript(source->m_browserJs)
                     : E_ACCESSDENIED;
            break;
        case kPageSubscribe:
        case kPageUnsubscribe: hr = RunSubscription(*source, *event); reply = kYesNo; break;
        default: return E_NOTIMPL;
        }
        if (reply == kNone) return hr;
        CString statement;
        if (reply == kCode) statement = AsyncAnswer::Signed(event->m_callId, hr);
        else if (reply == kYesNo) statement = AsyncAnswer::YesNo(event->m_callId, hr == S_OK);
        else {
            CString escaped;
            if (SUCCEEDED(hr) && SUCCEEDED(PercentEscapeReply(escaped, event->m_second)))
                statement.Format(L"OnAsyncCallback(%d, \"%s\");", event->m_callId, escaped);
            else statement = AsyncAnswer::Null(event->m_callId);
        }
        if (const ComPtr<ICefBrowser> browser = GetBrowser())
            browser->ExecuteScriptInFrame(BStr(statement), event->m_frame);
        return hr;
    });
}

// ---- The browser's notifications ----

HRESULT CVideoItemCefBrowserCB::OnNewWindow(BSTR url, ICefBrowser*, BSTR, LONG, BSTR)
{
    OpenWebAddress(url, SW_SHOWNORMAL);
    return S_FALSE;
}

HRESULT CVideoItemCefBrowserCB::OnLoadStart(BSTR url)
{
    // The page is judged by where it is, as the dialogs judge theirs; a blank
    // page keeps the judgement of the one that opened it.
    const CString origin = PageOriginOf(url ? CString(url) : CString());
    if (!origin.IsEmpty()) {
        ScopedLock hold(m_lock);
        m_pageOrigin = origin;
    }
    InterlockedExchange(&m_loadState, 1);
    // Web content the previous page asked for answers no page that follows it.
    if (const ComPtr<CVideoSource> source = GetSource())
        EndWebContentDownloads(source->m_webContentLock, source->m_webContentDownloads);
    return S_OK;
}

bool CVideoItemCefBrowserCB::ShowsOwnPage()
{
    ScopedLock hold(m_lock);
    return m_localOriginTrusted && m_pageOrigin == kLocalPageOrigin;
}

CString CVideoItemCefBrowserCB::ShownOrigin()
{
    ScopedLock hold(m_lock);
    return m_pageOrigin;
}

CString CVideoItemCefBrowserCB::CallerIdentity(const CVideoSource& source)
{
    {
        ScopedLock hold(m_lock);
        if (!m_pageOrigin.IsEmpty()) return PageCallerIdentity(m_pageOrigin, m_localOriginTrusted);
    }
    // A call may come before the browser reports its page: it is the page the
    // source loads then.
    return PageCallerIdentity(ContentPageOrigin(source.GetGrantIdentity()), source.ContentStoredAtFullAccess());
}

void CVideoItemCefBrowserCB::SetLocalOriginTrusted(bool trusted)
{
    ScopedLock hold(m_lock);
    m_localOriginTrusted = trusted;
}

HRESULT CVideoItemCefBrowserCB::OnLoadEnd(BSTR, LONG)
{
    InterlockedExchange(&m_loadState, 2);
    int32_t callId = 0;
    QueueCall(kPageLoaded, 0, nullptr, nullptr, nullptr, callId);
    return S_OK;
}

HRESULT CVideoItemCefBrowserCB::OnLoadError(BSTR, LONG, BSTR, BSTR)
{
    InterlockedExchange(&m_loadState, 3);
    return S_OK;
}

HRESULT CVideoItemCefBrowserCB::GetResource(BSTR url, BSTR* mimeType, BSTR* content)
{
    RETURN_HR_IF(E_POINTER, !url || !mimeType || !content);
    const ComPtr<CVideoSource> source = GetSource();
    // The browser's thread: the studio is held for the call, as a page row holds it.
    const CallbackOwner<CCorvixMavrenDlg>::Hold studio(source ? source->m_owner.GetLifetime() : nullptr);
    RETURN_HR_IF(E_FAIL, !studio);
    return studio.Get()->GetSourceHtmlResource(url, mimeType, content);
}

HRESULT CVideoItemCefBrowserCB::OnRefreshRequested()
{
    int32_t callId = 0;
    QueueCall(kPageRefresh, 0, nullptr, nullptr, nullptr, callId);
    return S_OK;
}
HRESULT CVideoItemCefBrowserCB::OnRefreshRequested2() { return OnRefreshRequested(); }
HRESULT CVideoItemCefBrowserCB::OnTitleChange(BSTR) { return S_OK; }
HRESULT CVideoItemCefBrowserCB::OnBeforeNavigation(BSTR) { return S_OK; }
HRESULT CVideoItemCefBrowserCB::OnCursorChange(LONG, HCURSOR) { return S_FALSE; }

// ---- Reply values ----

HRESULT PercentEscapeReply(CString& out, const wchar_t* text)
{
    return ComBoundary([&] {
        std::string bytes;
        RETURN_IF_FAILED(WideToUtf8(text ? text : L"", bytes));
        static const char kKept[] = "!'()*-./:_~";
        CString escaped;
        for (const unsigned char byte : bytes) {
            if (byte < 0x80 && (isalnum(byte) || (byte && strchr(kKept, byte)))) escaped.AppendChar(wchar_t(byte));
            else escaped.AppendFormat(L"%%%02x", unsigned(byte));
        }
        out = escaped;
        return S_OK;
    });
}

bool IsSafeFunctionName(const wchar_t* name)
{
    if (!name || !*name) return false;
    for (const wchar_t* c = name; *c; ++c)
        if (!(*c < 0x80 && (iswalnum(*c) || *c == L'_' || *c == L'$' || *c == L'.'))) return false;
    return true;
}

bool EvaluatesScriptText(const wchar_t* name)
{
    static const wchar_t* const kEvaluating[] = {L"eval", L"Function", L"setTimeout", L"setInterval", L"execScript"};
    std::vector<CString> parts;
    SplitToVector(parts, name ? name : L"", L'.');
    for (const CString& part : parts)
        for (const wchar_t* evaluating : kEvaluating)
            if (part.CompareNoCase(evaluating) == 0) return true;
    return false;
}
