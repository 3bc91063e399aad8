// Page functions that open and close dialogs and windows: child dialogs run
// modally or as auto dialogs with their result handed back to the calling
// frame, the close sequence of the dialog and of its child, named windows and
// overlay layers closed by name, the frames that hear of close requests, and
// the window options of the page's later popups.
#include <cstdio>
#include <list>
#include <memory>

#include "core/StringHelpers.h"
#include "app/DuplicationCtx.h"
#include "html/ControlHtmlDlgExternal.h"
#include "html/ScriptCall.h"
#include "html/CorvixMavrenOverlayLayer.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"

namespace {

using Event = CControlHtmlDlg::CHtmlUIEvent;

constexpr UINT kAutoDialogLoadWaitMs = 1000;

// The overlay kind of a "layer_"/"layerm_" name (0 or 1) and its layer name; -1 for other names.
int LayerKind(const CString& name, CString& layer)
{
    const bool second = StringStartsWith(name, L"layerm_");
    if (!second && !StringStartsWith(name, L"layer_")) return -1;
    layer = name.Mid(name.Find(L'_') + 1);
    return second ? 1 : 0;
}

// Options from argument 'index' (a non-null text), the record's text from the next.
bool WindowParamsFrom(const ExternalCall& call, LONG index, CHtmlWindowParams& params)
{
    if (!call.IsText(index)) return false;
    CControlHtmlDlg::ParseWindowParams(params, call.Text(index));
    if (call.IsText(index + 1)) params.text = call.Text(index + 1);
    return true;
}

// Leaves a local message loop once the window no longer shows; a WM_QUIT that
// arrives meanwhile ends the loop and is posted again for the loop outside.
void RunUntilHidden(CControlHtmlDlg& window)
{
    MSG message;
    while (window.IsWindowVisible()) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) break;
        if (!got) {
            ::PostQuitMessage(int(message.wParam));
            break;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// The description without the page's own "hwnd" options: only the handle the
// program appends names a window to draw into.
CString WithoutWindowOption(const CString& description)
{
    CString head, tail;
    SplitAtChar(head, tail, description, L'&');
    if (description.Find(L'&') < 0) return description;
    std::list<CString> options;
    SplitToList(options, tail, L'&');
    for (const CString& option : options) {
        CString key, value;
        SplitAtChar(key, value, option, L':');
        if (key != L"hwnd") head += L"&" + option;
    }
    return head;
}

} // namespace

// ---- Named windows with a render duplicate ----

HRESULT CHtmlExternalKinds::FillNewWindow(const ExternalCall& call, Event& event)
{
    event.m_text2 = BStr(call.Text(0));
    event.m_text3 = BStr(call.Text(1));
    event.m_text1 = BStr(call.Text(2));
    return S_OK;
}

HRESULT CHtmlExternalKinds::NewWindow(CControlHtmlDlg& dialog, Event& event)
{
    const int32_t id = event.m_asyncId;
    const auto answer = [&](const CString& statement) { dialog.AnswerStarter(event, statement); };
    const CString name = event.m_text2.ToString();
    if (name == L"overlay" || name == L"overlaym") {
        answer(AsyncAnswer::NotSupported(id));
        return E_INVALIDARG;
    }
    const CString description = WithoutWindowOption(event.m_text3.ToString());
    CString layer;
    if (LayerKind(name, layer) >= 0) {
        ComPtr<CDuplicationCtx> duplicate;
        const bool opened = SUCCEEDED(CreateRenderDuplicate(dialog.m_owner, duplicate, description)) &&
                            SUCCEEDED(CCorvixMavrenOverlayLayer::OpenDuplicate(
                                dialog.m_owner, name, static_cast<IUnknown*>(duplicate.Get())));
        answer(AsyncAnswer::YesNo(id, opened));
        return S_OK;
    }
    if (name.IsEmpty()) {
        answer(AsyncAnswer::YesNo(id, false));
        return S_OK;
    }
    dialog.EraseChildWindow(name);
    auto window = std::make_unique<CControlHtmlDlg>(&dialog, dialog.m_owner);
    CHtmlWindowParams params;
    CControlHtmlDlg::ParseWindowParams(params, event.m_text1.Get());
    dialog.CopyAccessTo(*window);
    window->m_openedBy = event.m_starter;
    window->m_auto = 0;
    window->m_windowFlags |= params.flags | 0x40;
    if (!StringStartsWith(name, L"texture_") && !window->Create(CControlHtmlDlg::kTemplateId, &dialog)) {
        answer(AsyncAnswer::YesNo(id, false));
        return S_OK;
    }
    const HWND handle = window->m_hWnd;
    const int64_t handleValue = int64_t(reinterpret_cast<INT_PTR>(handle));
    ComPtr<CDuplicationCtx> duplicate;
    const CString full =
        handle ? FormatString(L"%s&hwnd:%I64d", description, handleValue) : description;
    if (FAILED(CreateRenderDuplicate(dialog.m_owner, duplicate, full))) {
        answer(AsyncAnswer::YesNo(id, false));
        return S_OK;
    }
    window->m_renderDuplicate = ComPtr<IUnknown>(static_cast<IUnknown*>(duplicate.Get()));
    if (handle) {
        ::SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ::ShowWindow(handle, params.showcmd);
    }
    {
        ScopedLock lock(dialog.m_windowParamsLock);
        dialog.m_childWindows[name] = window.release();
    }
    answer(handle ? AsyncAnswer::Int64Text(id, handleValue) : AsyncAnswer::YesNo(id, true));
    return S_OK;
}

// ---- Child dialogs ----

HRESULT CHtmlExternalKinds::FillNewDialog(const ExternalCall& call, Event& event)
{
    const bool automatic = event.m_number1 == 1;
    if (call.IsText(2)) {
        int cx = 0, cy = 0;
        if (swscanf(call.Text(2), L"%d,%d", &cx, &cy) == 2) event.m_rect = RECT{0, 0, cx, cy};
    }
    if (automatic) {
        event.m_text4 = BStr(call.Text(3));
    } else {
        event.m_number2 = call.Decimal(3, 0);
        event.m_text3 = BStr(call.Text(4));
        event.m_text4 = BStr(call.Text(5));
    }
    return S_OK;
}

HRESULT CHtmlExternalKinds::NewDialog(CControlHtmlDlg& dialog, Event& event)
{
    // The child it replaces may still be in a modal step further down the stack.
    CControlHtmlDlg::DiscardWindow(dialog.m_childDialog.release());
    auto child = std::make_unique<CControlHtmlDlg>(nullptr, dialog.m_owner);
    CControlHtmlDlg& opened = *child;
    opened.SetParentWindow(dialog.ViewTarget());
    opened.m_viewIndex = dialog.m_viewIndex;
    opened.m_opener = &dialog;
    // The opener hears the child's loads, titles and navigations in the frame
    // that opened it for as long as the child lives: a hidden auto dialog's page
    // goes on.
    opened.m_creator = &dialog;
    opened.m_creatingEvent = ComPtr<Event>(&event);
    opened.m_slots[0].Attach(dialog.m_slots[0].GetObject().Get());
    dialog.CopyAccessTo(opened);
    opened.m_initialSize = SIZE{event.m_rect.right, event.m_rect.bottom};
    opened.m_title = event.m_text3.ToString();
    opened.m_windowFlags = uint32_t(event.m_number2);
    opened.SetConfiguration(event.m_text4.Get());
    dialog.m_childDialog = std::move(child);
    if (event.m_number1 == 1) {
        opened.m_auto = 1;
        opened.m_pinned = 1;
        if (opened.Create(CControlHtmlDlg::kTemplateId, &dialog)) {
            // The wait for the page and the loop run other work and page calls.
            const CHtmlActingScope::Suspension asShown;
            opened.SetPage(event.m_text1.ToString(), event.m_text2.Get());
            opened.Navigate(kAutoDialogLoadWaitMs);
            opened.ShowWindow(SW_SHOW);
            RunUntilHidden(opened);
        }
    } else {
        opened.SetPage(event.m_text1.ToString(), event.m_text2.Get());
        CModalStepGuard step(dialog);
        opened.DoModal();
    }
    opened.DetachItems();
    dialog.RecaptureCursor();
    dialog.CloseIfInactive();
    CString result, escaped;
    {
        ScopedLock lock(opened.m_resultLock);
        result = opened.m_dialogResult;
    }
    RETURN_IF_FAILED(EscapeScriptString(escaped, result, ScriptQuoting::kDoubleEscaped));
    dialog.AnswerStarter(event, FormatString(L"OnDialogResult(\"%s\");", escaped));
    return S_OK;
}

HRESULT CHtmlExternalKinds::SetDialogResult(ExternalCall& call)
{
    {
        ScopedLock lock(call.dialog.m_resultLock);
        call.dialog.m_dialogResult = call.Text(0);
    }
    ReplyBool(call.result, true);
    return S_OK;
}

// ---- Closing ----

HRESULT CHtmlExternalKinds::CloseChildDialog(CControlHtmlDlg& dialog, Event&)
{
    if (dialog.m_childDialog) dialog.m_childDialog->FireClose();
    return S_OK;
}

HRESULT CHtmlExternalKinds::CloseSelf(CControlHtmlDlg& dialog, Event&)
{
    dialog.FireClose();
    return S_OK;
}

HRESULT CHtmlExternalKinds::EraseNamedWindow(CControlHtmlDlg& dialog, Event& event)
{
    dialog.EraseChildWindow(event.m_text2.ToString());
    return S_OK;
}

HRESULT CHtmlExternalKinds::CloseWindow(ExternalCall& call)
{
    CCorvixMavrenDlg& owner = *call.dialog.m_owner;
    const CString name = call.Text(0);
    bool closed = false;
    CString layer;
    ComPtr<CCorvixMavrenOverlayLayer> removed;
    if (name == L"overlay" || name == L"overlaym") {
        {
            ScopedLock lock(owner.m_overlayLock);
            removed.Swap(owner.m_overlayLayers[name == L"overlaym" ? 1 : 0]);
        }
        closed = true;
    } else if (const int kind = LayerKind(name, layer); kind >= 0) {
        if (!layer.IsEmpty()) {
            ScopedLock lock(owner.m_overlayLock);
            const ComPtr<CCorvixMavrenOverlayLayer>& overlay = owner.m_overlayLayers[kind];
            if (overlay && overlay->m_overlay) {
                const auto found = overlay->m_namedLayers.find(layer);
                if (found != overlay->m_namedLayers.end()) {
                    removed = found->second;
                    overlay->m_namedLayers.erase(found);
                }
                closed = true;
            }
        }
    } else if (!name.IsEmpty()) {
        ComPtr<Event> event;
        RETURN_IF_FAILED(Event::Create(event));
        event->m_kind = kEraseNamedWindow;
        event->m_text2 = BStr(name);
        closed = SUCCEEDED(call.dialog.PostUIEvent(event.Get()));
    }
    // The call may come on the browser's thread: the layer, its page and its
    // component go on the studio's, where they are used.
    if (removed)
        owner.RunOnOwnerThread([removed]() mutable {
            removed.Reset();
            return S_OK;
        });
    ReplyBool(call.result, closed);
    return S_OK;
}

HRESULT CHtmlExternalKinds::SetCallbackOnClose(ExternalCall& call)
{
    if (!call.IsText(0)) {
        ReplyLong(call.result, DISP_E_BADVARTYPE);
        return S_OK;
    }
    const CString frame = call.frame;
    {
        ScopedLock lock(call.dialog.m_closeCallbackLock);
        call.dialog.m_closeCallbacks.erase(frame);
        if (call.Decimal(0, 0) != 0) call.dialog.m_closeCallbacks.insert(frame);
    }
    ReplyLong(call.result, 0);
    return S_OK;
}

// ---- Options of the page's popups ----

HRESULT CHtmlExternalKinds::SetDefaultWindowParams(ExternalCall& call)
{
    CHtmlWindowParams params;
    if (WindowParamsFrom(call, 0, params)) call.dialog.SetDefaultWindowParams(params);
    else call.dialog.ClearDefaultWindowParams();
    ReplyLong(call.result, 0);
    return S_OK;
}

HRESULT CHtmlExternalKinds::SetWindowParams(ExternalCall& call)
{
    if (!call.IsText(0)) {
        ReplyLong(call.result, DISP_E_BADVARTYPE);
        return S_OK;
    }
    CHtmlWindowParams params;
    if (WindowParamsFrom(call, 1, params)) call.dialog.SetNamedWindowParams(call.Text(0), params);
    else call.dialog.RemoveNamedWindowParams(call.Text(0));
    ReplyLong(call.result, 0);
    return S_OK;
}
