// What the files of the HTML dialog's page functions share: one call as the
// browser delivered it, the reply writers, and the work of each item kind on the
// UI thread. The table of names and the executor's array of kinds live in
// ControlHtmlDlgExternal.cpp; the functions are grouped by topic over the files
// ControlHtmlDlgExternal*.cpp.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <vector>

#include "core/PageCallConventions.h"
#include "html/ControlHtmlDlg.h"
#include "platform/ComPtr.h"
#include "platform/String.h"

class CGlobalScriptContext;
enum class PageRights;
class CPageCallerScope;

// One page call.
struct ExternalCall {
    CControlHtmlDlg& dialog;
    VARIANT* arguments;  // null when count is 0
    LONG count;
    BSTR frame;  // answers run in the calling frame, found by its name
    VARIANT* result;

    bool IsText(LONG index) const
    {
        return index < count && arguments[index].vt == VT_BSTR && arguments[index].bstrVal;
    }
    BSTR Text(LONG index) const { return IsText(index) ? arguments[index].bstrVal : nullptr; }
    // The decimal value of a non-null text argument, else 'otherwise'.
    int32_t Decimal(LONG index, int32_t otherwise) const
    {
        return IsText(index) ? int32_t(wcstol(Text(index), nullptr, 10)) : otherwise;
    }
};

// The functions the table names and the work of the kinds. A friend of the
// dialog; every member is a step of one page function.
struct CHtmlExternalKinds {
    using Event = CControlHtmlDlg::CHtmlUIEvent;

    // ---- Properties and the control surface ----
    static HRESULT GetGlobalProperty(ExternalCall& call);
    static HRESULT GetProtectedProperty(ExternalCall& call);
    static HRESULT SetBrowserProperty(ExternalCall& call);
    static HRESULT AppGetConfig(ExternalCall& call);
    static HRESULT AppGetPath(ExternalCall& call);
    static HRESULT AppGetPathName(ExternalCall& call);
    static HRESULT AppRestartAsAdmin(ExternalCall& call);
    static HRESULT AppSubscribeEvents(ExternalCall& call);
    static HRESULT AppUnsubscribeEvents(ExternalCall& call);
    static HRESULT GetLocalProperty(CControlHtmlDlg& dialog, Event& event);   // kinds 1, 2
    static HRESULT SetLocalProperty(CControlHtmlDlg& dialog, Event& event);   // kinds 3, 4
    static HRESULT AppGetProperty(CControlHtmlDlg& dialog, Event& event);     // kinds 9, 10
    static HRESULT AppSetProperty(CControlHtmlDlg& dialog, Event& event);     // kinds 11, 12
    static HRESULT AppCallFunc(CControlHtmlDlg& dialog, Event& event);        // kinds 13, 14
    static HRESULT GetPresProperty(CControlHtmlDlg& dialog, Event& event);    // kind 46
    static HRESULT SetPresProperty(CControlHtmlDlg& dialog, Event& event);    // kind 47
    static HRESULT ItemSubscription(CControlHtmlDlg& dialog, Event& event);   // kinds 48, 49

    // ---- Items, scenes and views ----
    static HRESULT GetFrame(ExternalCall& call);
    static HRESULT GetFrame2(ExternalCall& call);
    static HRESULT GetAutoCrop(ExternalCall& call);
    static HRESULT GetViewId(ExternalCall& call);
    static HRESULT FillAttach(const ExternalCall& call, Event& event);
    static HRESULT FillSearch(const ExternalCall& call, Event& event);
    static HRESULT FillDlgShow(const ExternalCall& call, Event& event);
    static HRESULT FillView(const ExternalCall& call, Event& event);
    static HRESULT FillViewportRect(const ExternalCall& call, Event& event);
    static HRESULT FillPropsSize(const ExternalCall& call, Event& event);
    static HRESULT FillShowProps(const ExternalCall& call, Event& event);
    static HRESULT AttachItem(CControlHtmlDlg& dialog, Event& event);          // kind 5
    static HRESULT DlgShow(CControlHtmlDlg& dialog, Event& event);             // kind 6
    static HRESULT AttachView(CControlHtmlDlg& dialog, Event& event);          // kinds 7, 8
    static HRESULT SetPropsDialogSize(CControlHtmlDlg& dialog, Event& event);  // kind 16
    static HRESULT SourcesListOrder(CControlHtmlDlg& dialog, Event& event);    // kind 17
    static HRESULT SourcesListPick(CControlHtmlDlg& dialog, Event& event);     // kinds 18, 19
    static HRESULT SourcesListShowProps(CControlHtmlDlg& dialog, Event& event);  // kind 20
    static HRESULT SourcesListSubscription(CControlHtmlDlg& dialog, Event& event);  // kinds 21, 22
    static HRESULT SaveScenes(CControlHtmlDlg& dialog, Event& event);          // kind 23
    static HRESULT SetViewportRect(CControlHtmlDlg& dialog, Event& event);     // kind 34
    static HRESULT SetViewportRectSub(CControlHtmlDlg& dialog, Event& event);  // kind 35
    static HRESULT CallInner(CControlHtmlDlg& dialog, Event& event);           // kind 36
    static HRESULT SceneActivate(CControlHtmlDlg& dialog, Event& event);       // kind 50
    static HRESULT SceneDeactivate(CControlHtmlDlg& dialog, Event& event);     // kind 51
    static HRESULT LockVideoItemsReset(CControlHtmlDlg& dialog, Event& event);  // kind 52

    // ---- Files, the screen and the system ----
    static HRESULT GetFileContent(ExternalCall& call);
    static HRESULT GetSwfSize(ExternalCall& call);
    static HRESULT CopyToClipboard(ExternalCall& call);
    static HRESULT GetCursorPos(ExternalCall& call);
    static HRESULT SetCursorPos(ExternalCall& call);
    static HRESULT GetScreenPixel(ExternalCall& call);
    static HRESULT DeviceChangeSubscribe(ExternalCall& call);
    static HRESULT DeviceChangeUnsubscribe(ExternalCall& call);
    static HRESULT GetCompositionEnabled(ExternalCall& call);
    static HRESULT CheckEncoderAvailHW(CControlHtmlDlg& dialog, Event& event);  // kind 53
    // File dialogs: type 0 save, 1 open, 2 folder (the row's number 1).
    static HRESULT FillFileDialog(const ExternalCall& call, Event& event);
    static HRESULT FileDialogNow(ExternalCall& call, int32_t type);
    static HRESULT SaveFileDialog(ExternalCall& call);
    static HRESULT OpenFileDialog(ExternalCall& call);
    static HRESULT OpenFolderDialog(ExternalCall& call);
    static HRESULT FileDialogAsync(CControlHtmlDlg& dialog, Event& event);  // kind 43
    static HRESULT GetVideoDuration(CControlHtmlDlg& dialog, Event& event);  // kind 42
    static HRESULT FillSwfPos(const ExternalCall& call, Event& event);
    static HRESULT SetSwfPos(CControlHtmlDlg& dialog, Event& event);    // kind 37
    static HRESULT LoadSwf(CControlHtmlDlg& dialog, Event& event);      // kind 38
    static HRESULT MovieFiles(CControlHtmlDlg& dialog, Event& event);   // kind 39

    // ---- The window: geometry, appearance and input ----
    static HRESULT SetDialogSize(ExternalCall& call);
    static HRESULT SetDialogMinSize(ExternalCall& call);
    static HRESULT SetDialogIcon(ExternalCall& call);
    static HRESULT SetParentIcon(ExternalCall& call);
    static HRESULT SetDialogClippingRect(ExternalCall& call);
    static HRESULT PinDialog(ExternalCall& call);
    static HRESULT MaximizeWindow(ExternalCall& call);
    static HRESULT MinimizeWindow(ExternalCall& call);
    static HRESULT RestoreWindow(ExternalCall& call);
    static HRESULT GetWindowState(ExternalCall& call);
    static HRESULT GetHWND(ExternalCall& call);
    static HRESULT GetWindowPos(ExternalCall& call);
    static HRESULT WindowSubscribeMsg(ExternalCall& call);
    static HRESULT WindowUnsubscribeMsg(ExternalCall& call);
    static HRESULT SetCapture(ExternalCall& call);
    static HRESULT ResetCapture(ExternalCall& call);
    static HRESULT GetCorvixWindowType(ExternalCall& call);
    static HRESULT PostMessageToParent(ExternalCall& call);
    static HRESULT JsToC(ExternalCall& call);
    static HRESULT DragDropWrapperEnable(ExternalCall& call);
    static HRESULT DragDropWrapperIsEnabled(ExternalCall& call);
    static HRESULT SetWindowTitle(const ExternalCall& call, Event& event);
    static HRESULT SetNamedClipRect(CControlHtmlDlg& dialog, Event& event);      // kind 15
    static HRESULT SetOffscreenConfig(CControlHtmlDlg& dialog, Event& event);    // kind 30
    static HRESULT DragWindow(CControlHtmlDlg& dialog, Event& event);            // kinds 31, 40
    static HRESULT EnableResizingBorder(CControlHtmlDlg& dialog, Event& event);  // kind 32
    static HRESULT SetWindowTitleOf(CControlHtmlDlg& dialog, Event& event);      // kind 33
    static HRESULT SetFocusToBrowser(CControlHtmlDlg& dialog, Event& event);     // kind 41
    static HRESULT TrackPopupMenu(CControlHtmlDlg& dialog, Event& event);        // kind 44
    static HRESULT SelScreenArea(CControlHtmlDlg& dialog, Event& event);         // kind 45

    // ---- Script plug-ins and host calls ----
    // The grant of the page's identity: its plug-in list in 'named' when granted
    // (S_OK); E_FAIL without identity or list; ungranted, the grant request event
    // and E_ACCESSDENIED; a failed check as it failed.
    static HRESULT PassGrantGate(CControlHtmlDlg& dialog, ComPtr<CGlobalScriptContext>& named);
    // Pages with an identity pass the grant gate; pages without one pass as they are.
    static HRESULT PassGrantGateOfIdentity(CControlHtmlDlg& dialog);
    // Whether the page acts with full access or its identity's list is granted;
    // asks nobody for a grant.
    static bool HoldsGrant(CControlHtmlDlg& dialog);
    // The page's rights as a caller into an item's page: granted as above, the
    // program's own above a foreign origin's level, else none.
    static PageRights CallerRights(CControlHtmlDlg& dialog);
    // The dialog's page as the caller of what runs on this thread: who it is
    // now, at its level, with its rights, so that what it reaches or opens acts
    // as it does.
    static CPageCallerScope AsCaller(CControlHtmlDlg& dialog);
    static HRESULT CallDll(ExternalCall& call);
    static HRESULT CallDllEx(ExternalCall& call);
    static HRESULT CheckDllGrant(ExternalCall& call);
    static HRESULT LoadDll(ExternalCall& call);
    static HRESULT GetDllVersion(ExternalCall& call);
    static HRESULT CallHost(ExternalCall& call);
    static HRESULT CallHostFunc(ExternalCall& call);
    static HRESULT ResultHostCallback(ExternalCall& call);
    static HRESULT ErrorHostCallback(ExternalCall& call);

    // ---- Web content, downloads, cookies, texts and links ----
    static HRESULT GetWebContent(ExternalCall& call);
    static HRESULT DownloadCancel(ExternalCall& call);
    static HRESULT DownloadSetDetails(ExternalCall& call);
    static HRESULT CookieSet(ExternalCall& call);
    static HRESULT CookieDelete(ExternalCall& call);
    static HRESULT EncryptString(ExternalCall& call);
    static HRESULT DecryptString(ExternalCall& call);
    static HRESULT OpenUrl(ExternalCall& call);

    // ---- Dialogs and windows the page opens and closes ----
    static constexpr int32_t kEraseNamedWindow = 29;
    static HRESULT FillNewDialog(const ExternalCall& call, Event& event);
    static HRESULT SetDialogResult(ExternalCall& call);
    static HRESULT CloseWindow(ExternalCall& call);
    static HRESULT SetCallbackOnClose(ExternalCall& call);
    static HRESULT SetDefaultWindowParams(ExternalCall& call);
    static HRESULT SetWindowParams(ExternalCall& call);
    static HRESULT NewDialog(CControlHtmlDlg& dialog, Event& event);           // kind 24
    static HRESULT OpenNamedWindow(CControlHtmlDlg& dialog, Event& event);     // kind 25
    static HRESULT FillNewWindow(const ExternalCall& call, Event& event);
    static HRESULT NewWindow(CControlHtmlDlg& dialog, Event& event);           // kind 26
    static HRESULT CloseChildDialog(CControlHtmlDlg& dialog, Event& event);    // kind 27
    static HRESULT CloseSelf(CControlHtmlDlg& dialog, Event& event);           // kind 28
    static HRESULT EraseNamedWindow(CControlHtmlDlg& dialog, Event& event);    // kind 29
};

// The filter of a file dialog, "description|pattern|...||" (the closing bars
// optional), as pairs in order.
void ParseFileDialogFilter(const wchar_t* filter, std::vector<CString>& names, std::vector<CString>& patterns);

// A file a page names may be opened: any at full access, below it only one on
// this machine's drives (a network path would open a session with the user's
// credentials, a device or pipe path could hold the calling thread).
bool PageMayOpenFile(CControlHtmlDlg& dialog, const wchar_t* path);

// The item slot a call names: number 1 is the second slot, anything else the first.
inline CItemAttachSlot& SlotOf(CControlHtmlDlg& dialog, const CControlHtmlDlg::CHtmlUIEvent& event)
{
    return dialog.m_slots[event.m_number1 == 1 ? 1 : 0];
}

// A modal step of a page function: while it lives the dialog counts one open
// modal dialog (an auto dialog does not close itself) and the main window is not
// modeless; at its end the cursor capture comes back and an auto dialog that is
// no longer active hides. The step may run on the browser's thread and outlive
// the dialog and the studio: it holds each only at its start and end.
class CModalStepGuard {
public:
    explicit CModalStepGuard(CControlHtmlDlg& dialog);
    ~CModalStepGuard();
    CModalStepGuard(const CModalStepGuard&) = delete;
    CModalStepGuard& operator=(const CModalStepGuard&) = delete;

private:
    const std::shared_ptr<CallbackOwner<CCefDialog>> m_page;
    const std::shared_ptr<CallbackOwner<CCorvixMavrenDlg>> m_studio;
    bool m_modelessOff = false;
    // The loop runs other work and page calls: each acts as itself.
    const CHtmlActingScope::Suspension m_asShown;
};
