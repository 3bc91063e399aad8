// CControlHtmlDlg: the program's HTML window, one browser page in a dialog: the
// HTML shell, every dialog and window a page opens, the pages of script plug-in
// lists. It carries the page, who the page acts as (identity and access level),
// the items the page works on, its window options and its own UI event queue.
#pragma once

#include <windows.h>
#include <shobjidl.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/CallbackOwner.h"
#include "core/ThreadAffinity.h"
#include "html/AsyncDownloader.h"
#include "html/CefDialog.h"
#include "html/ControlHtmlDlgHook.h"
#include "html/HtmlWindowParams.h"
#include "html/ItemAttachSlot.h"
#include "html/UIEvent.h"
#include "interfaces/RenderEngine.h"
#include "interfaces/ScriptPlugin.h"
#include "mainwindow/MainDlgTimers.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/String.h"
#include "sources/PageDownloads.h"
#include "views/BorderDlg.h"
#include "views/Shockwaveflash.h"

class CControlHtmlDlg;
class CCorvixMavrenDlg;
class CCorvixScriptDllCtx;
class IElevationSystem;
struct CHtmlExternalKinds;

// Who a page acts as on the control surface.
struct CHtmlAccess {
    CString identity;  // empty for the program's own pages
    UINT level = 0;
    CString origin;    // of the page shown now (kLocalOrigin for the program's own)
};

enum class PageRights;

// Who started what a page starts (a queued call, a child dialog, a window, a
// movie): the page's access and rights when it started it, and which of the
// dialog's pages it was. The work acts as the lower of that and the page shown
// when it runs, and reports only to its own page while that is shown.
struct CHtmlStarter {
    CHtmlAccess access;
    PageRights rights{};
    uint32_t page = 0;     // the dialog's page count then
    bool stamped = false;  // false: the program's own task, acting as the page shown
};

// While it lives, the dialog's work on this thread acts as the lower of its
// starter and the page the dialog shows when it asks (GetAccess, the caller's
// rights, the access a child is given), however long the work has run. Nested
// scopes stack; a suspension lets a wait inside the work (a modal loop, a menu,
// a box of the main window) run the other work it meets as itself.
class CHtmlActingScope {
public:
    CHtmlActingScope(CControlHtmlDlg& dialog, const CHtmlStarter& starter);
    ~CHtmlActingScope();
    CHtmlActingScope(const CHtmlActingScope&) = delete;
    CHtmlActingScope& operator=(const CHtmlActingScope&) = delete;
    // What the dialog's work on this thread acts as now; none outside every scope of it.
    static std::optional<CHtmlStarter> Of(CControlHtmlDlg& dialog);

    class Suspension {
    public:
        Suspension();
        ~Suspension();
        Suspension(const Suspension&) = delete;
        Suspension& operator=(const Suspension&) = delete;

    private:
        const CHtmlActingScope* m_saved;
    };

private:
    const CHtmlActingScope* m_outer = nullptr;
    const CControlHtmlDlg* m_dialog = nullptr;  // none: the starter was no page's
    CHtmlStarter m_acting;
    uint32_t m_pageThen = 0;  // the dialog's page count when the scope began
};

// A size read and written under its own lock.
class CLockedSize {
public:
    SIZE Get()
    {
        ScopedLock lock(m_lock);
        return m_size;
    }
    void Set(SIZE size)
    {
        ScopedLock lock(m_lock);
        m_size = size;
    }

private:
    CriticalSection m_lock;
    SIZE m_size{0, 0};
};

class CControlHtmlDlg : public CCefDialog, public CUIEventHandler {
public:
    static constexpr UINT kTemplateId = 181;
    // The index window: the HTML shell's top-level window.
    static constexpr UINT kIndexTemplateId = 202;
    static constexpr const wchar_t* kIndexWindowClass = L"CorvixMavrenShellMain";
    static constexpr UINT kFullAccess = 255;
    static constexpr UINT kDefaultAccess = 20;
    // What a page of another origin than the dialog's own acts at.
    static constexpr UINT kForeignAccess = 10;
    // Where inline HTML without a base address is loaded from: the program's own pages.
    static constexpr const wchar_t* kLocalBaseAddress = L"http://127.0.0.1/";
    // The origin of the program's own pages: files, network paths, "html:" and the local base address.
    static constexpr const wchar_t* kLocalOrigin = L"local";
    // The event kind that opens a window a page asked for with window.open.
    static constexpr int32_t kNewWindowEvent = 25;
    // Auto dialogs check every 100 ms whether the mouse has left them.
    static constexpr UINT_PTR kAutoCloseTimer = 100;

    // One call from page script, or another dialog task, to run on the UI thread.
    class CHtmlUIEvent : public CUIEvent {
    public:
        // A new event with one reference in 'event' (what it held is released);
        // E_OUTOFMEMORY when it cannot be made.
        static HRESULT Create(ComPtr<CHtmlUIEvent>& event);
        // Runs the event's kind on its dialog.
        HRESULT Execute() override;
        // The calling frame (a copy; none allowed) and its id.
        HRESULT SetCaller(BSTR frameName);

        // Destroyed in reverse: the frame name, the owned object, texts 4 to 1.
        BStr m_text1, m_text2, m_text3, m_text4;  // arguments; text 2 also carries a reply back
        int32_t m_number1 = 0, m_number2 = 0, m_number3 = 0;
        RECT m_rect{};
        uint64_t m_value = 0;                // 64-bit argument, such as a window handle
        CControlHtmlDlg* m_dialog = nullptr;  // whose queue carries it; set when posted or sent
        std::unique_ptr<CWnd> m_ownedObject;  // handed over with the event; the executor may take it
        int32_t m_asyncId = 0;               // echoed in the answer to the page
        BStr m_frameName;                    // the calling frame; answers run there
        CHtmlStarter m_starter;              // the page that made the call, as it was then

    private:
        friend class CUIEvent;
        CHtmlUIEvent() : CUIEvent(L"html event") {}
    };

    explicit CControlHtmlDlg(CWnd* parent, CCorvixMavrenDlg* owner = nullptr);
    ~CControlHtmlDlg() override;

    // ---- Page and navigation ----
    // Stores the page and its base address: inline HTML (beginning "<"), a text
    // with a colon after its first character, or a network path as it is, anything
    // else as a file of the program's folder. In a dialog the program made, the
    // page's origin becomes the dialog's own. Nothing is loaded.
    void SetPage(const CString& page, const wchar_t* baseAddress = nullptr);
    // Loads the page and, with a wait, waits for its load to end (a failed load
    // does not make it wait).
    HRESULT Navigate(DWORD waitMs);
    // A drive or network path goes as a URL with slashes, percent-escaped.
    HRESULT LoadUrl(const wchar_t* address);
    void SetConfiguration(const wchar_t* text) { m_browserOptions = text ? text : L""; }
    INT_PTR DoModal() override;
    BOOL DestroyWindow() override;
    // The close sequence: the child first, the UI-event drain stopped, the items
    // let go; a modal run ends, a modeless window tells its page and its opener and
    // hides. Closing the shell ends the message loop.
    void FireClose();
    // An auto dialog that is no longer active hides (the pinned flag aside).
    void CloseIfInactive();
    // Shapes the window to the clip rectangle within the client rectangle (both
    // on the screen); an empty clip rectangle takes the shape away.
    void UpdateClipRegion();
    // The page refreshes its controls; an auto dialog's leave time starts anew.
    void CallUpdateControls();
    // Off-screen pages get their keys here, as no browser window has the focus.
    BOOL PreTranslateMessage(MSG* message) override;
    // The process-wide end of the Windows session, set by WM_ENDSESSION.
    static void SetSessionEnding(bool ending);

    // ---- Identity and access level ----
    // Who the page acts as now: a page of another origin than the dialog's own acts
    // at kForeignAccess under its origin (kNoOriginIdentity for the program's
    // origin in a dialog with an identity of another); otherwise the dialog's
    // identity, at 255 while that is empty, else at its level. Never above the cap.
    // Inside an acting scope of the dialog: what its work acts as.
    CHtmlAccess GetAccess();
    // Whether the page shown now acts at full access, whatever work runs on the
    // thread: the gate of the shell's host functions.
    bool ShowsFullAccessPage() { return PageAccess().level >= kFullAccess; }
    // What the page shown now starts: its access and rights and which page it is
    // (inside an acting scope, the work's own starter).
    CHtmlStarter Starter();
    // Whether the page that started the work is still the page shown.
    bool ShowsPageOf(const CHtmlStarter& starter) const;
    // A report of queued work runs in its calling frame while the page that made
    // the call is shown, and is dropped otherwise.
    void AnswerStarter(const CHtmlUIEvent& event, const CString& statement);
    // A new dialog opened from this one acts as this one does now: identity, level,
    // cap and own origin (a page of another origin passes on its own).
    void CopyAccessTo(CControlHtmlDlg& child);
    // The origin of an address (PageOriginOf): kLocalOrigin for the program's
    // folder, "file:///c:/folder" for another folder of this machine,
    // "scheme://host[:port]" (default ports left out), a bare "scheme:" for
    // other addresses, or empty for "about:blank", which changes nothing.
    static CString OriginOf(const CString& address);
    void SetIdentity(const wchar_t* identity, UINT level);
    // The dialog is opened for a caller (a page, under its identity, or the
    // program, without one): its pages act as the caller only while they are
    // the program's own or of the caller's origin; any other page acts as
    // itself, from the first page on.
    void ActForCaller(const wchar_t* identity, UINT level);
    // No page of this dialog, or of the dialogs it opens, acts above 'cap'.
    void SetLevelCap(UINT cap);

    // ---- Window options ----
    // The options text's keys into 'params'; other fields keep their value.
    static void ParseWindowParams(CHtmlWindowParams& params, const wchar_t* options);
    void SetNamedWindowParams(const CString& name, const CHtmlWindowParams& params);
    void RemoveNamedWindowParams(const CString& name);
    void SetDefaultWindowParams(const CHtmlWindowParams& params);
    void ClearDefaultWindowParams();
    bool LookupWindowParams(const CString& name, CHtmlWindowParams& params);
    // The record for a window this page opens under 'name': the named one, else a
    // valid default, else a default-constructed one (false: the window has none).
    bool ChooseWindowParams(const CString& name, CHtmlWindowParams& params);
    // A chosen record into this new dialog: size, minimum size, title, tracking,
    // flags, timeout and background, the off-screen switch, and the record as the
    // default of its own windows when it asks for that.
    void ApplyWindowParams(const CHtmlWindowParams& params);

    // ---- Items, downloads and small operations ----
    // Lets go of both attached items.
    void DetachItems();
    // Marks a running download for canceling at its next update; false for an unknown id.
    bool CancelDownload(uint32_t id);
    void ScaleToDevice(POINT& point);
    HWND GetBrowserWindow();
    // Registers the index window's class, a copy of the system dialog class.
    static bool RegisterIndexWindowClass();
    void SetBrowserHost(IBrowserHost* host) { m_browserHost = host; }
    void SetHostContext(ICorvixHostContext* context);
    // The page's script plug-in context with a reference, or null.
    ComPtr<CCorvixScriptDllCtx> GetScriptContext();
    // Detaches and lets go of the page's plug-in context, then attaches 'context'
    // (or none) to the page's browser.
    void ReplaceScriptDllCtx(CCorvixScriptDllCtx* context);
    ComPtr<ICorvixHostContext> GetHostContext();

    // ---- Render-engine objects (off-screen pages without layered painting) ----
    // Creates the "cef" object fed by the browser and the "scene" object placing it
    // over the client area on the owner's engine; on any failure nothing is kept.
    void RegisterWithRenderEngine();
    HRESULT BuildMixSceneXml(CString& xml, const CString& sceneId);
    // Hands the mix object the scene for the current client rectangle; nothing without one.
    void UpdateRenderObject();
    // The longest playing time the graph-builder engine reports for the file over
    // three set-ups, into 'duration' (kept when larger or when none reports);
    // E_FAIL when no set-up opens the file.
    HRESULT GetMediaDuration(const wchar_t* path, int64_t& duration);
    // The engine's answer to creating an encoder for 'text' (E_FAIL without an engine).
    HRESULT CheckEncoder(const wchar_t* text);

    // ---- Pictures ----
    // Keeps a copy of the frame as the last frame, then encodes it for the page.
    HRESULT EncodeFrame(CString& out, const BITMAPINFOHEADER* frame, const wchar_t* format, int quality);
    // The rectangle inside the last frame's borders of uniform colour (24 or 32
    // bits a pixel); E_FAIL before a frame or for one that cannot be searched.
    HRESULT GetAutoCrop(RECT& crop, int threshold);
    // Copies the screen rectangle into the dialog's capture; E_INVALIDARG when empty.
    HRESULT CaptureScreenRect(const RECT& rect);
    // The colour at a screen point (0x00BBGGRR); one capture of the monitor serves
    // reads within it for a second, unless the point is to be read 'fresh', from
    // a capture of it taken now.
    HRESULT GetScreenPixel(POINT point, COLORREF& colour, bool fresh = false);

    // ---- The dialog's UI event queue (message 0x411) ----
    // E_FAIL at once (the event untouched) while the dialog is being destroyed;
    // otherwise the event is given this dialog and queued on its handler.
    HRESULT PostUIEvent(CHtmlUIEvent* event);
    HRESULT SendUIEvent(CHtmlUIEvent* event);
    // Runs one queued page call by its kind (1 to 53, else E_INVALIDARG); an
    // asynchronous call's answer runs in its calling frame.
    virtual HRESULT ExecuteUIEvent(CHtmlUIEvent* event);

    // ---- The page functions on window.external ----
    // The comma-separated names, in the order the browser is told them.
    HRESULT GetExternalNames(CString& names) override;
    // One page call: S_FALSE for an unknown name (reply untouched), the row's
    // refusal for arguments it does not take, E_UNEXPECTED without an owner for
    // the functions that need one; then done at once or queued.
    HRESULT OnExternalCall(const CString& name, VARIANT* arguments, LONG count, BSTR frameName, ULONGLONG frameId,
                           VARIANT* result) override;
    // After a modal step of an auto dialog: the window comes to the front and the
    // cursor, when outside, back into it (10 pixels in), unless the dialog is pinned.
    void RecaptureCursor();
    // Closes the system file dialogs the page's calls show, as cancelled.
    void CloseShownFileDialogs();
    // The system's save (event number 2 = 0), open (1) or folder (2) dialog as a
    // modal step: true with the chosen path, or the open dialog's paths joined
    // with "|", in 'result'; false (result untouched) when cancelled.
    bool RunFileDialog(CHtmlUIEvent* event, CString& result);
    // The window modal steps run over: the owner's target for this dialog's view.
    HWND ViewTarget() const;

    // ---- The Flash movie (control 0x430) ----
    static constexpr UINT kFlashControlId = 0x430;
    // Loaded (state 4): the movie hears the channel, the first item's configuration
    // and the update logic; other states do nothing.
    BOOL OnFlashReadyStateChange(long state);
    // One request of the movie: answered with an empty string, then handled by name.
    BOOL OnFlashCall(BSTR request);

    // ---- Browser callbacks ----
    void AmendBrowserConfiguration(CString& configuration) override;
    HRESULT OnLoadStart(const CString& url) override;
    HRESULT OnLoadEnd(const CString& url, LONG status) override;
    HRESULT OnLoadError(const CString& url, LONG code, const CString& failedUrl, const CString& text) override;
    HRESULT OnBeforeNavigation(const CString& url) override;
    HRESULT OnTitleChange(const CString& title) override;
    // An "html:" page's content, from the owner main window; E_FAIL without one.
    HRESULT GetResource(const CString& url, CString& content, CString& mimeType) override;
    // A window.open request: an overlay layer, a child dialog opened on the UI
    // thread (0), or the system browser for web addresses (1). Without an
    // address, browser or target the browser drops it (1).
    HRESULT OnNewWindow(BSTR url, ICefBrowser* browser, BSTR targetName, LONG unused, BSTR frame) override;
    HRESULT OnDownloadBegin(ICefDownloadItem* download, CString& path, LONG* showDialog) override;
    HRESULT OnDownloadUpdate(ICefDownloadItem* download, LONG, LONG) override;

    // Members in the dialog's order.
    std::atomic<int32_t> m_destroyed{0};  // set when destruction begins; read by any thread
    OwnerLink<CCorvixMavrenDlg> m_owner;  // null once the main window ended
    int32_t m_viewIndex = -1;
    int32_t m_auto = 0;  // opened by "NewAutoDialog"
    CString m_identity;
    UINT m_accessLevel = kDefaultAccess;
    CString m_connectionChannel;
    CriticalSection m_hostContextLock;
    ComPtr<ICorvixHostContext> m_hostContext;
    CItemAttachSlot m_slots[2];
    CriticalSection m_scriptContextLock;
    ComPtr<CCorvixScriptDllCtx> m_scriptContext;
    ComPtr<ICefBrowser> m_scriptContextBrowser;
    static constexpr bool kKeepOpen = false;  // nothing holds a popup open: it closes once the cursor leaves
    DWORD m_leaveTime = 0;
    int32_t m_modal = 0;
    int32_t m_fileDialogCount = 0;
    // The system file dialogs the page's calls show (on any thread): the dialog's
    // end closes them, so that the calls that wait for them return.
    CriticalSection m_shownFileDialogsLock;
    std::vector<ComPtr<IFileDialog>> m_shownFileDialogs;
    int32_t m_active = 0;
    CString m_page;         // inline HTML (first character "<") or address
    CString m_baseAddress;  // of inline HTML
    UniqueHandle m_loaded;  // auto-reset: a load ended or failed
    int32_t m_pinned = 0;
    CString m_browserOptions;  // XML options of the browser
    SIZE m_initialSize{0, 0};
    CLockedSize m_minimumSize;
    CString m_title;
    int32_t m_tracked = 0;
    int32_t m_firstShow = 1;
    CString m_windowName;  // "index" for the shell
    uint32_t m_windowFlags = 0;
    uint32_t m_timeout = 0;  // first page load of a modal run, ms; 0 means 1000
    COLORREF m_backgroundColour = 0;
    CControlHtmlDlg* m_opener = nullptr;
    BStr m_openerFrame;
    CHtmlStarter m_openedBy;  // the opener's page that opened this window: the only one told of its close
    UniqueIcon m_icon;
    UniqueGdiObject m_backgroundBrush;
    CriticalSection m_clipLock;
    RECT m_clipRect{}, m_windowRect{};
    CriticalSection m_subscriptionLock;
    std::map<UINT, std::set<CString>> m_messageSubscriptions;
    CriticalSection m_resultLock;
    std::unique_ptr<CControlHtmlDlg> m_childDialog;
    std::vector<BYTE> m_lastFrame;
    CString m_dialogResult;
    int32_t m_stopDraining = 0;  // set by the close sequence: the drain stops before the next event
    // Set from asking the page to close ("OnClose();") until the window hides: the
    // workspace does not move or refill a page that is closing.
    int32_t m_closePending = 0;
    int32_t m_keepItemsLocked = 0, m_pendingDetach = 0;
    int32_t m_shell = 0;         // closing it ends the message loop
    int32_t m_waitForPage = 0;   // opening the window waits for its page
    CriticalSection m_closeCallbackLock;
    std::set<CString> m_closeCallbacks;
    CControlHtmlDlg* m_creator = nullptr;
    ComPtr<CHtmlUIEvent> m_creatingEvent;
    std::map<CString, CControlHtmlDlg*> m_childWindows;
    CriticalSection m_windowParamsLock;  // the child windows and both kinds of window options
    std::map<CString, CHtmlWindowParams> m_namedWindowParams;
    CHtmlWindowParams m_windowParams;  // default record of the windows the page opens
    CriticalSection m_subscriberLock;
    std::list<CString> m_deviceSubscribers;
    HDEVNOTIFY m_deviceNotification = nullptr;
    // Browser downloads, with the page's folder, dialog and enable values. A
    // download the dialog first hears of in a progress report is tracked from
    // then on, so that its page can still cancel it.
    CPageDownloads m_downloads{CPageDownloads::UnknownReports::Enter};
    CriticalSection m_downloadPagesLock;
    std::map<ULONG, CHtmlStarter> m_downloadPages;  // the page each download began on: the only one told of it
    CriticalSection m_downloaderLock;
    std::vector<ComPtr<CAsyncDownloaderUnk>> m_downloaders;  // web content the page asked for; stopped with the dialog
    CString m_cefObjectId;
    ComPtr<IRenderEngineObject> m_cefObject;  // held: the engine draws the page while it lives
    CString m_mixId;
    CString m_sceneFragment1, m_sceneFragment2;  // set by the page around the browser's placement
    ComPtr<IRenderEngineObject> m_mixObject;
    UniqueGdiObject m_captureBitmap;  // 32-bit bottom-up screen capture
    const BYTE* m_captureBits = nullptr;
    RECT m_captureRect{};
    uint64_t m_captureTime = 0;
    TimerClock m_clock;  // the time the capture, hover and click rules read
    CriticalSection m_hookLock;  // the hook and its frame: pages start and stop it on their browser's thread
    CControlHtmlDlgHook m_eyedropper{m_clock};
    CString m_eyedropperFrame;  // the frame that started the eyedropper (empty: a top frame)
    bool m_eyedropperOn = false;  // under m_hookLock: from SetCapture to a load start or ResetCapture
    // The eyedropper's mouse capture is the dialog window's thread's (bound as the window starts).
    ThreadAffinity m_captureThread;
    CBorderDlg m_border;        // the resizing frame a page may lay around the window
    CShockwaveflash m_flash;
    RECT m_flashRect{0, 0, 320, 240};
    CHtmlStarter m_movieStarter;  // the page that loaded the movie: the movie acts as it
    // The Flash control's events to this dialog.
    struct CFlashEvents : CShockwaveflash::IEvents {
        explicit CFlashEvents(CControlHtmlDlg& dialog) : m_dialog(dialog) {}
        BOOL OnFlashReadyStateChange(long state) override { return m_dialog.OnFlashReadyStateChange(state); }
        BOOL OnFlashCall(BSTR request) override { return m_dialog.OnFlashCall(request); }
        CControlHtmlDlg& m_dialog;
    } m_flashEvents{*this};
    // Scenes the page keeps active: token -> activation reference. UI thread only.
    std::map<CString, ComPtr<IUnknown>> m_sceneTokens;
    IElevationSystem* m_elevation = nullptr;  // how the studio restarts elevated; none: the system's
    ComPtr<IUnknown> m_renderDuplicate;  // a window opened by NewWindow: what it shows, released with it

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnInitDialog() override;
    void PreSubclassWindow() override;
    LRESULT OnCtlColor(WPARAM wParam, LPARAM lParam);
    LRESULT OnClose(WPARAM wParam, LPARAM lParam);
    LRESULT FireDeviceChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetMinMaxInfo(WPARAM wParam, LPARAM lParam);
    LRESULT OnDestroy(WPARAM wParam, LPARAM lParam);
    // The main window takes back every view this window hosts.
    void ReleaseHostedViews();

private:
    void OnActivate(int state);
    // Message 0x410: the eyedropper's move, pick or cancel for its frame.
    void OnEyedropper(WPARAM what, LPARAM point);
    // The hook stops and its frame is forgotten: nothing more is reported.
    void StopEyedropper();
    // With flag 0x400000 or 0x800000: the window rectangle that covers the work
    // area or the whole of 'monitor'; false without either flag.
    bool GetMaximizedRect(HMONITOR monitor, RECT& rect) const;
    // A maximized window that moves is fitted to its new monitor.
    void FitMaximizedPosition(WINDOWPOS* position);
    friend struct CHtmlExternalKinds;
    friend class CHtmlActingScope;
    // Runs "OnWindowMessage(...)" in the frames subscribed to the message.
    void NotifyMessageSubscribers(UINT message, WPARAM wParam, LPARAM lParam);
    // Runs the script in every frame that asked for close requests; false when none did.
    bool RunInCloseFrames(const CString& script);
    void OnFirstShow();
    bool IsThisWindowOrChild(HWND window) const;
    void OnAutoCloseTimer();
    // Tells the page, lets go of the items (or marks them to go) and hides.
    void HideAutoDialog();
    // Marks the page as foreign while its origin is not the dialog's own.
    void MarkPageOrigin(const CString& url);
    // The origin of the page the dialog is given (SetPage): a dialog made for
    // no caller takes it for its own, as does one opened for a caller when it
    // is the program's or the caller's; otherwise the page is foreign at once.
    void TakeFirstPageOrigin(const CString& origin);
    // The holder takes the dialog's browser; the page gets a new plug-in context.
    void AttachScriptContextBrowser();
    void RenewScriptContext();
    // Runs 'format' with the escaped text (and the number) in the creator's calling frame.
    void TellCreator(const wchar_t* format, const CString& text, LONG number = 0);
    // Kind 25: the popup's dialog gets its window and is kept under its name.
    HRESULT OpenNamedWindow(CHtmlUIEvent* event);
    // Lets go of the named window, if any (DiscardWindow).
    void EraseChildWindow(const CString& name);
    // A child dialog or named window that its opener lets go of: its window goes
    // now, the object once no frame of the thread can be using it any more (its
    // own modal step, handler or page call may be below on the stack).
    static void DiscardWindow(CControlHtmlDlg* window);
    ComPtr<IRenderEngine> GetOwnerRenderEngine();
    void BuildSceneXml(CString& xml, const CString& sceneId, const CString& cefId);
    // Runs "name('json');" of the download in the page it began on, while that is shown.
    void RunDownloadScript(const wchar_t* name, ICefDownloadItem* download);

    // Who the page shown acts as, whatever work runs.
    CHtmlAccess PageAccess();

    // Who the page acts as; see GetAccess.
    std::atomic<uint32_t> m_pageCount{0};  // pages the dialog has shown: a load start begins the next
    CriticalSection m_accessLock;
    UINT m_levelCap = kFullAccess;
    CString m_ownOrigin{kLocalOrigin};  // the origin of the dialog's own pages
    int32_t m_originFromOpener = 0;     // made from a dialog: its own origin stays the opener's
    int32_t m_forCaller = 0;            // opened for a caller (ActForCaller)
    CString m_foreignOrigin;            // set while the page shown is of another origin
};
