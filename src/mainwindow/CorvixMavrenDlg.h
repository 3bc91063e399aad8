// CCorvixMavrenDlg: the studio's main window and the owner of its run-time state.
// Its operations are split by topic over several files (MainDlg*.cpp).
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <vector>

#include "html/UIEvent.h"
#include "interfaces/RenderEngine.h"
#include "mainwindow/AppEventQueue.h"
#include "mainwindow/CorvixMavrenDlgUIEvent.h"
#include "mainwindow/CorvixMavrenView.h"
#include "model/ExtSourceEntry.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Dialog.h"
#include "scenes/CorvixMavrenEventHandlers.h"
#include "scenes/VideoPlacementXML.h"

class CVideoItem;
class CKRXMLParser;
class CVideoSource;
class CVideoSourcePlace;

// The UI event queue (message 0x411) carries work from any thread to the
// window's own; the event-handler base holds the pages' subscriptions.
class CCorvixMavrenDlg : public CDialog, public CUIEventHandler, public CCorvixMavrenEventHandlers {
public:
    static constexpr UINT kTemplateId = 102;

    explicit CCorvixMavrenDlg(CWnd* parent = nullptr);
    ~CCorvixMavrenDlg() override;

    // Presentations. 'text' is XML when it begins with "<", else a file path,
    // optionally followed by "|" and the folder that relative media paths of the
    // presentation are resolved against. A text that does not hold a presentation
    // changes nothing and is answered with an error.
    HRESULT LoadPresentation(const wchar_t* text);
    // Replaces the presentation by four empty scenes.
    HRESULT NewPresentation();
    HRESULT SavePresentation(const wchar_t* fileName);
    // The document side of the two: reading replaces the scenes and settles
    // repeated item ids and shared sources; writing replaces the file only once
    // the whole document was written.
    HRESULT ReadPresentation(const wchar_t* text);
    HRESULT WritePresentation(const wchar_t* fileName);

    // The composition thread's lock, re-entrant; taken before any scene's own lock.
    CriticalSection m_sceneLock;
    CVideoPlacementXML m_scenes{this};
    SIZE m_mixerSize{};  // the output picture's size in pixels
    // The first view's scene; the views (a later addition) will each hold their own key.
    SceneKey m_firstViewScene{0, CString()};
    uint32_t m_presentationFormat = 0;  // "experimental:presformat"
    int32_t m_presentationReady = 0;

    // ---- Views, local pages and the item UI events ----
    // The view at 'index' with one reference in 'view'; 0 (and null) for no out
    // place, an index outside the views, an empty slot or a view not created.
    int GetViewByIndex(CCorvixMavrenView** view, int index);
    // Resolves a page of the program: the page stored for the key (keys in lower
    // case) or the default page. Inline HTML, a drive, scheme or network location
    // and a registered address are taken as they are, anything else is put under
    // 'folder' (the program's folder when null). Inline HTML also gets its base
    // address. 'windowParams' receives the key's window parameters.
    void OpenHtmlWindow(CString& page, const wchar_t* key, const wchar_t* defaultPage, CString& baseUrl,
                        CString& windowParams, const wchar_t* defaultBaseUrl, const wchar_t* folder);
    // The folder of the local pages: "respath", else the program's folder.
    CString GetLocalPagesFolder() const;
    // The folder of the program's executable, without a trailing backslash.
    static CString GetProgramFolder();
    // Makes the item the automation object's current one (null: none) through the
    // automation event queue, in order with the other events. Any thread; 0.
    int QueueItemUiEvent(CVideoItem* item);

    std::vector<ComPtr<CCorvixMavrenView>> m_views;  // index order; [0] is the primary view
    CString m_resPath;                                // "respath"
    CriticalSection m_htmlLock;                       // guards the three page maps
    std::map<CString, CString> m_htmlPages;           // "html:" key -> page (inline HTML or location)
    std::map<CString, CString> m_htmlUrls;            // "htmlurl:" key -> base address
    std::map<CString, CString> m_htmlParams;          // "htmlparams:" key -> window parameters
    int64_t m_browserHostHandle = 0;  // handed to the overlay objects

    // ---- What the items' render objects use of the main window ----
    // The render engine items and sources create their objects with; the
    // composition thread will own it once it exists.
    ComPtr<IRenderEngine> m_renderEngine;
    int32_t m_allowStrongKeySmoothing = 1;  // 0 forces the light key smoothing
    int32_t m_outlineInvisible = 0;         // written into the items' outlines

    // --- Scenes, presets and the views that show them -------------------------
    // The first view's key is clamped to the last user scene; a later view whose
    // key repeats an earlier view's shows no scene.
    void SyncSceneSelection();

    CAppEventQueue m_appEvents{this};
    // Items in a preset transition; the composition thread advances them.
    std::list<ComPtr<CVideoItem>> m_animatingItems;
    std::set<CString> m_transitionEffects;  // the known "transitionid"s of item show/hide effects
    int32_t m_sceneMaxCount = 0;            // "scenemaxcount"; below 1 no limit
    int32_t m_sceneThumbnailEnable = 0;     // "scenethumbnailenable"
    int32_t m_enableGameSources = 1;        // "enablegs"
    int32_t m_msaaSamples = 1;              // "msaa"
    int32_t m_msaaQuality = 0;
    CString m_mlaa = L"0";                  // "mlaa"

    // ---- Preloaded device and scene-file sources (MainDlgPreloadedSources.cpp) ----
    using PreloadedSourceTable = std::map<CString, ExtSourceEntry>;
    // Starts the shared engine object of a device or scene-file source under its
    // object id; E_INVALIDARG for an empty id or one already in the table.
    // 'pending' is set when the device graph still has to start.
    HRESULT PreloadSource(PreloadedSourceTable& table, const CVideoSourcePlace& settings, bool& pending);
    // Builds and starts the device graph of an entry (MainDlgDeviceSources.cpp).
    HRESULT StartDeviceSource(ExtSourceEntry& entry, const CVideoSourcePlace& settings);
    // Under m_preloadedSourceLock: the entry of the source's object id, preloaded
    // first when the table has none. Null when there is still none; 'result' then
    // holds the preload's failure, or S_FALSE.
    ExtSourceEntry* FindOrPreloadSource(const CVideoSourcePlace& settings, bool& pending, HRESULT& result);
    CriticalSection m_preloadedSourceLock;  // guards m_preloadedSources
    PreloadedSourceTable m_preloadedSources;
    // ---- end of preloaded sources ----

    // What the sources' engine objects read of the window's settings.
    CString m_audioOutputs[3];               // "sounddev" 0 to 2: audio output device texts
    uint32_t m_soundControl = 0;             // "experimental:sndctrl"
    ComPtr<IUnknown> m_audioObject;          // the outside audio object; none until start-up makes it
    uint32_t m_screenCaptureModes = 0x1FE;   // allowed screen-capture modes, bit n for mode n
    int32_t m_renderEngine3 = 1;             // also allows the engine's newer screen-capture objects
    bool m_windows8 = true;                  // system version flags of start-up
    bool m_windows10 = true;
    uint32_t m_enableHtml = 1;               // "enablehtml": web-page sources may be shown
    CriticalSection m_settingsLock;          // guards the game-capture pipe prefix
    CString m_gameSourceUniqueId;            // "gsuniqueid": prefix of the game-capture pipe names

    // ---- What the item and source properties use: outputs, the clipboard and dialog
    // events (MainDlgOutputs.cpp, MainDlgClipboard.cpp) ----
    struct Output {
        CString type;                       // "replay" for a replay output
        int32_t streamSchedule = 0;         // "StreamSchedule": 0 while the output runs
        CString configuration;              // its "configuration" document
        ComPtr<IUnknown> graphObjects[3];   // held while its graph is built
        int32_t graphState = 0;
    };
    std::map<CString, Output> m_outputs;  // by name
    // Rebuilds an output's graph from its configuration (the output graphs are
    // the outputs' own); S_OK.
    HRESULT BuildOutputGraph(Output& output, int part, CKRXMLParser& configuration);
    // Runs the "cmd" children of a "configuration" document on the output its
    // "name" names; 'streamOutputs' 0 for the stream outputs. Not-found code for an
    // unknown output, E_INVALIDARG for a text that does not parse.
    HRESULT ChangeOutput(const wchar_t* commandXml, int streamOutputs);
    // The replay sources that show the output catch up with its new graph.
    void SyncReplaySources(const CString& outputName);
    // The distinct sources of any scene's items that show the output's picture.
    std::vector<ComPtr<CVideoSource>> FindReplaySources(const CString& outputName);
    // Kind 1 opens an HTML dialog on the event's page for its item: modal unless
    // the auto flag asks for a modeless one. Lets the item go; 0.
    int OnDlgUIEvent(CCorvixMavrenDlgUIEvent* event);
    // The clipboard text in the sources' copy/paste format (plain text when
    // "copypastetext" is set); empty when there is none.
    void GetPasteText(CString& text);
    HRESULT SetClipboardSourceText(const CString& text);

    int32_t m_visibilityTransitions = 1;  // items animate their show/hide effects
    int32_t m_soundUpdate = 0;         // "experimental:sndupdate"
    // ---- end of what the properties use ----
    // ---- What adding and removing items use of the main window (MainDlgItems.cpp) ----
    // The item with that id in any scene, nested scenes included.
    bool FindItemByGuid(ComPtr<CVideoItem>& item, const GUID& id) const;
    // The clipboard text in the source copy format (plain text with "copypastetext"),
    // else plain text; empty when there is none.
    void GetPasteTextOrPlain(CString& text);
    UINT m_clipboardFormat = 0;        // registered at start-up; 0 until then
    int32_t m_copyPasteText = 0;       // "copypastetext"
    int32_t m_captureLayered = 1;      // "caplayered", taken by new screen sources
    int32_t m_captureMouse = 1;        // "mouse"
    int32_t m_captureMouseClicks = 1;  // "mouseclicks"
    bool m_preloadPending = false;     // a shared source still has to start
    // ---- end of adding and removing items ----

    // ---- Window procedure: the UI event queue and the automation event queue ----
protected:
    // Runs the queued UI events (0x411) and drains the automation events (0x412)
    // before the dialog's own handling.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The automation event queue learns the window.
    BOOL OnInitDialog() override;

public:
    // ---- Notifications and the modeless state (MainDlgNotifications.cpp) ----
    // Nesting count of modal dialogs: the first disable fires OnEvent
    // "EnableModeless" "0" to the automation object, the enable that undoes the
    // last one "1", at once on the calling thread. Any thread.
    void EnableHtmlModeless(BOOL enable);
    volatile LONG m_modelessCount = 0;  // 0 while no modal dialog runs, below 0 while one does
};

// Switches the main window's modeless state off while it lives (no dialog: nothing).
class CModelessGuard {
public:
    explicit CModelessGuard(CCorvixMavrenDlg* dialog);
    ~CModelessGuard();
    CModelessGuard(const CModelessGuard&) = delete;
    CModelessGuard& operator=(const CModelessGuard&) = delete;

private:
    CCorvixMavrenDlg* m_dialog;
};

// What start-up loads before the stored presentation: four empty scenes.
extern const wchar_t kDefaultPresentation[];
