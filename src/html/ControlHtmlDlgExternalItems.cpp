// Page functions of items, scenes and views: attaching an item to a slot by id,
// the capture device's own dialog, the item's current frame and its borders,
// calls into the item's content, scenes a page keeps active, and the views a
// dialog hosts with their sources lists.
#include <vfwmsgs.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/CorvixScriptDllCtx.h"
#include "core/PageDataKinds.h"
#include "core/StringHelpers.h"
#include "html/ControlHtmlDlgExternal.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "platform/HResult.h"
#include "scenes/SceneActivator.h"
#include "scenes/VideoItem.h"
#include "sources/OutsidePixels.h"
#include "sources/PageCaller.h"
#include "sources/SourceQueries.h"
#include "sources/VideoSource.h"

namespace {

using Event = CControlHtmlDlg::CHtmlUIEvent;

// Number 2, or the dialog's own view when it is negative.
int32_t ViewIndexOf(const CControlHtmlDlg& dialog, const Event& event)
{
    return event.m_number2 >= 0 ? event.m_number2 : dialog.m_viewIndex;
}

bool GetView(CControlHtmlDlg& dialog, const Event& event, ComPtr<CCorvixMavrenView>& view)
{
    return dialog.m_owner && dialog.m_owner->GetViewRef(view, ViewIndexOf(dialog, event));
}

// One "left,top,right,bottom" part of a list of rectangles: exactly four
// decimal numbers, nothing else.
bool ReadRectangle(const CString& part, RECT& rect)
{
    std::vector<CString> numbers;
    SplitToVector(numbers, part, L',');
    if (numbers.size() != 4) return false;
    LONG* const edges[] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
    for (size_t i = 0; i < 4; ++i) {
        wchar_t* end = nullptr;
        *edges[i] = wcstol(numbers[i], &end, 10);
        if (end == numbers[i].GetString() || *end) return false;
    }
    return true;
}

// The view of that index only while this dialog hosts it.
bool GetHostedView(CControlHtmlDlg& dialog, const Event& event, ComPtr<CCorvixMavrenView>& view)
{
    return dialog.m_owner && dialog.m_owner->GetViewByHost(view, ViewIndexOf(dialog, event), dialog.m_hWnd);
}

// Below full access a page's slots hold only items of the source the studio gave
// its dialog (an item's page, a child of it): the item road reaches no other.
bool IsOwnItemOfPage(CControlHtmlDlg& dialog, CVideoItem& item)
{
    if (dialog.GetAccess().level >= page_data::kFullAccess) return true;
    const CVideoSource* source = item.GetSource();
    if (!source) return false;
    for (CItemAttachSlot& slot : dialog.m_slots)
        if (const ComPtr<CVideoItem> held = slot.GetObject(); held && held->GetSource() == source) return true;
    return false;
}

HRESULT GetFrameOfSlot(ExternalCall& call, int slot)
{
    const CString format = call.IsText(0) ? CString(call.Text(0)) : CString(L"jpeg");
    const int quality = call.count > 1 ? call.Decimal(1, 70) : 70;
    call.result->vt = VT_NULL;
    const ComPtr<CVideoItem> item = call.dialog.m_slots[slot].GetObject();
    CVideoSource* source = item ? item->GetSource() : nullptr;
    if (!source || !source->m_engineObject) return S_OK;
    // A capture of the screen, a window or a game shows what lies outside the page's window.
    if (CapturesOutsidePixels(*source) &&
        !page_data::MayReceive(call.dialog.GetAccess().level, page_data::kOutsidePixels))
        return S_OK;
    BITMAPINFOHEADER* taken = nullptr;
    if (FAILED(source->m_engineObject->GetSnapshot(&taken)) || !taken) return S_OK;
    const std::unique_ptr<BITMAPINFOHEADER, void (*)(void*)> frame(taken, &CoTaskMemFree);
    CString encoded;
    if (FAILED(call.dialog.EncodeFrame(encoded, frame.get(), format, quality))) return S_OK;
    return ReplyText(call.result, encoded);
}

} // namespace

// ---- At once ----

HRESULT CHtmlExternalKinds::GetFrame(ExternalCall& call) { return GetFrameOfSlot(call, 0); }
HRESULT CHtmlExternalKinds::GetFrame2(ExternalCall& call) { return GetFrameOfSlot(call, 1); }

HRESULT CHtmlExternalKinds::GetAutoCrop(ExternalCall& call)
{
    const int threshold = std::clamp(call.Decimal(0, 0), 0, 255);
    RECT crop{};
    if (FAILED(call.dialog.GetAutoCrop(crop, threshold))) {
        call.result->vt = VT_NULL;
        return S_OK;
    }
    return ReplyText(call.result, FormatString(L"%d,%d,%d,%d", crop.left, crop.top, crop.right, crop.bottom));
}

HRESULT CHtmlExternalKinds::GetViewId(ExternalCall& call)
{
    CControlHtmlDlg& dialog = call.dialog;
    ComPtr<CCorvixMavrenView> view;
    if (!dialog.m_owner || !dialog.m_owner->GetViewRef(view, dialog.m_viewIndex)) return E_UNEXPECTED;
    ReplyLong(call.result, dialog.m_viewIndex);
    return S_OK;
}

// ---- Fields of the queued items ----

HRESULT CHtmlExternalKinds::FillAttach(const ExternalCall& call, Event& event)
{
    event.m_number3 = call.count == 2 && call.IsText(1) ? call.Decimal(1, -1) : -1;
    return S_OK;
}

HRESULT CHtmlExternalKinds::FillSearch(const ExternalCall&, Event& event)
{
    event.m_number2 = 1;
    event.m_number3 = -1;
    return S_OK;
}

HRESULT CHtmlExternalKinds::FillDlgShow(const ExternalCall& call, Event& event)
{
    event.m_number2 = call.count > 1 && call.arguments[1].vt == VT_I4 ? call.arguments[1].lVal : 0;
    event.m_text2.Reset();
    return S_OK;
}

// Number 2 = the view index (or number) of the first argument; text 2 keeps the second.
HRESULT CHtmlExternalKinds::FillView(const ExternalCall& call, Event& event)
{
    event.m_number2 = call.Decimal(0, 0);
    return S_OK;
}

HRESULT CHtmlExternalKinds::FillViewportRect(const ExternalCall& call, Event& event)
{
    event.m_number2 = call.Decimal(0, 0);
    event.m_rect = {call.Decimal(1, 0), call.Decimal(2, 0), call.Decimal(3, 0), call.Decimal(4, 0)};
    return S_OK;
}

HRESULT CHtmlExternalKinds::FillPropsSize(const ExternalCall& call, Event& event)
{
    event.m_number2 = call.Decimal(0, 0);
    event.m_number3 = call.Decimal(1, 0);
    return event.m_number2 > 0 && event.m_number3 > 0 ? S_OK : E_INVALIDARG;
}

HRESULT CHtmlExternalKinds::FillShowProps(const ExternalCall& call, Event& event)
{
    event.m_number2 = call.Decimal(0, 0);
    event.m_number1 = call.Decimal(2, 0);
    const LONG x = call.Decimal(3, 0), y = call.Decimal(4, 0);
    event.m_rect = {x, y, x + 1, y + 1};
    return S_OK;
}

// ---- On the UI thread ----

HRESULT CHtmlExternalKinds::AttachItem(CControlHtmlDlg& dialog, Event& event)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, dialog.m_owner);
    ComPtr<CVideoItem> item;
    if (event.m_number2 == 1) {
        // Every scene in the main window's order; text that is no GUID finds none.
        dialog.m_owner->FindItemByGuidText(item, event.m_text1);
    } else {
        const int32_t index = event.m_number3 >= 0 ? event.m_number3 : dialog.m_viewIndex;
        ComPtr<CCorvixMavrenView> view;
        if (!dialog.m_owner->GetViewRef(view, index)) return E_UNEXPECTED;
        item = view->m_video.FindVideoItem(event.m_text1, true);
    }
    // The page's own source's items only, below full access: a site that reads
    // an id out of the show's document reaches no other item's paths or pixels.
    if (item && !IsOwnItemOfPage(dialog, *item)) return S_OK;
    SlotOf(dialog, event).Attach(item.Get());
    return S_OK;
}

HRESULT CHtmlExternalKinds::DlgShow(CControlHtmlDlg& dialog, Event& event)
{
    const ComPtr<CVideoItem> item = SlotOf(dialog, event).GetObject();
    RETURN_HR_IF_NULL(E_UNEXPECTED, item);
    CVideoSource* source = item->GetSource();
    const ComPtr<IGraphBuilderEngine> graph = source ? DeviceDialogGraph(*source) : nullptr;
    RETURN_HR_IF_NULL(E_NOTIMPL, graph);
    HRESULT shown = E_FAIL;
    {
        CModalStepGuard modal(dialog);
        shown = IsolationGraphPropertyCall(graph.Get(), event.m_text1, dialog.m_hWnd, DWORD(event.m_number2));
    }
    CString empty;
    return item->PropertyCall(shown == VFW_E_CANNOT_CONNECT ? L"reconnect" : L"noreconnect", empty, 0,
                              CCorvixMavrenDlg::kFullAccess);
}

HRESULT CHtmlExternalKinds::AttachView(CControlHtmlDlg& dialog, Event& event)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, dialog.m_owner);
    const bool done = event.m_kind == 7 ? dialog.m_owner->AttachView(event.m_number2, dialog.m_hWnd)
                                        : dialog.m_owner->DetachView(event.m_number2, dialog.m_hWnd);
    return done ? S_OK : E_FAIL;
}

HRESULT CHtmlExternalKinds::SetPropsDialogSize(CControlHtmlDlg& dialog, Event& event)
{
    ComPtr<CCorvixMavrenView> view;
    if (!dialog.m_owner || !dialog.m_owner->GetViewRef(view, dialog.m_viewIndex)) return E_INVALIDARG;
    view->m_layout.panelSize = {event.m_number2, event.m_number3};
    dialog.m_owner->UpdateViewWindowRect(*view);
    return S_OK;
}

HRESULT CHtmlExternalKinds::SourcesListOrder(CControlHtmlDlg& dialog, Event& event)
{
    ComPtr<CCorvixMavrenView> view;
    if (!GetView(dialog, event, view)) return E_INVALIDARG;
    const HRESULT hr = view->m_video.ReorderItems(event.m_text2);
    // The Save form marks the presentation changed whatever the reorder answered.
    if (event.m_number1 == 1) dialog.m_owner->OnPresentationModified();
    return hr;
}

HRESULT CHtmlExternalKinds::SourcesListPick(CControlHtmlDlg& dialog, Event& event)
{
    ComPtr<CCorvixMavrenView> view;
    if (!GetView(dialog, event, view)) return E_INVALIDARG;
    if (event.m_kind == 19) return view->m_video.SelectItemsById(event.m_text2);
    const ComPtr<CVideoItem> item = view->m_video.FindVideoItem(event.m_text2, false);
    return view->m_video.SetHighlightedItem(item.Get());
}

HRESULT CHtmlExternalKinds::SourcesListShowProps(CControlHtmlDlg& dialog, Event& event)
{
    ComPtr<CCorvixMavrenView> view;
    if (!GetView(dialog, event, view)) return E_INVALIDARG;
    view->m_video.ShowItemPageForScript(event.m_text2, event.m_number1, event.m_rect.left, event.m_rect.top);
    return S_OK;
}

HRESULT CHtmlExternalKinds::SourcesListSubscription(CControlHtmlDlg& dialog, Event& event)
{
    ComPtr<CCorvixMavrenView> view;
    const ComPtr<CCorvixScriptDllCtx> context = dialog.GetScriptContext();
    if (!GetView(dialog, event, view) || !context) return E_FAIL;
    return event.m_kind == 21 ? view->SubscribeSourcesList(context.Get(), event.m_frameName)
                              : view->RemoveEventHandler(context.Get(), event.m_frameName, L"");
}

HRESULT CHtmlExternalKinds::SaveScenes(CControlHtmlDlg& dialog, Event&)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, dialog.m_owner);
    return dialog.m_owner->OnPresentationModified();
}

HRESULT CHtmlExternalKinds::SetViewportRect(CControlHtmlDlg& dialog, Event& event)
{
    ComPtr<CCorvixMavrenView> view;
    if (!GetHostedView(dialog, event, view)) return E_FAIL;
    view->m_layout.viewRect = event.m_rect;
    dialog.m_owner->UpdateViewWindowRect(*view);
    return S_OK;
}

HRESULT CHtmlExternalKinds::SetViewportRectSub(CControlHtmlDlg& dialog, Event& event)
{
    ComPtr<CCorvixMavrenView> view;
    if (!GetHostedView(dialog, event, view)) return E_FAIL;
    RECT viewport = view->m_layout.viewRect;
    const LONG left = viewport.left, top = viewport.top;
    OffsetRect(&viewport, -left, -top);
    UniqueGdiObject region(::CreateRectRgnIndirect(&viewport));
    RETURN_HR_IF(E_OUTOFMEMORY, !region);
    std::vector<CString> parts;
    SplitToVector(parts, event.m_text2.ToString(), L'|');
    int cut = 0;
    for (const CString& part : parts) {
        RECT hole{};
        if (!ReadRectangle(part, hole)) continue;
        OffsetRect(&hole, -left, -top);
        UniqueGdiObject holeRegion(::CreateRectRgnIndirect(&hole));
        if (!holeRegion) continue;
        ::CombineRgn(HRGN(region.Get()), HRGN(region.Get()), HRGN(holeRegion.Get()), RGN_DIFF);
        ++cut;
    }
    if (!view->m_window) return S_OK;
    // The window owns a region it was given.
    if (cut && ::SetWindowRgn(view->m_window, HRGN(region.Get()), FALSE)) region.Release();
    else if (!cut) ::SetWindowRgn(view->m_window, nullptr, FALSE);
    return S_OK;
}

PageRights CHtmlExternalKinds::CallerRights(CControlHtmlDlg& dialog)
{
    if (const std::optional<CHtmlStarter> acting = CHtmlActingScope::Of(dialog)) return acting->rights;
    if (HoldsGrant(dialog)) return PageRights::kGranted;
    return dialog.GetAccess().level > CControlHtmlDlg::kForeignAccess ? PageRights::kOwnPage : PageRights::kNone;
}

HRESULT CHtmlExternalKinds::CallInner(CControlHtmlDlg& dialog, Event& event)
{
    const ComPtr<CVideoItem> item = SlotOf(dialog, event).GetObject();
    CVideoSource* source = item ? item->GetSource() : nullptr;
    RETURN_HR_IF_NULL(E_UNEXPECTED, source);
    // What runs in a page runs with its rights: the dialog's page needs them too.
    RETURN_HR_IF(E_ACCESSDENIED, RightsOfPage(*source) > CallerRights(dialog));
    CString reply;
    RETURN_IF_FAILED(source->InvokeContentFunction(reply, event.m_text1, event.m_text2.Get()));
    event.m_text2 = BStr(reply);
    return S_OK;
}

HRESULT CHtmlExternalKinds::SceneActivate(CControlHtmlDlg& dialog, Event& event)
{
    const auto fail = [&](HRESULT hr) {
        event.m_text2 = BStr(FormatString(L"result:%u", unsigned(hr)));
        return hr;
    };
    if (!dialog.m_owner) return fail(E_UNEXPECTED);
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid))) return fail(E_FAIL);
    CString token;
    FormatGuid(token, guid);
    // The page's text is read whole: "abc" or "2abc" names no scene (not scene 0 or 2).
    if (!CVideoPlacementXML::IsSceneIdText(event.m_text1)) return fail(E_INVALIDARG);
    ComPtr<CVideoPlaceConfig> scene;
    HRESULT hr = dialog.m_owner->m_scenes.GetSceneById(scene, event.m_text1, false);
    if (SUCCEEDED(hr) && !scene) hr = E_INVALIDARG;
    if (FAILED(hr)) return fail(hr);
    ComPtr<CVideoPlaceConfigActivatorRef> reference(new (std::nothrow) CVideoPlaceConfigActivatorRef());
    if (!reference) return fail(E_OUTOFMEMORY);
    reference->m_activator.Set(scene.Get(), 0);
    dialog.m_sceneTokens[token] = ComPtr<IUnknown>(static_cast<IUnknown*>(reference.Get()));
    event.m_text2 = BStr(FormatString(L"token:%s", token));
    return S_OK;
}

HRESULT CHtmlExternalKinds::SceneDeactivate(CControlHtmlDlg& dialog, Event& event)
{
    const auto found = dialog.m_sceneTokens.find(event.m_text1.ToString());
    const HRESULT hr = found != dialog.m_sceneTokens.end() ? S_OK : E_INVALIDARG;
    // The reference goes after the map no longer holds it: the scene may stop.
    ComPtr<IUnknown> released;
    if (SUCCEEDED(hr)) {
        released = std::move(found->second);
        dialog.m_sceneTokens.erase(found);
    }
    event.m_text2 = BStr(FormatString(L"result:%u", unsigned(hr)));
    return hr;
}

HRESULT CHtmlExternalKinds::LockVideoItemsReset(CControlHtmlDlg& dialog, Event& event)
{
    dialog.m_keepItemsLocked = event.m_number2 != 0 ? 1 : 0;
    if (event.m_number2 == 0 && dialog.m_pendingDetach) {
        dialog.DetachItems();
        if (dialog.m_owner) dialog.m_owner->OnPresentationModified();
        dialog.m_pendingDetach = 0;
    }
    return event.m_number2;
}
