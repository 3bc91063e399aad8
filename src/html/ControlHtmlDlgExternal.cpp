// The page functions of an HTML dialog: one table of every name the page may
// call on window.external, in the order the browser is told them, the
// dispatcher that checks a call against its row and runs it at once or hands it
// to the UI thread, and the executor's array of item kinds with the answer each
// asynchronous kind sends back to its calling frame.
#include "html/ControlHtmlDlgExternal.h"

#include <map>
#include <optional>
#include <string_view>

#include "core/PageCallConventions.h"
#include "html/ScriptCall.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "sources/VideoItemCefBrowserCB.h"

namespace {

using Event = CControlHtmlDlg::CHtmlUIEvent;
using Immediate = HRESULT (*)(ExternalCall& call);
// Fills a queued item's own fields after the common ones; a failure refuses the call.
using Fill = HRESULT (*)(const ExternalCall& call, Event& event);
using Run = HRESULT (*)(CControlHtmlDlg& dialog, Event& event);

// How a function is carried out.
enum class Way : uint8_t {
    kImmediate,  // on the calling thread
    kPosted,     // queued; the reply does not wait
    kSent,       // queued; the reply is built from the item's result
    kAsync,      // queued; the reply is the call id, the answer runs later in the calling frame
};

// What a queued call replies.
enum class Reply : uint8_t {
    kNone,
    kTrue,        // posted: VT_BOOL true
    kPostStatus,  // posted: VT_I4 with the post's status
    kText,        // sent: VT_BSTR text 2, a null BSTR on failure
    kTextOrNull,  // sent: VT_BSTR text 2, VT_NULL on failure
    kYesNo,       // sent: VT_BOOL, true on success
    kNumber,      // sent: VT_I4 with the result
};

enum RowFlags : uint8_t {
    kNeedsOwner = 1,  // E_UNEXPECTED without the owner main window
    kFullOnly = 2,    // only at level 255; below it the reply is VT_I4 E_ACCESSDENIED
    kNotFromAuto = 4, // an auto dialog gets VT_BOOL false and nothing runs
    kOwnPagesOnly = 8, // only above kForeignAccess; at it or below, the reply is a null text
    kModalStep = 16,   // waits for the user: holds the main window only at its start and end
};

struct ExternalFunction {
    const wchar_t* name;
    PageArgumentRule rule;
    uint8_t flags;
    Way way;
    int32_t kind;
    int32_t number1;  // the attach slot (1 for slot 2), or the form
    Reply reply;
    Immediate immediate;
    Fill fill;
};

constexpr HRESULT kBad = E_INVALIDARG;
constexpr PageArgumentRule kNone{0, -1, 0, kBad};
constexpr PageArgumentRule kOneText{1, 1, 1, kBad};
constexpr PageArgumentRule kText{1, -1, 1, kBad};
constexpr PageArgumentRule kTwoTexts{2, -1, 2, kBad};
constexpr PageArgumentRule kExactlyTwo{2, 2, 2, kBad};
constexpr PageArgumentRule kTextOrFalse{1, -1, 1, S_FALSE};
constexpr PageArgumentRule kTwoTextsOrFalse{2, -1, 2, S_FALSE};

constexpr ExternalFunction I(const wchar_t* name, PageArgumentRule rule, uint8_t flags, Immediate handler)
{
    return {name, rule, flags, Way::kImmediate, 0, 0, Reply::kNone, handler, nullptr};
}
constexpr ExternalFunction P(const wchar_t* name, PageArgumentRule rule, int32_t kind, int32_t number1,
                             Fill fill = nullptr, Reply reply = Reply::kTrue)
{
    return {name, rule, 0, Way::kPosted, kind, number1, reply, nullptr, fill};
}
constexpr ExternalFunction S(const wchar_t* name, PageArgumentRule rule, uint8_t flags, int32_t kind, int32_t number1,
                             Reply reply, Fill fill = nullptr)
{
    return {name, rule, flags, Way::kSent, kind, number1, reply, nullptr, fill};
}
constexpr ExternalFunction A(const wchar_t* name, PageArgumentRule rule, uint8_t flags, int32_t kind,
                             int32_t number1 = 0, Fill fill = nullptr)
{
    return {name, rule, flags, Way::kAsync, kind, number1, Reply::kNone, nullptr, fill};
}

using K = CHtmlExternalKinds;

const ExternalFunction kFunctions[] = {
    I(L"js_to_c", kNone, 0, &K::JsToC),
    I(L"GetGlobalProperty", kOneText, kNeedsOwner, &K::GetGlobalProperty),
    I(L"GetProtectedProperty", kOneText, kNeedsOwner, &K::GetProtectedProperty),
    S(L"GetLocalProperty", kText, 0, 1, 0, Reply::kText),
    A(L"GetLocalPropertyAsync", kText, 0, 2),
    S(L"SetLocalProperty", kTwoTexts, 0, 3, 0, Reply::kYesNo),
    A(L"SetLocalPropertyAsync", kTwoTexts, 0, 4),
    P(L"AttachVideoItem", kText, 5, 0, &K::FillAttach),
    P(L"SearchVideoItem", kText, 5, 0, &K::FillSearch),
    P(L"DlgShow", kTextOrFalse, 6, 0, &K::FillDlgShow, Reply::kPostStatus),
    S(L"GetLocalProperty2", kText, 0, 1, 1, Reply::kText),
    A(L"GetLocalPropertyAsync2", kText, 0, 2, 1),
    S(L"SetLocalProperty2", kTwoTexts, 0, 3, 1, Reply::kYesNo),
    A(L"SetLocalPropertyAsync2", kTwoTexts, 0, 4, 1),
    P(L"AttachVideoItem2", kText, 5, 1, &K::FillAttach),
    P(L"SearchVideoItem2", kText, 5, 1, &K::FillSearch),
    P(L"DlgShow2", kTextOrFalse, 6, 1, &K::FillDlgShow, Reply::kPostStatus),
    P(L"AttachView", kText, 7, 0, &K::FillView),
    P(L"DetachView", kText, 8, 0, &K::FillView),
    P(L"SetViewportRect", {5, 5, 5, kBad}, 34, 0, &K::FillViewportRect),
    P(L"SetViewportRectSub", kExactlyTwo, 35, 0, &K::FillView),
    P(L"SourcesListOrder", kExactlyTwo, 17, 0, &K::FillView),
    P(L"SourcesListOrderSave", kExactlyTwo, 17, 1, &K::FillView),
    S(L"SourcesListHighlight", kExactlyTwo, 0, 18, 0, Reply::kNumber, &K::FillView),
    S(L"SourcesListSelect", kExactlyTwo, 0, 19, 0, Reply::kNumber, &K::FillView),
    P(L"SourcesListShowProps", kTwoTexts, 20, 0, &K::FillShowProps),
    A(L"SourcesListSubscribeEvents", kTextOrFalse, kNeedsOwner, 21, 0, &K::FillView),
    A(L"SourcesListUnsubscribeEvents", kTextOrFalse, kNeedsOwner, 22, 0, &K::FillView),
    I(L"EncryptString", kOneText, 0, &K::EncryptString),
    I(L"DecryptString", kOneText, 0, &K::DecryptString),
    S(L"AppGetProperty", kText, kNeedsOwner, 9, 0, Reply::kText),
    A(L"AppGetPropertyAsync", kText, kNeedsOwner, 10),
    S(L"AppSetProperty", kTwoTexts, kNeedsOwner, 11, 0, Reply::kNumber),
    A(L"AppSetPropertyAsync", kTwoTexts, kNeedsOwner, 12),
    S(L"AppCallFunc", kText, kNeedsOwner, 13, 0, Reply::kNumber),
    A(L"AppCallFuncAsync", kText, kNeedsOwner, 14),
    I(L"GetFileContent", kOneText, 0, &K::GetFileContent),
    I(L"GetWebContent", kOneText, 0, &K::GetWebContent),
    I(L"GetViewId", kNone, 0, &K::GetViewId),
    I(L"SetDialogSize", kExactlyTwo, 0, &K::SetDialogSize),
    I(L"SetDialogMinSize", kExactlyTwo, 0, &K::SetDialogMinSize),
    I(L"SetDialogIcon", kOneText, 0, &K::SetDialogIcon),
    I(L"SetParentIcon", kOneText, 0, &K::SetParentIcon),
    I(L"SetDialogClippingRect", kNone, 0, &K::SetDialogClippingRect),
    P(L"SetPropsDialogSize", kExactlyTwo, 16, 0, &K::FillPropsSize),
    P(L"SaveScenes", kNone, 23, 0),
    P(L"MouseDownClient", kNone, 40, 0),
    P(L"SetFocus", kNone, 41, 0),
    I(L"SetCapture", kNone, kFullOnly, &K::SetCapture),
    I(L"ResetCapture", kNone, 0, &K::ResetCapture),
    I(L"OpenFileDialog", kNone, kModalStep, &K::OpenFileDialog),
    A(L"OpenFileDialogAsync", kNone, 0, 43, 1, &K::FillFileDialog),
    I(L"SaveFileDialog", kNone, kModalStep, &K::SaveFileDialog),
    A(L"SaveFileDialogAsync", kNone, 0, 43, 0, &K::FillFileDialog),
    I(L"OpenFolderDialog", kNone, kModalStep, &K::OpenFolderDialog),
    A(L"OpenFolderDialogAsync", kNone, 0, 43, 2, &K::FillFileDialog),
    A(L"TrackPopupMenu", kTextOrFalse, kNeedsOwner, 44),
    I(L"GetCursorPos", kNone, 0, &K::GetCursorPos),
    I(L"GetWindowPos", kNone, 0, &K::GetWindowPos),
    I(L"SetCursorPos", kExactlyTwo, kFullOnly, &K::SetCursorPos),
    I(L"GetScreenPixel", kNone, 0, &K::GetScreenPixel),
    P(L"NewDialog", kText, 24, 0, &K::FillNewDialog),
    {L"NewAutoDialog", kText, kNotFromAuto, Way::kPosted, 24, 1, Reply::kTrue, nullptr, &K::FillNewDialog},
    A(L"NewWindow", {2, -1, 2, E_UNEXPECTED}, kNeedsOwner, 26, 0, &K::FillNewWindow),
    I(L"SetWindowParams", kNone, 0, &K::SetWindowParams),
    I(L"SetDefaultWindowParams", kNone, 0, &K::SetDefaultWindowParams),
    P(L"CloseDialog", kNone, 27, 0, nullptr, Reply::kNone),
    P(L"Close", kNone, 28, 0),
    I(L"SetCallbackOnClose", kNone, 0, &K::SetCallbackOnClose),
    I(L"CloseWindow", {1, 1, 1, E_UNEXPECTED}, kNeedsOwner, &K::CloseWindow),
    I(L"SetDialogResult", kOneText, 0, &K::SetDialogResult),
    P(L"SetOffscreenConfig", {2, 2, 2, kBad}, 30, 0),
    I(L"GetFrame", kNone, 0, &K::GetFrame),
    I(L"GetFrame2", kNone, 0, &K::GetFrame2),
    I(L"GetAutoCrop", kOneText, 0, &K::GetAutoCrop),
    I(L"PinDialog", kNone, 0, &K::PinDialog),
    S(L"CallInner", {1, 2, 2, kBad}, 0, 36, 0, Reply::kTextOrNull),
    S(L"CallInner2", {1, 2, 2, kBad}, 0, 36, 1, Reply::kTextOrNull),
    I(L"CallHost", {1, 2, 2, kBad}, kNeedsOwner, &K::CallHost),
    I(L"CallHostFunc", kText, kNeedsOwner, &K::CallHostFunc),
    I(L"_resultHostCallback", {1, -1, 0, kBad}, 0, &K::ResultHostCallback),
    I(L"_errorHostCallback", {1, -1, 0, kBad}, 0, &K::ErrorHostCallback),
    I(L"MaximizeWindow", kNone, 0, &K::MaximizeWindow),
    I(L"MinimizeWindow", kNone, 0, &K::MinimizeWindow),
    I(L"RestoreWindow", kNone, 0, &K::RestoreWindow),
    P(L"MoveWindow", kNone, 31, 0),
    I(L"GetWindowState", kNone, 0, &K::GetWindowState),
    P(L"EnableResizingBorder", kOneText, 32, 0, &K::FillView),
    I(L"GetHWND", kNone, 0, &K::GetHWND),
    P(L"SetWindowTitle", kNone, 33, 0, &K::SetWindowTitle),
    P(L"SetWindowTitleHWND", kText, 33, 1, &K::SetWindowTitle),
    I(L"WindowSubscribeMsg", kText, 0, &K::WindowSubscribeMsg),
    I(L"WindowUnsubscribeMsg", kNone, 0, &K::WindowUnsubscribeMsg),
    I(L"GetSwfSize", kOneText, 0, &K::GetSwfSize),
    P(L"SetSwfPos", {4, 4, 4, S_FALSE}, 37, 0, &K::FillSwfPos),
    P(L"LoadSwf", {1, 1, 1, S_FALSE}, 38, 0),
    P(L"GetVideoDuration", kTextOrFalse, 42, 0),
    I(L"CallDll", kTextOrFalse, kNeedsOwner, &K::CallDll),
    I(L"CallDllEx", kTextOrFalse, kNeedsOwner, &K::CallDllEx),
    I(L"CheckDllGrant", kNone, kNeedsOwner, &K::CheckDllGrant),
    I(L"LoadDll", kTextOrFalse, kNeedsOwner, &K::LoadDll),
    I(L"GetDllVersion", kTextOrFalse, kNeedsOwner, &K::GetDllVersion),
    I(L"GetCompositionEnabled", kNone, 0, &K::GetCompositionEnabled),
    I(L"OpenUrl", kTextOrFalse, 0, &K::OpenUrl),
    I(L"CopyToClipboard", kTextOrFalse, 0, &K::CopyToClipboard),
    I(L"PostMessageToParent", kTextOrFalse, 0, &K::PostMessageToParent),
    A(L"SelScreenArea", kNone, kNeedsOwner, 45),
    A(L"GetPresProperty", kTextOrFalse, kNeedsOwner, 46),
    A(L"SetPresProperty", kTwoTextsOrFalse, kNeedsOwner, 47),
    I(L"SetBrowserProperty", {2, 2, 2, kBad}, kNeedsOwner, &K::SetBrowserProperty),
    I(L"AppGetConfig", kNone, kNeedsOwner, &K::AppGetConfig),
    I(L"AppGetPath", kNone, kNeedsOwner | kOwnPagesOnly, &K::AppGetPath),
    I(L"AppGetPathName", kNone, kNeedsOwner | kOwnPagesOnly, &K::AppGetPathName),
    I(L"AppRestartAsAdmin", kNone, kNeedsOwner | kFullOnly, &K::AppRestartAsAdmin),
    I(L"AppSubscribeEvents", kNone, kNeedsOwner, &K::AppSubscribeEvents),
    I(L"AppUnsubscribeEvents", kNone, kNeedsOwner, &K::AppUnsubscribeEvents),
    A(L"ItemSubscribeEvents", kTextOrFalse, kNeedsOwner, 48),
    A(L"ItemUnsubscribeEvents", kTextOrFalse, kNeedsOwner, 49),
    A(L"SceneActivate", kTextOrFalse, kNeedsOwner, 50),
    A(L"SceneDeactivate", kTextOrFalse, kNeedsOwner, 51),
    A(L"LockVideoItemsReset", kTextOrFalse, kNeedsOwner, 52, 0, &K::FillView),
    I(L"DeviceChangeSubscribe", kNone, 0, &K::DeviceChangeSubscribe),
    I(L"DeviceChangeUnsubscribe", kNone, 0, &K::DeviceChangeUnsubscribe),
    A(L"CheckEncoderAvailHW", kText, 0, 53),
    I(L"GetCorvixWindowType", kNone, 0, &K::GetCorvixWindowType),
    I(L"CookieSet", kNone, 0, &K::CookieSet),
    I(L"CookieDelete", kNone, 0, &K::CookieDelete),
    I(L"DownloadCancel", kTextOrFalse, 0, &K::DownloadCancel),
    I(L"DownloadSetDetails", kNone, 0, &K::DownloadSetDetails),
    I(L"DragDropWrapperEnable", kNone, 0, &K::DragDropWrapperEnable),
    I(L"DragDropWrapperIsEnabled", kNone, 0, &K::DragDropWrapperIsEnabled),
};
static_assert(std::size(kFunctions) == 131);

// Whole, case-sensitive names. The prefix groups ("Cookie", "Download",
// "DragDropWrapper") come to the same: only their listed names are known.
const ExternalFunction* FindExternalFunction(const CString& name)
{
    static const std::map<std::wstring_view, const ExternalFunction*> index = [] {
        std::map<std::wstring_view, const ExternalFunction*> made;
        for (const ExternalFunction& row : kFunctions) made.emplace(row.name, &row);
        return made;
    }();
    const auto found = index.find(std::wstring_view(name.GetString(), size_t(name.GetLength())));
    return found != index.end() ? found->second : nullptr;
}

// ---- The executor's kinds ----

// What an asynchronous kind answers in its calling frame.
enum class Answer : uint8_t {
    kNone,
    kUrlText,  // text 2 URL-escaped on success, else the null form
    kText,     // text 2 string-escaped, always
    kSigned,   // the result as a signed number
    kFlag,     // 1 on success, else 0
};

struct KindRow {
    Run run;
    Answer answer;
};

// Index = kind (kinds count from 1).
const KindRow kKinds[54] = {
    {},
    {&K::GetLocalProperty, Answer::kNone},          // 1
    {&K::GetLocalProperty, Answer::kUrlText},       // 2
    {&K::SetLocalProperty, Answer::kNone},          // 3
    {&K::SetLocalProperty, Answer::kSigned},        // 4
    {&K::AttachItem, Answer::kNone},                // 5
    {&K::DlgShow, Answer::kNone},                   // 6
    {&K::AttachView, Answer::kNone},                // 7
    {&K::AttachView, Answer::kNone},                // 8
    {&K::AppGetProperty, Answer::kNone},            // 9
    {&K::AppGetProperty, Answer::kUrlText},         // 10
    {&K::AppSetProperty, Answer::kNone},            // 11
    {&K::AppSetProperty, Answer::kSigned},          // 12
    {&K::AppCallFunc, Answer::kNone},               // 13
    {&K::AppCallFunc, Answer::kSigned},             // 14
    {&K::SetNamedClipRect, Answer::kSigned},        // 15
    {&K::SetPropsDialogSize, Answer::kNone},        // 16
    {&K::SourcesListOrder, Answer::kNone},          // 17
    {&K::SourcesListPick, Answer::kNone},           // 18
    {&K::SourcesListPick, Answer::kNone},           // 19
    {&K::SourcesListShowProps, Answer::kNone},      // 20
    {&K::SourcesListSubscription, Answer::kFlag},   // 21
    {&K::SourcesListSubscription, Answer::kFlag},   // 22
    {&K::SaveScenes, Answer::kNone},                // 23
    {&K::NewDialog, Answer::kNone},                 // 24
    {&K::OpenNamedWindow, Answer::kNone},           // 25
    {&K::NewWindow, Answer::kNone},                 // 26
    {&K::CloseChildDialog, Answer::kNone},          // 27
    {&K::CloseSelf, Answer::kNone},                 // 28
    {&K::EraseNamedWindow, Answer::kNone},          // 29
    {&K::SetOffscreenConfig, Answer::kNone},        // 30
    {&K::DragWindow, Answer::kNone},                // 31
    {&K::EnableResizingBorder, Answer::kNone},      // 32
    {&K::SetWindowTitleOf, Answer::kNone},          // 33
    {&K::SetViewportRect, Answer::kNone},           // 34
    {&K::SetViewportRectSub, Answer::kNone},        // 35
    {&K::CallInner, Answer::kNone},                 // 36
    {&K::SetSwfPos, Answer::kNone},                 // 37
    {&K::LoadSwf, Answer::kNone},                   // 38
    {&K::MovieFiles, Answer::kNone},                // 39
    {&K::DragWindow, Answer::kNone},                // 40
    {&K::SetFocusToBrowser, Answer::kNone},         // 41
    {&K::GetVideoDuration, Answer::kNone},          // 42
    {&K::FileDialogAsync, Answer::kNone},           // 43
    {&K::TrackPopupMenu, Answer::kNone},            // 44
    {&K::SelScreenArea, Answer::kText},             // 45
    {&K::GetPresProperty, Answer::kUrlText},        // 46
    {&K::SetPresProperty, Answer::kFlag},           // 47
    {&K::ItemSubscription, Answer::kFlag},          // 48
    {&K::ItemSubscription, Answer::kFlag},          // 49
    {&K::SceneActivate, Answer::kText},             // 50
    {&K::SceneDeactivate, Answer::kText},           // 51
    {&K::LockVideoItemsReset, Answer::kSigned},     // 52
    {&K::CheckEncoderAvailHW, Answer::kNone},       // 53
};

CString AnswerStatement(Answer answer, const Event& event, HRESULT hr)
{
    const int32_t id = event.m_asyncId;
    CString statement;
    switch (answer) {
    case Answer::kUrlText: {
        CString escaped;
        if (SUCCEEDED(hr) && SUCCEEDED(PercentEscapeReply(escaped, event.m_text2)))
            return FormatString(L"OnAsyncCallback(%d, \"%s\");", id, escaped);
        return AsyncAnswer::Null(id);
    }
    case Answer::kText:
        if (FAILED(AsyncAnswer::Text(statement, id, event.m_text2))) return AsyncAnswer::Null(id);
        return statement;
    case Answer::kSigned: return AsyncAnswer::Signed(id, hr);
    case Answer::kFlag: return AsyncAnswer::YesNo(id, SUCCEEDED(hr));
    case Answer::kNone: break;
    }
    return statement;
}

} // namespace

// ---- The dispatcher ----

HRESULT CControlHtmlDlg::GetExternalNames(CString& names)
{
    names.Empty();
    for (const ExternalFunction& row : kFunctions) {
        if (!names.IsEmpty()) names += L',';
        names += row.name;
    }
    return S_OK;
}

namespace {

// The sent call's reply from its item.
void ReplyFromItem(Reply reply, Event& event, VARIANT* result)
{
    const bool ok = SUCCEEDED(event.m_result);
    switch (reply) {
    case Reply::kText:
    case Reply::kTextOrNull:
        if (ok) {
            result->vt = VT_BSTR;
            result->bstrVal = event.m_text2.Detach();
        } else if (reply == Reply::kText) {
            ReplyNullText(result);
        } else {
            result->vt = VT_NULL;
        }
        break;
    case Reply::kYesNo: ReplyBool(result, ok); break;
    case Reply::kNumber: ReplyLong(result, event.m_result); break;
    default: break;
    }
}

HRESULT Queue(const ExternalFunction& row, ExternalCall& call)
{
    CControlHtmlDlg& dialog = call.dialog;
    ComPtr<Event> event;
    RETURN_IF_FAILED(Event::Create(event));
    RETURN_IF_FAILED(event->SetCaller(call.frame));
    // Who asks is judged now, and the work carries it to the UI thread.
    event->m_starter = dialog.Starter();
    event->m_kind = row.kind;
    event->m_number1 = row.number1;
    event->m_text1 = BStr(call.Text(0));
    event->m_text2 = BStr(call.Text(1));
    if (row.fill) RETURN_IF_FAILED(row.fill(call, *event));
    switch (row.way) {
    case Way::kPosted: {
        const HRESULT hr = dialog.PostUIEvent(event.Get());
        RETURN_IF_FAILED(hr);
        if (row.reply == Reply::kPostStatus) ReplyLong(call.result, hr);
        else if (row.reply == Reply::kTrue) ReplyBool(call.result, true);
        return S_OK;
    }
    case Way::kAsync:
        event->m_asyncId = NextAsyncCallId();
        RETURN_IF_FAILED(dialog.PostUIEvent(event.Get()));
        ReplyLong(call.result, event->m_asyncId);
        return S_OK;
    case Way::kSent:
        RETURN_IF_FAILED(dialog.SendUIEvent(event.Get()));
        ReplyFromItem(row.reply, *event, call.result);
        return S_OK;
    default: return E_NOTIMPL;
    }
}

// Page functions that do what a command of the control surface does: the
// function black list entry that stops the command stops the function too.
bool BlackListedAsCommand(const CControlHtmlDlg& dialog, const CString& name)
{
    static const std::map<std::wstring_view, std::wstring_view> kCommandOfFunction = {
        {L"NewDialog", L"newdialog"}, {L"NewAutoDialog", L"newautodialog"}, {L"SaveScenes", L"savepresets"}};
    const auto command = kCommandOfFunction.find(name.View());
    return command != kCommandOfFunction.end() && dialog.m_owner &&
           dialog.m_owner->BlackListRefusesCommand(command->second);
}

} // namespace

HRESULT CControlHtmlDlg::OnExternalCall(const CString& name, VARIANT* arguments, LONG count, BSTR frameName,
                                        ULONGLONG /*frameId*/, VARIANT* result)
{
    const ExternalFunction* row = FindExternalFunction(name);
    if (!row) return S_FALSE;
    // A call of the browser's thread holds the main window while it reaches it;
    // once the window ended, the dialog has no owner. A queued call reaches it on
    // the dialog's thread, a modal step at its start and end (CModalStepGuard).
    std::optional<CallbackOwner<CCorvixMavrenDlg>::Hold> studio(std::in_place, m_owner.GetLifetime());
    if (!arguments) count = 0;
    if (const HRESULT checked = CheckPageArguments(row->rule, arguments, count); checked != S_OK) return checked;
    if ((row->flags & kNeedsOwner) && !m_owner) return E_UNEXPECTED;
    if (BlackListedAsCommand(*this, name)) return E_ACCESSDENIED;
    RETURN_HR_IF_NULL(E_POINTER, result);
    if ((row->flags & kNotFromAuto) && m_auto) {
        ReplyBool(result, false);
        return S_OK;
    }
    ExternalCall call{*this, arguments, count, frameName, result};
    if ((row->flags & kFullOnly) && GetAccess().level != kFullAccess) {
        ReplyLong(result, E_ACCESSDENIED);
        return S_OK;
    }
    // The program's paths name the user's account: a page of another origin,
    // or one that acts for it, reads them as a text it was refused.
    if ((row->flags & kOwnPagesOnly) && GetAccess().level <= kForeignAccess) {
        ReplyNullText(result);
        return S_OK;
    }
    if (row->way != Way::kImmediate || (row->flags & kModalStep)) studio.reset();
    if (row->way == Way::kImmediate) return row->immediate(call);
    return Queue(*row, call);
}

// ---- The executor ----

HRESULT CControlHtmlDlg::ExecuteUIEvent(CHtmlUIEvent* event)
{
    RETURN_HR_IF_NULL(E_POINTER, event);
    if (event->m_kind < 1 || event->m_kind >= int32_t(std::size(kKinds))) return E_INVALIDARG;
    const KindRow& row = kKinds[event->m_kind];
    if (!row.run) return E_NOTIMPL;
    HRESULT hr = S_OK;
    {
        const CHtmlActingScope acting(*this, event->m_starter);
        hr = row.run(*this, *event);
    }
    if (event->m_asyncId && row.answer != Answer::kNone)
        AnswerStarter(*event, AnswerStatement(row.answer, *event, hr));
    return hr;
}

HRESULT CHtmlExternalKinds::OpenNamedWindow(CControlHtmlDlg& dialog, Event& event)
{
    return dialog.OpenNamedWindow(&event);
}

// ---- Modal steps ----

CModalStepGuard::CModalStepGuard(CControlHtmlDlg& dialog)
    : m_page(dialog.Lifetime()), m_studio(dialog.m_owner.GetLifetime())
{
    InterlockedIncrement(reinterpret_cast<volatile LONG*>(&dialog.m_fileDialogCount));
    const CallbackOwner<CCorvixMavrenDlg>::Hold studio(m_studio);
    if (studio) {
        studio.Get()->EnableHtmlModeless(FALSE);
        m_modelessOff = true;
    }
}

CModalStepGuard::~CModalStepGuard()
{
    // The page or the studio may have ended while the user chose: each is
    // reached only while it lives.
    if (m_modelessOff)
        if (const CallbackOwner<CCorvixMavrenDlg>::Hold studio(m_studio); studio) studio.Get()->EnableHtmlModeless(TRUE);
    if (const CallbackOwner<CCefDialog>::Hold page(m_page); page) {
        CControlHtmlDlg& dialog = static_cast<CControlHtmlDlg&>(*page.Get());
        InterlockedDecrement(reinterpret_cast<volatile LONG*>(&dialog.m_fileDialogCount));
        dialog.RecaptureCursor();
        dialog.CloseIfInactive();
    }
}
