// CVideoSource: the runtime object behind the items that show one source. Its
// settings are its CVideoSourcePlace base; it owns the engine objects that make
// the source's picture and sound while loaded items use it.
#pragma once

#include <windows.h>
#include <exdisp.h>
#include <ocidl.h>

#include <map>
#include <memory>
#include <vector>

#include "core/CallbackOwner.h"
#include "interfaces/CefBrowser.h"
#include "interfaces/GraphBuilderEngine.h"
#include "interfaces/RenderEngine.h"
#include "model/CorvixGameSourceXML.h"
#include "model/VideoPlaceGlobal.h"
#include "model/VideoSourcePlace.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/String.h"
#include "platform/Unknown.h"
#include "platform/Wnd.h"
#include "scenes/SceneActivator.h"
#include "sources/CaptureGraphSettings.h"
#include "sources/ScreenTarget.h"
#include "sources/SourceTimerState.h"
#include "sources/VideoItemFlashCB.h"
#include "sources/VideoItemWebBrowserCB.h"
#include "sources/VideoSourceDuplicationCB.h"
#include "sources/VideoSourcePlugin.h"
#include "sources/VideoSync.h"

class CCorvixGameSourceXML_src;
class CCorvixScriptDllCtx;
class CGlobalScriptContext;
class CVideoItemCefBrowserCB;
class CVideoItemFlashCB;
class CKRXMLParser2;
class CCorvixMavrenDlg;
class CVideoItem;
class CPictureLoader;
class CAsyncDownloaderUnk;
class CVideoPlaceConfig;
class CKRXMLParser;
class CXMLSerializeContext;
class ExtSourceEntry;

class CVideoSource : public IUnknown, public CUnknown, public CVideoSourcePlace, public ISceneEvents {
public:
    // Settings at their defaults; 'result' (optional) receives the construction's outcome.
    explicit CVideoSource(HRESULT* result = nullptr);
    ~CVideoSource() override;

    CORVIX_DECLARE_IUNKNOWN

    // The settings, then, for a group, its nested scene as the child "placement";
    // false when a group's element has none.
    bool Serialize(CXMLSerializeContext& context) override;

    // Mipmaps are built when asked for and always for a nested scene.
    bool WantsMipmaps() const;
    // The picture size: from the engine objects when they know it, else the stored
    // native size. A nonzero 'aspectMode' lets a known aspect ratio replace the size.
    bool GetNativeSize(SIZE& size, int aspectMode) const;
    // True when the orientation settings turn the picture a quarter turn.
    bool IsRotatedQuarter() const;

    // Throttles pointer moves forwarded into an interactive source to 'fps' a
    // second by the main window's clock; the first move always passes, and
    // every one below 1 fps.
    bool AllowFrame(float fps);

    // The main window; null until one owns the source, and once it ended. A page's
    // call on its browser's thread holds its lifetime.
    OwnerLink<CCorvixMavrenDlg> m_owner;
    // The items that show the source, in order. Each item enters and leaves the list
    // itself and is not held by it: the item holds the source.
    std::vector<CVideoItem*> m_itemList;
    // The scene a group source shows; every source has one, empty until it is a group.
    ComPtr<CVideoPlaceConfig> m_nestedScene;
    // While connected, the scene a scene source (type 11 or 12) shows stays active through this.
    CVideoPlaceConfigActivator m_sceneActivator;
    // Engine objects, set while the source is connected. A shared device takes
    // its entry's reader graph (only a hardware dump has one) as the source graph
    // and its capture graph as the second; every other source holds one graph,
    // the source graph. A road that may meet a device asks GetRunningGraph or the
    // two below, never the slots.
    ComPtr<IGraphBuilderEngine> m_sourceGraph;
    ComPtr<IGraphBuilderEngine> m_secondGraph;
    // The graph that runs the source: a shared device's capture graph, else the
    // one graph it holds. Every setting, control and query of the device goes here.
    IGraphBuilderEngine* GetRunningGraph() const;
    // A hardware dump's reader graph, which plays back what the device records; null otherwise.
    IGraphBuilderEngine* GetDumpReaderGraph() const;
    // Where the picture's effects run: the reader graph of a hardware dump, else the running graph.
    IGraphBuilderEngine* GetPictureGraph() const;
    ComPtr<IRenderEngineObject> m_engineObject;
    ComPtr<IRenderEngineObject> m_sceneObject;
    CString m_objectId;
    SIZE m_nativeSize{};      // what the source knows of its size when the engine cannot tell
    int m_screenMode = -1;    // effective screen-capture mode, chosen at connection
    bool m_positionTracking = false;
    int64_t m_lastGraphTime = 0;  // where the graph stood when its sync group last ran it
    bool m_animatedPicture = false;
    int32_t m_invisible = 0;  // written into the item objects, with the two filters
    // A replay output's picture: shown while the output's schedule is off.
    uint8_t m_replayVisible = 1;
    int32_t m_minFilter = 0;
    int32_t m_magFilter = 0;
    DWORD m_lastMoveTick = 0;  // GetTickCount of the last pointer move let through
    bool m_moveAccepted = false;
    bool m_audioOnly = false;
    // A scene source whose scene is past the scene limit, or named by an id that
    // does not parse: it shows no scene.
    bool m_sceneDisabled = false;

    // ---- Primary-view queries and playback times ----
    // Some item of the source is in the primary view's scene, directly or through a group item.
    bool IsInPrimaryView();
    // The items that show the source in scenes other than the holding scene.
    int CountItemsInRegularScenes() const;
    // Some item of the source is visible there: directly, or inside a group whose
    // item in that scene is visible too.
    bool IsVisibleInPrimaryView();
    // The playback position and duration (100-ns units) of the loaded media of the
    // source's graph; false when no media is loaded.
    bool GetMediaTimes(int64_t& position, int64_t& duration) const;
    // ---- What the items' render objects read of the source ----
    // The object the items draw and its id: the shown object when there is one,
    // else the engine object.
    IRenderEngineObject* GetShownObject() const { return m_sceneObject ? m_sceneObject.Get() : m_engineObject.Get(); }
    const CString& GetShownObjectId() const { return m_sceneObjectId.IsEmpty() ? m_objectId : m_sceneObjectId; }
    bool IsReadyToDisplay() const { return m_displayFlags[0] && m_displayFlags[1] && m_displayFlags[2]; }
    int32_t m_displayFlags[3] = {1, 1, 1};  // items draw the source only while all three are set
    bool m_limitedRangeVideo = false;        // video levels 16..235, which the items expand
    SIZE m_contentSize{};                    // the size page, movie or model content reported; 0 x 0 until then

    // ---- Connection: engine objects made from the settings and let go again ----
    // Connect (re)creates the engine objects; E_FAIL when the owner has no render engine.
    HRESULT Connect();
    void Disconnect();
    // A shared device whose entry started again: the graphs the entry runs now
    // take the places of those it let go of (a hardware dump gets a new reader).
    void TakeEntryGraphs();
    // Sets "item" and "type", the type refined from the path (TypeOfPath); does not reconnect.
    HRESULT SetMoniker(const wchar_t* path, uint32_t type);
    HRESULT ReloadItems();
    // Switches to another path and type: device and scene-file sources move their
    // items to another source, others change in place. Always S_OK.
    HRESULT ChangeSource(const wchar_t* path, uint32_t type);
    // Keeps the playback position and the content's configuration in the settings.
    void SaveContentState();
    void SaveSyncPosition();
    void RestoreSyncPosition();
    // The type a path shows as now: pictures and files are probed again.
    uint32_t RefineType(uint32_t type, const CString& path, bool& animated) const;
    // The type SetMoniker gives the source for 'type' and 'path' (no resource
    // picture): the one the path has for a file, page or picture, as every
    // connection and the next start read it.
    static uint32_t TypeOfPath(uint32_t type, const CString& path, bool& animated);
    // The page and base address that the main window's page name 'name' (of an
    // "html:" path) stands for, resolved without opening a window; false without
    // a main window.
    bool ResolveHtmlName(const CString& name, CString& page, CString& base) const;
    // Applies a settings document of a page or movie (a side file, a plug-in's
    // document, the parameters a page sends): the children of its root element.
    void ApplySideFileSettings(CKRXMLParser& document);

    static constexpr UINT kOpenItemConfigMessage = WM_USER + 10;  // wParam: the item

    CriticalSection m_sourceLock;          // guards m_connectedPath
    CString m_connectedPath;
    CriticalSection m_settingsLock;        // guards m_pageSettings
    std::map<CString, CString> m_pageSettings;
    CriticalSection m_webContentLock;      // guards m_webContentDownloads
    // The web content the page asked for ("GetWebContent"); each stops with the source.
    std::vector<ComPtr<CAsyncDownloaderUnk>> m_webContentDownloads;
    CString m_configSideFile;    // the configuration page found next to a page or movie
    bool m_showConfigRequest = false;  // set when an item was added from a path
    // The device state pages read as "activestate": 0 not active, 1 active, 2 not
    // present (as the own engine object reports them), and for a shared device its
    // entry's state shown as 3 no signal, 4 restarting, 5 dropped.
    uint8_t m_objectState = 0;
    int32_t m_useCount = 0;      // loaded items that use the source
    bool m_windowRefound = false;
    bool m_delayRebuilding = false;  // a rebuild the stream delay asked for is under way
    ScreenTarget m_screenTarget;  // the screen description as last read
    CCorvixGameSourceXML_src m_gameRecord;  // the game process a game source captures
    // ---- end of connection ----

    // ---- The capture-graph document of a file or device source ----
    // The "<configure>" document of the settings for the graph-builder engine.
    // 'flags' is the graph flags word of this document (CaptureGraphFlags). The
    // engine posts 'eventMessage' with 'instanceData' to 'eventWindow' (0: no
    // events). 'xml' is written only on success; the first failing write's or
    // allocation's HRESULT otherwise.
    static HRESULT BuildCaptureGraphXml(const CVideoSourcePlace& settings, CString& xml,
                                        const CaptureGraphSettings& graph, uint32_t flags, uint64_t eventWindow,
                                        uint32_t eventMessage, intptr_t instanceData);

    // After a graph of the source was set up: a video renderer that delivers studio
    // range makes the items expand it. S_FALSE without a graph, E_NOINTERFACE for
    // a full-range renderer.
    HRESULT CheckVideoRendererRange();
    // The capture-graph document of these settings for the source's own graph
    // (events to the main window, message 1048, the source as instance data).
    HRESULT BuildCaptureGraphDocument(uint32_t flags, CString& document) const;

    // ---- The engine object: its XML, the nested scene's region, the orientation wrapper ----
    // Describes the engine object for the working type and path (which may differ
    // from the settings), has the render engine create it and finishes its set-up.
    // S_FALSE for a scene-by-id source whose scene does not exist.
    HRESULT BuildEngineObject(uint32_t type, const CString& path, const CCorvixGameSourceXML_src* game);
    // A nested-scene source follows the scene it shows: its region of interest
    // becomes the box the scene's items cover.
    HRESULT OnSceneChanged(CVideoPlaceConfig* scene) override;
    // Applies the stored region again, after the engine object was rebuilt.
    virtual HRESULT UpdateRegionOfInterest();
    // Rebuilds what the items draw: the engine object itself, or the orientation
    // wrapper around it; then tells the duplication callbacks. Always S_OK.
    HRESULT BuildOrientationObject();

    // The mixer size of the main window of the first item; 0 x 0 without items.
    SIZE GetMixerSize() const;
    // The size at which a nested scene renders: its content bounds scaled by the
    // largest display extent of the items that show it.
    bool GetSceneNativeSize(SIZE& size) const;
    // The volume the source plays at, in percent.
    uint32_t GetEffectiveVolume(bool shown) const;
    // True when an item of the source is visible in the primary view's scene.
    bool IsShownInPrimaryView() const;

    // ---- Audio of the source graph (SourceAudio.cpp, SourceVolume.cpp) ----
    // The effects' settings; S_FALSE without graph or effect node, E_NOINTERFACE
    // when the node takes no parameters.
    HRESULT ApplyAudioDelay();
    HRESULT ApplyAudioGain();
    // The selected audio output into the graph and (its WASAPI device) the engine object.
    HRESULT ApplyAudioRenderTarget();
    // The graph's volume level; S_FALSE without a graph.
    HRESULT ApplyVolume();
    // Joins the group, or a new group of its own for none; E_OUTOFMEMORY.
    HRESULT JoinSyncGroup(CVideoSync* group);
    // Replaces the source graph (none: drops it) where its group's readers see it whole.
    void SetSourceGraph(IGraphBuilderEngine* graph);

    ComPtr<IRenderEngine> m_renderEngine;   // the main window's, set by the connection
    ComPtr<ICefBrowser> m_modelBrowser;     // the browser interface of a "3ds" object
    CString m_sceneObjectId;                // what the items draw
    CString m_lastObjectXml;                // the text the engine object was last made from
    float m_regionOfInterest[4] = {0, 0, 1, 1};
    uint32_t m_resourcePicture = 0;         // nonzero: the picture is this resource of the program
    // Decodes the program's picture resource (a "PNG" resource) into 'picture'.
    HRESULT LoadResourcePicture(CPictureLoader& picture, DWORD flags) const;
    // Shows the program's picture 'resource': a media file or picture type
    // becomes 4 when the resource decodes, else 1.
    void SetResourcePicture(uint32_t resource, uint32_t type);
    int32_t m_renderFix = 0;                // game options found at connection
    CString m_windowFilter;
    DWORD m_processId = 0;                  // the captured process and window
    HWND m_window = nullptr;

    // ---- Game and window capture targets (SourceGameTarget.cpp) ----
    // A window captured through the hook: its record from the main window's game
    // list; S_FALSE when the list has none, a parse failure as it is.
    HRESULT ReadWindowCaptureTarget(const CString& path);
    // The hooked game the description wants, with its options; the related
    // process of "gsrelatedparents" is kept with a handle that only waits.
    void LookUpGameProcess(const CString& path);
    // 1 when the game list holds a target for the source that it does not show
    // yet (any target while it is not connected); else 0. A timer tick passes
    // the process snapshots its searches share.
    int FindCaptureTarget(const CCorvixGameSourceXML& games, GameSearchProcesses* processes = nullptr);
    // The kept process while it runs; else 0.
    DWORD GetLiveProcessId() const;
    DWORD m_gameProcessId = 0;
    UniqueHandle m_gameProcess;             // SYNCHRONIZE only
    std::vector<ComPtr<IVideoSourceDuplicationCB>> m_duplicationCallbacks;

    std::unique_ptr<CWnd> m_controlHost;    // hosts the web-browser control of a page

    // --- Property interface: the source's dispatcher, its queries and device controls.
    // A request with change events for the items that show the source; 'value' is
    // read on a set and replaced by the answer on a get.
    // 'refusal', when given, gets the words of a refused value.
    HRESULT PropertyCall(const wchar_t* name, CString& value, int get, int level, CString* refusal = nullptr);
    // A set on the source alone (the value is copied; nothing is written back).
    HRESULT SetProperty(const wchar_t* name, const wchar_t* value, int level);
    // The source's names; HRESULT_FROM_WIN32(ERROR_NOT_FOUND) for a name it does not know.
    HRESULT DispatchSourceProperty(const wchar_t* name, CString& value, int get, int level, CString* refusal = nullptr);
    // Names without "prop:": settings remembered per device, statistics, the sync
    // group, run-time queries and the controls of a capture device.
    HRESULT DispatchSourceQuery(const wchar_t* name, CString& value, int get, int level);
    // True when an item that shows the source has subscribers under the empty name.
    bool AnyItemHasEventHandlers();
    // The camera record of this device in the presentation, created when missing;
    // null without a main window.
    CVideoPlaceGlobalCam* GetDeviceSettings();

    CSyncGroupLink m_syncGroup{this};
    SourceTimerState m_timerState;  // what the main window's timers watch
    // What follows the end of the media: 2 (play again) for a playlist of fewer
    // than two entries, else "OpWhenFinished".
    int32_t GetPlaylistMode() const { return !m_fileList.empty() && m_fileList.size() < 2 ? 2 : m_opWhenFinished; }
    // Run-time readings of the property tables.
    int32_t m_dcCaptureDisabled = 0; // window-DC capture is off for this source
    CString m_pageParams;            // "SetParams": the parameter text the page or movie last gave ("SwfParams")
    bool m_dllGranted = false;       // the stored DLL grant matches the content
    // --- end of the property interface block

    // ---- Page and movie content (WebPageSetup.cpp, SourceContentCalls.cpp) ----
    // Connects a new page engine object to the studio: callback, browser set-up,
    // configuration text, grant, load and zoom.
    HRESULT SetupWebPageSource(const CString& path);
    // The content's function with one text argument or none; 'result' is kept
    // when the content gives no answer.
    HRESULT InvokeContentFunction(CString& result, const wchar_t* function, const wchar_t* argument);
    HRESULT ExecuteScript(const wchar_t* script);
    // The address of the content's configuration page: a movie's or a control
    // page's "GetConfigurationPage" answer, or the "ConfigurationPage" a page set
    // (E_FAIL when it set none); E_UNEXPECTED without content.
    HRESULT GetConfigurationPage(CString& page);
    // Get<name> or Set<name> ("Configuration" without a name).
    HRESULT CallContentGetSet(CString& value, bool get, const wchar_t* name);
    HRESULT SetContentVolume(int32_t volume);
    // The web-browser control's document window into m_browserWindow (none when
    // the document has none), after the sources of the items' replacements.
    // E_UNEXPECTED without the control, E_FAIL without an HTML document.
    HRESULT UpdateBrowserWindowHandle();
    // Types 6, 8 and 9: the content size to the engine object; E_UNEXPECTED otherwise.
    HRESULT UpdateContentSize();
    // 0 when the browser size now follows the first user item, 1 without items.
    int UpdateBrowserSizeFromItems();
    // Whether the page has a browser size of its own ("BrowserSize", both sides at least 1).
    bool HasBrowserSize() const { return m_browserSizeX >= 1 && m_browserSizeY >= 1; }
    // "UpdateLocalProperty(name, value, item id)" to each page the source has.
    HRESULT NotifyLocalProperty(const wchar_t* name, const wchar_t* value, const wchar_t* itemId);
    // Whether a caller of that level may point the source at 'path' of 'type':
    // below the grant's level the part of the address after its identity (the
    // configuration the page reads) of content with rights (a grant, or a page
    // of the program's own origin) changes only for a caller with those rights.
    bool MayChangePathAt(const CString& path, uint32_t type, int64_t callerLevel) const;
    // The grant text of the content's identity; the key text of "EncryptString".
    HRESULT ComputeDllGrant(CString& grant) const;
    // Marks the source granted exactly when its stored grant is its identity's;
    // run whenever the path or the grant changes.
    void UpdateDllGrantFlag();
    // The path was just set by a caller of that level: at the grant level it is
    // the program's own content (m_fullAccessPath); below it other content is not.
    void NotePathStoredAt(int64_t callerLevel);
    HRESULT MakePageKeyText(CString& key);
    // The owner lock of the first item (the main window's scene lock); null without items.
    CriticalSection* GetOwnerLock() const;
    // Marked granted while the page shown is of the granted address's origin (a
    // movie: always, it shows only its file), or the main window grants every
    // page. Every check of the grant asks here.
    bool MayCallDlls() const;
    // Fires "OnDllGrantRequestForSource" with the item list; E_ACCESSDENIED.
    HRESULT RequestDllGrant();
    // Under the settings lock: a page setting; false when the page stored none.
    bool GetPageSetting(const wchar_t* name, CString& value);
    void SetPageSetting(const wchar_t* name, const wchar_t* value);

    ComPtr<IWebBrowser2> m_webBrowser;                        // the web-browser control of an "activex" page
    ComPtr<IOleInPlaceObjectWindowless> m_webBrowserWindowless;
    ComPtr<CVideoItemWebBrowserCB> m_webBrowserCallback;      // its external object
    HWND m_browserWindow = nullptr;  // the web-browser control's document window, input goes there
    ComPtr<ICefBrowser> m_pageBrowser;                        // the browser of a "cef" page
    ComPtr<CVideoItemCefBrowserCB> m_pageCallback;
    ComPtr<CCorvixScriptDllCtx> m_scriptContext;              // the page's plug-in call context
    ComPtr<CGlobalScriptContext> m_customDllContext;          // made on the first granted plug-in call
    CString m_pendingDllList;                                 // a "LoadDll" list waiting for the grant
    SIZE m_renderSize{};                                      // what the page asked with "SetRenderParams"

    // ---- Setters: settings into the engine object and graph nodes, device state
    // back into the camera records (SourceSetters.cpp, SourceDeviceSettings.cpp).
    // S_FALSE: nothing to do (no engine object, no graph, another type, no node);
    // E_UNEXPECTED: the operation needs a graph or type the source lacks.
    HRESULT ApplyDeinterlace();
    // With 'recreate' the surface options go to the engine object as a parameter object.
    HRESULT ApplyGameCaptureParams(bool recreate);
    // With 'reconnect' the source connects again and its scenes refresh.
    HRESULT ApplyScreenCaptureParams(bool reconnect);
    // The game-capture parameters and the volume again, then each item's Flash
    // background, colour matrices and transform.
    void RefreshItemLooks();
    // The window target checked again and the display name renewed; the re-found
    // flag is kept (RefreshScreenCaptureTarget) or only answered (QueryScreenCaptureState).
    HRESULT RefreshScreenCaptureTarget();
    // A screen source's name follows its description (the window or region it
    // captures) while it is the description's own text; a name given to it stays.
    bool NameFollowsScreenDescription() const;
    // 'windows': the top-level windows a timer tick lists once for all its sources.
    HRESULT QueryScreenCaptureState(bool& refound, WindowSnapshot* windows = nullptr);
    // The "KRStreamDelay" effect; a device whose graph lacks the effect it now needs
    // (or has one it no longer needs) rebuilds itself ("refresh").
    HRESULT ApplyStreamDelay();
    HRESULT ApplyTobiiEnable();
    HRESULT ApplyTobiiParams();
    HRESULT ApplyTriDefSmartCam();
    HRESULT ApplyLiveSourceExt();
    // Once: the items rebuild their render objects and the scenes refresh; S_FALSE after.
    HRESULT NotifyItemsReady();
    // A scene-by-id source takes the name of the scene it shows.
    HRESULT UpdateSceneSourceName();
    // The running device's format and settings (or the settings alone) into the
    // camera record of its object id, when there is one. E_UNEXPECTED without a graph.
    HRESULT SaveDeviceFormatAndSettings();
    HRESULT SaveDeviceSettings();
    // The graph of a preloaded device entry that settings are read from and applied to.
    static ComPtr<IGraphBuilderEngine> DeviceEntryGraph(const ExtSourceEntry& entry);
    // The device settings of the entry's graph into the record.
    static HRESULT CaptureDeviceSettings(const ExtSourceEntry& entry, CVideoPlaceGlobalCam& record);
    // A prepared hardware encoder gets its saved settings back before its graph goes.
    static HRESULT UpdateHwEncoderPin(ExtSourceEntry& entry);
    // The window target of a screen capture is captured through its DC.
    bool UseWindowDcCapture() const;
    bool m_itemsReady = false;
    // --- end of the setters

    // ---- Flash movie (FlashSetup.cpp) and the PowerPoint plug-in ----
    // Connects the movie player of a new "activex" object: event sink, movie,
    // variables, configuration. Fails only for no sink, a failed advise or no movie.
    HRESULT SetupFlashControl(const CString& path);
    // Unadvises the event sink, which then forgets the source.
    void DetachFlashSink();
    static CString GetSwfWrapperPath();  // "SwfWrapper.swf" in the program's folder
    DWORD m_flashLoadWaitMs = 5000;  // the longest wait for a movie to load
    ComPtr<IDispatch> m_flashControl;                         // the player, called by member name
    ComPtr<IOleInPlaceObjectWindowless> m_flashWindowless;
    ComPtr<CVideoItemFlashCB> m_flashSink;
    ComPtr<IConnectionPoint> m_flashEvents;                   // where the sink is advised
    DWORD m_flashCookie = 0;
    bool m_swfWrapped = false;                                // the movie plays inside the wrapper movie
    std::unique_ptr<CVideoSourcePlugin> m_plugin;             // the PowerPoint plug-in of a type 10 source

private:
    HRESULT BuildEngineObjectOfType(uint32_t type, const CString& path, const CCorvixGameSourceXML_src* game);
    HRESULT WriteCommonAttributes(CKRXMLParser2& xml);
    HRESULT WriteScreenAttributes(CKRXMLParser2& xml, const CString& path, uint32_t& type);
    HRESULT WriteGameAttributes(CKRXMLParser2& xml, const CCorvixGameSourceXML_src& game);
    HRESULT WriteSceneAttributes(CKRXMLParser2& xml, uint32_t type);
    HRESULT BuildPictureObject(CKRXMLParser2& xml, const CString& path);
    HRESULT CreateEngineObject(CKRXMLParser2& xml, const void* pixels, bool partial);
    HRESULT FinishEngineObject(uint32_t type, const CString& path, const CCorvixGameSourceXML_src* game);
    // The graph of a media file (type 1) or live device (type 2) that feeds the
    // engine object, started or handed to the sync group (SourceMediaGraphs.cpp).
    HRESULT BuildSourceGraph(uint32_t type, const CString& path);
    HRESULT BuildFileGraph(const CString& path);
    HRESULT BuildDeviceGraph();
    HRESULT BuildGraphForObject(IGraphBuilderEngine* graph, const CString& document, bool bindAllocator);
    // The region written into the last object XML and sent to the engine object.
    HRESULT ApplyRegionOfInterest();
    CVideoPlaceConfig* FindSceneById(const CString& id) const;
};

// A new source in 'place' (released first). The constructor's failure is returned
// with the source still handed out; E_OUTOFMEMORY when it cannot be allocated.
HRESULT CreateVideoSource(ComPtr<CVideoSource>& place);

// The source type of a path: inline content, pictures, pages, movies, models,
// presentations and otherwise media files. 'animated' is set for a ".gif" picture.
void DetectSourceType(const CString& path, uint32_t& type, bool& animated);

// Nested-scene and orientation arithmetic on item rectangles ({left, top, right,
// bottom} as fractions of a mixer of the given size). The source applies it to the
// items that show it and to its own scene's content bounds.
//
// One item's display extent: its width and height as fractions of the mixer, the
// two exchanged in mixer terms when its canvas stands a quarter turn; the smaller
// of the two when it keeps its aspect, else the larger. 0 on an empty mixer.
double NestedSceneItemExtent(const float rect[4], int rotateCanvas, bool keepAspect, SIZE mixer);
// The size at which a nested scene renders: the content bounds scaled by the
// largest extent, in mixer pixels, rounded.
SIZE NestedSceneSize(const float bounds[4], double extent, SIZE mixer);
// Turns a rectangle a quarter turn about its centre: the new width is the old
// height in mixer terms and the other way round. Unchanged on an empty mixer.
void TurnRectQuarter(float rect[4], SIZE mixer);

// "obj-{GUID}-N" with a new GUID and the next process-wide object number.
HRESULT MakeUniqueObjectId(CString& id);

// The device settings of a running capture graph into a camera record: crossbar
// routes, the saved states of the video and audio sources, camera-control and
// picture values. A value that cannot be read keeps the record's text. E_POINTER
// without a graph.
HRESULT CaptureGraphDeviceSettings(IGraphBuilderEngine* graph, CVideoPlaceGlobalCam& record);
// The record's crossbar routes and camera-control and picture values applied to
// the capture graph's nodes.
void ApplyRememberedDeviceControls(IGraphBuilderEngine* graph, const CVideoPlaceGlobalCam& record);

// The object's saved IPersistStream state as base64 (empty for an empty state).
// 'text' is written only on success.
HRESULT SavePersistStreamAsBase64(IUnknown* object, CString& text);
