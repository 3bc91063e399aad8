// CCorvixMavrenDlg: the studio's main window and the owner of its run-time state.
// Its operations are split by topic over several files (MainDlg*.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "app/CorvixTarvelloHookThr.h"
#include "core/CallbackOwner.h"
#include "core/KRRegParser.h"
#include "core/SliceDeadline.h"
#include "html/CorvixMavrenOverlayLayer.h"
#include "html/UIEvent.h"
#include "interfaces/RenderEngine.h"
#include "interfaces/ScriptPlugin.h"
#include "mainwindow/AppEventQueue.h"
#include "mainwindow/CorvixMavrenDlgUIEvent.h"
#include "mainwindow/CorvixMavrenEventThread.h"
#include "mainwindow/CorvixMavrenView.h"
#include "mainwindow/EarlyWriteMoment.h"
#include "mainwindow/MainDlgAudio.h"
#include "mainwindow/MainDlgGameControl.h"
#include "mainwindow/MainDlgOptions.h"
#include "mainwindow/MainDlgOutputs.h"
#include "mainwindow/MainDlgPages.h"
#include "mainwindow/MainDlgPlugins.h"
#include "mainwindow/MainDlgKeyShare.h"
#include "mainwindow/MainDlgStartup.h"
#include "mainwindow/MainDlgTimers.h"
#include "mainwindow/FileVersion.h"
#include "mainwindow/MovableOverlayWindow.h"
#include "mainwindow/Settings.h"
#include "core/ThreadAffinity.h"
#include "mainwindow/CarriedShowChanges.h"
#include "mainwindow/ShowChanges.h"
#include "mainwindow/ShowCheck.h"
#include "mainwindow/ShowKeyWriter.h"
#include "mainwindow/ShowTextPieces.h"
#include "model/CorvixMavrenData.h"
#include "model/ExtSourceEntry.h"
#include "model/KREffectTransitionList.h"
#include "model/TrackHtmlWindowList.h"
#include "outputs/ChannelDescription.h"
#include "outputs/CorvixMavrenCamFormat.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Dialog.h"
#include "platform/Handles.h"
#include "scenes/CorvixMavrenEventHandlers.h"
#include "scenes/VideoPlacementXML.h"
#include "sources/CaptureGraphSettings.h"
#include "sources/ScreenTarget.h"
#include "views/VideoThread.h"

class CCamerasShareMsg;
class CKRXMLParser2;
class CKeyValueNode;
struct IVMRSurfaceAllocator9;
class CVideoItem;
class CKRXMLParser;
class CXMLSerializeContext;
class CVideoSource;
class CVideoSourcePlace;

// The application event subscriptions of pages (the empty name: every event).
class CAppEventHandlers : public CCorvixMavrenEventHandlers {
public:
    ~CAppEventHandlers() { ClearEventHandlers(); }
};

// The UI event queue (message 0x411) carries work from any thread to the
// window's own.
class CCorvixMavrenDlg : public CDialog, public CUIEventHandler {
public:
    static constexpr UINT kTemplateId = 102;
    static constexpr UINT kIconId = 128;
    static constexpr UINT kFullAccess = 255;

private:
    const std::shared_ptr<CallbackOwner<CCorvixMavrenDlg>> m_lifetime =
        std::make_shared<CallbackOwner<CCorvixMavrenDlg>>();
    // The window's thread's inbox: the last references of what belongs to that
    // thread, let go of on another, go there.
    const std::shared_ptr<ThreadReleases> m_threadReleases = ThreadReleases::OfThisThread();

public:

    // Construction flags.
    enum : uint32_t {
        kFlagRenderEngine3 = 0x1, kFlagEvr = 0x2, kFlagNoCopyFilter = 0x4, kFlagW8MipMaps = 0x8,
        kFlagMediaFoundation = 0x10, kFlagHtmlProperties = 0x20, kFlagNoRegistry = 0x40, kFlagHtmlPanel = 0x80,
        kFlagMediaEngine = 0x100, kFlagEvrHwCapture = 0x200, kFlagDx11Renderer = 0x800, kFlagDx11Scaler = 0x1000,
    };
    // The settings key under HKEY_CURRENT_USER when none is given.
    static const wchar_t kDefaultRegistryRoot[];
    // Numbers tried for the instance mutex before construction gives up.
    static constexpr uint32_t kMaxInstances = 256;

    // 'registryRoot' is a key under HKEY_CURRENT_USER (the program's own key when
    // null); 'channel' names the virtual-camera channel (none: one is made up).
    // A failure that ends construction early (the views, the instance mutex) is
    // written to 'result'; the caller then deletes the object.
    CCorvixMavrenDlg(CWnd* parent = nullptr, const wchar_t* registryRoot = nullptr, uint32_t flags = 0,
                     const wchar_t* channel = nullptr, HRESULT* result = nullptr,
                     ICorvixScriptDllPropertyBag* propertyBag = nullptr);
    ~CCorvixMavrenDlg() override;
    // The window's lifetime as the parties that reach it from other threads hold
    // it (a page's call on its browser's thread, a plug-in's, a component's):
    // the window's end detaches it first, waiting for the calls inside.
    const std::shared_ptr<CallbackOwner<CCorvixMavrenDlg>>& Lifetime() const { return m_lifetime; }
    const std::shared_ptr<ThreadReleases>& ThreadReleasesOfWindow() const { return m_threadReleases; }

    // ---- The control surface (MainDlgProperties.cpp) ----
    // Reads a named property at the caller's level into a new BSTR; S_FALSE of
    // the dispatcher is S_OK. A failure leaves 'value' untouched.
    virtual HRESULT GetProperty(const wchar_t* name, BSTR* value, UINT level);
    // Writes a named property; a successful write that is not "html:" reports
    // "OnPropertyChange" with the value read back to pages and automation clients.
    virtual HRESULT SetProperty(const wchar_t* name, const wchar_t* value, UINT level);
    // The property dispatcher: the value is read on a set and filled on a get.
    // E_ACCESSDENIED for a black-listed name or a level below the property's,
    // E_NOTIMPL for a name or direction not served.
    HRESULT AccessProperty(const wchar_t* name, CString& value, int get, UINT level);
    // Start-up: the black lists from the application's settings, each a list of
    // names separated by '|' (an entry ending in ':' refuses a prefix). The
    // property lists refuse gets, sets or both; the function list commands.
    void SetBlackLists(const wchar_t* propertyGet, const wchar_t* propertyPut, const wchar_t* property,
                       const wchar_t* functions);
    // The black lists of the application's settings "blacklist_appprop_get",
    // "blacklist_appprop_put", "blacklist_appprop" and "blacklist_appfunc":
    // every main window applies them once its starting properties are set.
    void ApplyBlackListSettings();
    // Whether the function black list refuses the command 'word' (its entry or
    // the word's with ':'): every road to what a command does asks this.
    bool BlackListRefusesCommand(std::wstring_view word) const;
    // The command interpreter (MainDlgCommands*.cpp): modifiers, then a command
    // word with its colon arguments; 'text' may be null. E_POINTER for no
    // command, E_ACCESSDENIED below the command's level or for a black-listed
    // command, E_NOTIMPL for one not served.
    virtual HRESULT Call(const wchar_t* command, const wchar_t* text, UINT level);
    // The command itself, without the keeping of its words (Call's).
    HRESULT RunCommand(const wchar_t* command, const wchar_t* text, UINT level);
    // Whether the control surface has a property of that name, or a command of
    // that word (after its modifiers), whatever the state of a window: a
    // client's studio answers a name it does not serve before its window exists
    // as it does afterwards.
    static bool ServesProperty(const wchar_t* name);
    static bool ServesCommand(const wchar_t* command);
    // When a write a client made before its window existed takes effect
    // (MainDlgEarlyWrites.cpp).
    static EarlyWriteMoment MomentOfEarlyWrite(const wchar_t* name);
    // A write of a setting of the process's own, without a window; E_INVALIDARG
    // for any other name, E_ACCESSDENIED for one the user's set black list names.
    static HRESULT SetProcessProperty(const wchar_t* name, const wchar_t* value);
    // Opens the help document "<program folder>\CorvixMavren\CorvixMavren.pdf"
    // (quoted) with the shell; the arguments are ignored (MainDlgMenuCommands.cpp).
    // A manual that is not there, or that nothing opens, is told in the log and
    // in a box, and answered.
    virtual HRESULT OpenHelp(const wchar_t* arguments = nullptr);
    // ---- What the commands reach of the presentation and the outputs ----
    // The presentation changed since it was last loaded or saved: once the
    // presentation is ready, the views' frame counters reset and the stored
    // presentation is rebuilt (MainDlgMessages.cpp). S_FALSE before that.
    HRESULT OnPresentationModified();
    // Whoever embeds the window may be told each time the stored presentation is
    // rebuilt; the notification option kNotifyNoPresentationChange holds it back.
    using PresentationChangedCallback = void (*)(void* context);
    void SetPresentationChangedCallback(PresentationChangedCallback callback, void* context);
    static constexpr uint32_t kNotifyNoPresentationChange = 0x40;
    uint32_t m_notificationOptions = 0;
    // Outputs: "startstream" stores a whole output or nothing; "stopstream" without
    // a name stops every stream output, an unknown name is S_OK. The virtual-camera
    // forms do the same for the outputs of the virtual camera.
    HRESULT StartStream(const wchar_t* channel);
    HRESULT StopStream(const wchar_t* name);
    HRESULT StartStreamVCam(const wchar_t* channel);
    HRESULT StopStreamVCam(const wchar_t* name);
    // Hands metadata to the writer of every stream output (channel U+0001), under
    // the outputs lock; a graph without a writer node ends the walk with its failure.
    HRESULT SendMeta(const wchar_t* metadata);
    HRESULT StartAds(const wchar_t* adsXml);

    // ---- Settings (MainDlgSettings.cpp) ----
    // Saves CSettings to the registry store; S_OK without doing so under the
    // no-registry flag.
    HRESULT SaveSettings();
    // The scenes changed: the "Placements" setting is made anew from the scene
    // list's document, and the presentation-changed callback is told now. The
    // text itself is made when read or once the studio is idle
    // (MainDlgPresentationText.cpp).
    HRESULT BuildPresentationXml();
    // Where the change is not named: the scenes the views show (and the sources
    // of their items), where the user and the views' panels work.
    void MarkPresentationChanged();
    // Every change of scenes, items, presets and their rows comes here: the
    // stored text is out of date where the change says, and the timer that
    // makes it is (re)armed. Any thread: a change found on another thread than
    // the window's is carried to it (kShowChangesCarriedMessage).
    void NoteShowChange(const ShowChange& change);
    static constexpr UINT kShowChangesCarriedMessage = WM_APP + 3;
    LRESULT OnShowChangesCarried(WPARAM, LPARAM);
    // Makes the stored text from the scenes when it is out of date, each scene's
    // part only when a change touched it; whether it did.
    bool BuildPresentationXmlIfChanged();
    // For a settings save: the scenes due are made for a slice of time at most;
    // whether all were (else the idle moment, its timer set by the change,
    // makes the rest and sends the show).
    bool MakeSceneElementsForASave();
    // The scenes the changes recorded since the last call touched are due to be
    // made again, with 'unmade' those without an element too.
    void MarkSceneElementsDue(bool unmade);
    // Makes the due scenes' elements, the first whatever the deadline and no
    // other it has no time left for (none: all of them); whether none is left.
    bool MakeDueSceneElements(const SliceDeadline& deadline);
    // The whole show's check (MainDlgShowSweep.cpp): after the idle moment that
    // wrote what the record named, and every sweep period whatever changed,
    // every scene's element is made again a few scenes at a time (timer 111)
    // and one that differs from its kept element is kept and written, its road
    // logged once as one that recorded nothing.
    static constexpr UINT_PTR kShowSweepTimer = 110;
    static constexpr UINT_PTR kShowCheckTimer = 111;
    void OnShowSweepTimer();
    void OnShowCheckTimer();
    // Begins the round the check owes, when none runs.
    void StartOwedShowCheck();
    // Makes the scenes the round has still to check, until 'deadline' once one
    // is made; whether none is left.
    bool CheckSceneElements(const SliceDeadline& deadline);
    // The round's next slice comes at once while nothing else waits for the
    // window (a message to itself), else after the window's other messages (its
    // timer's, which comes after input, painting and other timers).
    void ContinueShowCheck();
    static constexpr UINT kShowCheckSliceMessage = WM_APP + 4;
    LRESULT OnShowCheckSlice(WPARAM, LPARAM);
    // The round is over: the text is put together (the show's own values are
    // made with every text) and written when nothing recorded waits for its idle moment.
    void FinishShowCheck();
    // Logs the road, the first time it is found, as one that recorded nothing.
    void NoteUnrecordedRoad(const std::wstring& road, const CString& where);
    // The stored presentation text, made first when it is out of date, and
    // joined from its pieces when they are newer than "Placements".
    const CString& PresentationXml();

    // ---- The show on the settings key, and other studios there (MainDlgKeyShare.cpp) ----
    // Marks the key as used by this studio; one that another running studio
    // marked already is told (log and start-up box).
    void MarkKeyInUse();
    // Once the studio settles after a change (the presentation timer), the show
    // is sent to the key when it differs from what was sent last, so that a
    // killed studio keeps it there; only after start-up read the key's show.
    void WriteShowToKey();
    // The window's thread: the text last made goes to the key unless it was
    // sent already: the writer's thread joins and writes it (WriteShowText),
    // the window's only once the writer has finished.
    void SendShowToKey();
    // Under the writer's lock, on any thread: the text goes to the key unless
    // the key holds it already; a show another studio saved there since this
    // one read or wrote it is copied beside it first.
    void WriteShowText(const CString& text);
    // Who saved the show the key holds ("Placements saved by"); empty for none.
    CString ShowSaverOnKey();
    // Under the writer's lock: whether the key holds the show this studio last
    // read or wrote; a show another studio ('savedBy') saved there instead is
    // copied beside it and told.
    bool KeyHoldsKnownShowElseKeepIt(const CString& savedBy);
    // The studio's last show reaches the key, once: at its end, and as soon as
    // its window is gone, for a window whose deletion waits for a frame below
    // (a box of its own) that may never return before the program is ended.
    void KeepShowAsItEnds();
    // Under the writer's lock: the text is what the key holds, saved by this studio.
    void NoteShowWritten(const CString& text);
    // The window's thread: whether the stored text is not the one last sent to
    // the key (or that failed), and the stored text is sent.
    bool ShowDiffersFromKey();
    void NoteShowSent();
    // The value under the settings key that holds the show.
    static constexpr wchar_t kShowValue[] = L"Placements";
    // The name for a kept copy of the show: 'prefix', the time and ")", with a
    // number added when a value of that name is there already.
    CString NewKeptValueName(const wchar_t* prefix);
    // How a user gets a kept value back, for the box and the log: the program's
    // word, whole on one line as it is run here, that writes it to a file which
    // File > Load presentation... opens.
    CString KeptShowAdvice(const CString& valueName, bool mayNeedMending) const;
    // A value under the settings key by its full name, the key's included.
    CString KeptValuePath(const CString& valueName) const;
    // Every live view ends its transition; the first view loads the named one
    // (a list effect, "stinger:" or "luma:" media). The name is kept when it
    // loaded or cannot load yet, else the stored name is cleared. S_OK.
    HRESULT SetTransition(const wchar_t* transition);
    // The stored transition loaded anew (its list or its media changed).
    HRESULT ReloadTransition();

    // ---- Outputs (MainDlgOutputs.cpp) ----
    // The output's "KRStreamCorrInfo" effect node, else its "FileWriter" node.
    // E_INVALIDARG for an unknown channel, E_UNEXPECTED when it has no graph.
    HRESULT GetOutputDuplicationObject(const wchar_t* channel, IUnknown** object);
    HRESULT GetOutputGraph(const wchar_t* channel, IGraphBuilderEngine** graph);
    // The output's hardware-encoder ("encode") object.
    HRESULT GetOutputSourceCtx(const wchar_t* channel, IUnknown** object);

    // ---- Script contexts (MainDlgScriptContexts.cpp) ----
    // Creates the context's hidden page (once the main window exists) and loads its page text.
    HRESULT StartScriptContextPage(CGlobalScriptContext* context);
    void RemoveScriptDllContext(const wchar_t* name);
    void RunScriptInScriptContexts(const wchar_t* script);

    // ---- Script plug-in lists (MainDlgScriptPlugins.cpp) ----
    // No name: the default list (internal: the internal one). A name: the named
    // list, made on demand when 'create' is set. The list found takes the
    // window's signature and folder settings. E_INVALIDARG when there is none.
    HRESULT GetScriptDllContext(ComPtr<CGlobalScriptContext>& list, const wchar_t* name, bool create,
                                bool internal = false);
    // A list of its own for a web-page source: signatures required, relative
    // paths left relative.
    HRESULT CreateCustomDllContext(ComPtr<CGlobalScriptContext>& list);
    // The "FileVersion" of a plug-in DLL, read as data (no code runs); false with
    // "load error %u" when it cannot be read.
    bool GetScriptDllVersion(CString& text, const wchar_t* path);
    // A call to the public list, then (when nothing answered and asked) to the
    // internal one; the last answer.
    int CallScriptPlugin(ICorvixScriptDllContext* context, const wchar_t* name, BSTR* arguments, UINT count,
                         BSTR* reply, bool tryInternal);

    // ---- Audio controls of the views (MainDlgAudio.cpp) ----
    void SetMicButtonState(int state);
    void SetSpeakerButtonState(int state);
    void SetMicVolume(int position);
    void SetSpeakerVolume(int position);
    void SetMicVolumeRange(int maximum);
    void SetSpeakerVolumeRange(int maximum);

    // ---- Audio graphs and inputs (MainDlgAudioGraphs.cpp, MainDlgAudioInputs.cpp) ----
    // Rebuilds every audio graph (InitAudioMeters); its result.
    HRESULT FreeAudioResources();
    // The meters, input, split and monitor graphs from nothing; the first failure.
    HRESULT InitAudioMeters();
    // The application track graph (multi-track recording with the application track).
    HRESULT BuildLoopbackMixGraph();
    // The monitor graph; S_FALSE without meters graph, S_OK and none without a target.
    HRESULT BuildAudioRenderGraph();
    // Replaces the input mix devices from a "devices" document: below full access
    // only with the same ids in the same order (E_INVALIDARG changes nothing); full
    // access with no list installs the one "default" input. Re-binds the inputs, or
    // rebuilds the graphs when there are more than they were built for.
    HRESULT UpdateAudioInputMixDevices(const wchar_t* xml, bool fullAccess);
    // Input mixing (MainDlgAudioMixing.cpp). One input record on one loopback-mix
    // effect node (none: nothing); with 'device' the record's one-shot device
    // volume and mute go to the device and are then cleared. S_OK.
    HRESULT ApplyMixDeviceToFilter(IUnknown* node, CKRAudioInputMixDev& record, bool device);
    // The views' audio controls and every input's effects follow the input list;
    // the per-input graphs are named. E_UNEXPECTED without the meters graph.
    HRESULT BuildAudioMixDevices();
    // The device volumes given by a walk over a copy of the inputs, kept in the inputs.
    void KeepDeviceVolumesGiven(const std::vector<CKRAudioInputMixDev>& applied);
    // "CaptureMic" mutes the meters graph's capture, "MicVolume" levels its enabled
    // inputs (else the capture filter itself); S_FALSE without the meters graph.
    HRESULT SetAudioInputMute();
    // The split graph is muted while neither output wants the mixed audio.
    HRESULT UpdateMixSourceMute();
    // The application process's audio ("pid:%u"), or none, in the application
    // track graph; E_UNEXPECTED without that graph.
    HRESULT SetupApplicationAudioCapture();
    HRESULT UpdateVCamState();
    void ReleaseAudioGraphs();  // stops the meters' relay first
    ComPtr<IUnknown> AudioGraphClock() const;
    static constexpr UINT kMetersMessage = 1045;

    // ---- Views and pages (MainDlgViews.cpp) ----
    // Resets the frame counters of the sources of a view's scene, reading them
    // from the engine objects with 'read'. S_FALSE for no such view, E_FAIL
    // without a scene.
    HRESULT ResetViewFrameStats(int viewIndex, int read);
    // The inline page registered under the key whose "htmlurl:" is 'url'; 'text'
    // is left as it is when there is none.
    void FindInlineHtmlForUrl(CString& text, const wchar_t* url);
    void FireEvent(const wchar_t* script, const wchar_t* name);
    // The page of the first view's bottom panel while it shows one, else null.
    CControlHtmlDlg* FirstViewPanelPage();
    // Hosts a view's window in 'host'; false for a bad index, a view without a
    // window, or one that another host holds.
    bool AttachView(int viewIndex, HWND host);
    // Places a view's window inside its host (or the window that holds it).
    void UpdateViewWindowRect(CCorvixMavrenView& view);
    // The window that holds a view that no page hosts: its own window, else the main window.
    HWND ViewHolder(const CCorvixMavrenView& view) const;
    // The smallest outer size of the main window at which the panel it lays out
    // under the first view is whole; 0,0 when it lays out none.
    SIZE SmallestWindowSize() const;

    // ---- Construction steps (CorvixMavrenDlg.cpp, MainDlgInstance.cpp, MainDlgSettings.cpp) ----
    HRESULT CreateViews();
    // Takes the first free instance number; the failure of the last try when
    // none of kMaxInstances numbers gives a mutex.
    HRESULT TakeInstanceMutex(const wchar_t* channel);
    void MakeChannelName(const wchar_t* channel);
    // Whether a capture device of this program serves the instance's static source.
    static bool HasStaticSourceDevice(uint32_t instance);
    // A new GUID as text: UuidToString's RPC form (lower-case), or with
    // 'withoutBraces' StringFromGUID2's registry form (upper-case) without braces.
    static CString NewGuidText(bool withoutBraces);
    // The three effect catalogues of "<folder>\\CorvixMavren" (the program's folder at construction).
    void LoadEffectFiles(const CString& folder);
    void CreateDefaultScriptContexts();

    // Presentations. 'text' is XML when it begins with "<", else a file path,
    // optionally followed by "|" and the folder that relative media paths of the
    // presentation are resolved against. A text that does not hold a presentation
    // changes nothing and is answered with an error.
    HRESULT LoadPresentation(const wchar_t* text);
    // Below full access a presentation is XML text, or a file on this machine's
    // drives whose media folder, when one is named, is there too: a network path
    // would open a session with the user's credentials, a pipe would hold the
    // caller. The file and folder are checked as written, before any is opened.
    static bool MayReadPresentation(const wchar_t* text, int level);
    // Replaces the presentation by four empty scenes.
    HRESULT NewPresentation();
    HRESULT SavePresentation(const wchar_t* fileName);
    // The document side of the two: reading replaces the scenes and settles
    // repeated item ids and shared sources; writing replaces the file only once
    // the whole document was written.
    HRESULT ReadPresentation(const wchar_t* text);
    HRESULT WritePresentation(const wchar_t* fileName);
    // Why an XML text holds no presentation, in the words a refused load is told
    // with; empty for one that does.
    static CString PresentationTextProblem(const wchar_t* xml);
    // The show kept under the settings key ("Placements") that would not load
    // (cut off, no XML, refused, not a text) is copied beside itself, with the
    // time in its name, before any save can replace it, and told; start-up then
    // shows the default scenes.
    void KeepUnreadableStoredShow();
    CString StoredShowProblem();
    // Why a show's text (kept on a settings key) does not load; empty when it does.
    static CString ShowTextProblem(const CString& text);
    // Why the last load or add that was refused was refused, in the words the
    // window's box shows ("the file is not a presentation: ... (line 3)"); a
    // client's error carries the same words. Empty when the code's own words say
    // it; a command clears it as it starts.
    CString m_refusal;
    // The words of why the last command (Call) failed, set as it returns; empty
    // after one that worked or failed with no words of its own.
    CString m_commandRefusal;
    // The same for the last property write (SetProperty) and read (GetProperty).
    CString m_writeRefusal;
    CString m_readRefusal;
    // A scene id a client or page gives: ParseSceneId, with a text of none of
    // its forms refused (E_INVALIDARG, words in m_refusal) rather than read as
    // scene 0 (MainDlgPropertiesScenes.cpp).
    HRESULT ParseCallerSceneId(const wchar_t* text, SceneKey& key);
    // The scene a caller's id names, never made: a text that names none, or a
    // scene that is not there, is refused in words (E_INVALIDARG).
    HRESULT FindCallerScene(const wchar_t* text, ComPtr<CVideoPlaceConfig>& scene, SceneKey* key = nullptr);
    // Why a key names no scene of the show, in a caller's terms.
    CString NoSceneWords(const SceneKey& key) const;
    // Runs a command or a write with words of its own: one that runs inside it
    // (a client's or a page's, while it calls out) leaves m_refusal as it was
    // for it. The words of its failure land in 'kept', which a success empties.
    template <class Run> HRESULT RunWithOwnRefusal(CString& kept, Run&& run)
    {
        const CString outerWords = std::exchange(m_refusal, CString());
        const HRESULT result = run();
        const CString words = std::exchange(m_refusal, outerWords);
        kept = FAILED(result) ? words : CString();
        return result;
    }
    // The scene list under "configuration" in the context's new document (of
    // either kind: the caller makes it); E_FAIL when the scenes could not all
    // be written.
    HRESULT BuildPresentationDocument(CXMLSerializeContext& context);

    // ---- Scene loading and the presentation's devices (MainDlgSceneLoading.cpp,
    // MainDlgScreenSources.cpp, MainDlgPresentationDevices.cpp) ----
    // Makes a view show the scene its key names: ends its transition, swaps the
    // scene under the scene lock, restarts the sources that ask for it, starts
    // the transition (or cuts) and tells the global script pages. S_FALSE for an
    // index past the views; only making the empty placeholder scenes can fail.
    // The transition text names the transition's end in "OnTransitionDone"
    // (none is sent without one); the effect is the scene's or the settings'.
    HRESULT LoadScene(unsigned viewIndex, int userSwitch, const wchar_t* transitionText, int transitionAllowed);
    // The scenes of the source's items refresh, each once, in the order of the
    // last item each holds.
    static void RefreshScenesOfSource(CVideoSource& source);
    // Brings the preloaded sources in line with the scenes (MainDlgPreloadedSources.cpp):
    // one entry per device or external source any scene shows, started or retried;
    // entries no scene shows go. 'rebuild' restarts the running devices too. 0.
    int SyncPreloadedSources(int rebuild = 0);
    // With no source: the shared sources are brought in line with the scenes
    // (SyncPreloadedSources), waiting ones started, unused ones let go. 0.
    int StartSourceGraph(CVideoSource* source);
    // The device graphs follow the scenes: graphs no scene uses go, new ones
    // start, and the devices the first view does not show are silenced.
    void SyncDeviceGraphsWithShownScenes();
    // The external sources of the scenes whose connection was let go connect
    // again (MainDlgDeviceWatchdog.cpp).
    void StartExternalSource();
    // Whether an item of any scene, or of a view's scene, shows a source of that
    // object id.
    bool IsDeviceShown(const CString& id) const;
    // The remembered foreground window's process becomes the application-audio
    // process when a source of the first view's scene captures it.
    void SyncApplicationAudioProcess();
    // The running devices' settings into their camera records; 0.
    int SyncDeviceSettings();
    // A screen source's window found again: the stored window while it is still
    // good, else the first match of the search passes; the source's description
    // rewritten. 1 when a window is wanted and none was found, else 0, or the
    // failure to read or write the description; 'changed' when the handle changed.
    // What an earlier check read from the description is kept in 'target'; the
    // top-level windows of the current tick are shared when given.
    static HRESULT CheckScreenTarget(CVideoSourcePlace& source, ScreenTarget& target, WindowSnapshot* windows,
                                     bool& changed);
    // The text a screen source shows; the parse error when it cannot be read.
    static HRESULT DescribeScreenSource(const CString& description, CString& text);
    // After a load, with the camera records from before it: a device entry whose
    // camera kept its settings stays and gets the new routes and control values;
    // one whose settings changed, and every entry that is no device, goes.
    void SettlePreloadedSources(const std::map<CString, CVideoPlaceGlobalCam>& before);
    // The first view's scene key.
    SceneKey& FirstViewScene();
    const SceneKey& FirstViewScene() const { return const_cast<CCorvixMavrenDlg*>(this)->FirstViewScene(); }
    // The first view names scene 0, every further view none.
    void ResetViewSceneKeys();
    // The pending device graphs start, the scene selection settles, the user scenes
    // refresh their render objects and every view loads the scene its key names.
    void LoadViewScenes();
    HWND m_foregroundWindow = nullptr;
    DWORD m_applicationAudioProcess = 0;

    // ---- Identity and settings ----
    uint32_t m_instance = 0;              // 1 for the first running instance
    UniqueHandle m_instanceMutex;         // held for the window's life
    CString m_mutexName;
    CString m_channelName;                // the virtual-camera channel
    CString m_audioProxyName;             // "Corvix_AudioProxy_%s"
    int32_t m_elevatedStart = 1;          // start the elevated helper on first show
    // The construction flags; render engine 3 is always on, which also allows the
    // engine's newer screen-capture objects.
    uint32_t m_flags = kFlagRenderEngine3;
    uint32_t m_graphFlags = 0;            // options of the capture graphs
    CKRRegParser m_registry;
    CString m_registryRoot;               // the key's path under HKEY_CURRENT_USER; empty without one
    CSettings m_settings;
    // How often the settings key could not be written: a property set whose value
    // took effect but did not reach the key is still announced.
    uint32_t m_failedSettingsSaves = 0;
    CCorvixMavrenData m_data;             // the resolution and frame-rate lists
    // The effect map: scene transitions and the items' show/hide effects by "transitionid".
    CKREffectTransitionList m_transitions{L"transition"};
    bool HasTransitionEffect(const CString& id) const { return m_transitions.m_entries.count(id) != 0; }
    CKREffectTransitionList m_edgeEffects{L"edgeeffect"};
    CKREffectTransitionList m_effects{L"effect"};
    int64_t m_frameTime = 400000;         // "frametime": the studio's frame time, 100-ns units

    // ---- Threads, hooks, events ----
    CVideoThread m_videoThread;           // its m_sceneLock is the scene lock
    CCorvixMavrenEventThread m_eventThread;
    CCorvixTarvelloHookMsgThr m_hookMsgThread{this};
    CCorvixTarvelloHookThr m_hookThread;
    HWINEVENTHOOK m_foregroundHook = nullptr;
    CAppEventHandlers m_appEventHandlers;
    // The automation object the window was made for; not counted, as that object
    // owns the window and destroys it before it goes.
    IUnknown* m_automationOwner = nullptr;
    // The sound engine's two holders: the capture proxy gives the audio inputs'
    // custom capture object; the render proxy is the mixer the sources play
    // into: it gives their graphs and engine objects the audio renderer and takes
    // the mix format. An automation
    // client may hand over its own before the window is made; start-up fills
    // whichever is still empty with the sound engine it creates.
    ComPtr<IUnknown> m_audioCaptureProxy, m_audioRenderProxy;
    int32_t m_createdForAutomation = 0;
    volatile LONG m_modelessCount = 0;
    float m_noiseSeeds[4] = {0, 0, 0, 0};  // the noise shader's registers
    HWND m_embeddedHost = nullptr;        // an outside window that embeds the main window

    // ---- Look and system ----
    // Bkgnd, Static, MainDlg, volsel, volselamp, volmtrch, volmtramp, volch (see MainDlgSkin.cpp).
    COLORREF m_skinColors[8] = {0x353535, 0xE6E6E6, 0x4D4D4D, 0xFFFFFF, 0x80FF80, 0x333333, 0x8080FF, 0};
    UniqueGdiObject m_skinBrushes[3];
    // The panels' separator (#666666) and light bottom-bar (#E1E1E1) brushes, made on first use.
    UniqueGdiObject m_panelBrushes[2];
    UniqueIcon m_icon;
    UniqueModule m_dwmapi;
    FARPROC m_dwmIsCompositionEnabled = nullptr;

    // ---- Records by topic ----
    MainDlgOutputs m_outputs;
    CCorvixMavrenCamFormat m_camFormat{this};
    MainDlgAudio m_audio;
    MainDlgPages m_pages;
    MainDlgPlugins m_plugins;
    MainDlgOptions m_options;
    MainDlgGameControl m_gameControl;
    // Timer 108: removes the process's raw-input registrations of the watched
    // usages (MainDlgGameCapture.cpp).
    void SweepRawInputRegistrations();

    // The window's thread (bound as the window starts; the making thread until
    // then) owns the window's state: the control surface's entries and what they
    // write (the refusal words among it), the scene list and the views' scenes,
    // the record of changes and the show's text, the settings' save. Each entry
    // checks it; a call of another thread is carried to the window or refused.
    ThreadAffinity m_windowThread;
    CVideoPlacementXML m_scenes{this};
    uint32_t m_presentationFormat = 0;  // "experimental:presformat"
    int32_t m_presentationReady = 0;
    ShowChanges m_showChanges;  // what "Placements" has not caught up with; the window's thread's
    CarriedShowChanges m_carriedShowChanges;  // found on other threads, on their way to m_showChanges
    ShowCheck m_showCheck;  // the whole show made again to find what no road recorded; the window's thread's
    // The last text made, in pieces; "Placements" is joined from it when read.
    std::shared_ptr<const ShowTextPieces> m_showText;
    bool m_placementsBehind = false;  // m_showText is newer than "Placements"
    PresentationChangedCallback m_presentationChanged = nullptr;
    void* m_presentationChangedContext = nullptr;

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
    // A new connection channel "CorvixMavren_%d_%s", the UUID in its RPC string
    // form, for a page of the source's own; the source's Flash movie, when it has
    // one, is told it.
    CString NewSourceChannel(CVideoSource* source);
    // The page of 'key' (else 'defaultPage') for a file of the item's source, run
    // modally over the item's view with the item attached and the channel; the
    // file's address, and a Flash movie's size, go as the page's "config" query.
    void OpenSourceFilePage(CVideoItem& item, const CString& path, const wchar_t* key, const wchar_t* defaultPage,
                            const CString& channel);
    // The folder of the local pages: "respath", else the program's folder.
    CString GetLocalPagesFolder() const;
    // The folder of the program's executable, without a trailing backslash.
    static CString GetProgramFolder();
    // Makes the item the automation object's current one (null: none) through the
    // automation event queue, in order with the other events. Any thread; 0.
    int QueueItemUiEvent(CVideoItem* item);

    std::vector<ComPtr<CCorvixMavrenView>> m_views;  // index order; [0] is the primary view
    CString m_resPath;                                // "respath"
    // ---- Panel tooltips, labels and settings (MainDlgTooltips.cpp) ----
    // Gives every view's panels the tooltips and labels the "tooltips" text names,
    // their menu entries, and the panel settings; nothing before the window exists.
    // Start-up, a new "tooltips" text and every view made later run it.
    void ApplyTooltipsXml();
    CString m_tooltipsXml;                           // "tooltips"
    std::map<CString, CString> m_panelSettings{{L"respath", L""}};  // always holds "respath"
    int64_t m_browserHostHandle = 0;  // handed to the overlay objects

    // ---- What the items' render objects use of the main window ----
    // The render engine items and sources create their objects with: the
    // composition thread's.
    ComPtr<IRenderEngine>& m_renderEngine = m_videoThread.m_renderEngine;
    static constexpr bool kAllowStrongKeySmoothing = true;  // false would force the light key smoothing
    static constexpr int32_t kOutlineInvisible = 1;  // written into the items' outlines and the views' selection frames

    // --- Scenes, presets and the views that show them -------------------------
    // The first view's key is clamped to the last user scene; a later view whose
    // key is past the user scenes or repeats an earlier view's shows no scene.
    // Every view's scene buttons follow.
    int SyncSceneSelection();

    CAppEventQueue m_appEvents{&m_appEventHandlers};
    // Items in a preset transition; the composition thread advances them.
    std::list<ComPtr<CVideoItem>> m_animatingItems;
    int32_t m_sceneMaxCount = 0;            // "scenemaxcount"; below 1 no limit
    int32_t m_sceneDrag = 0;                // "scenedrag"
    // The colours of the scene buttons, and of those past the scene limit ("scenedisabledbtnclr").
    static constexpr size_t kSceneButtonColors = 21;
    // The normal ones are the panels' standard scene-button set: fill, frame and
    // text (COLORREF) for each button state.
    static constexpr uint32_t kNormalSceneButtonColors[kSceneButtonColors] = {
        0xBDBDBD, 0x272727, 0,        // normal
        0xE1E1E1, 0x272727, 0,        // hot
        0x8C5D02, 0x272727, 0xFFFFFF, // state 1
        0x8C5D02, 0x272727, 0xFFFFFF, // state 1, hot
        0,        0,        0,        // disabled
        0x717171, 0x272727, 0xFFFFFF, // state 2
        0x717171, 0x272727, 0xFFFFFF, // state 2, hot
    };
    uint32_t m_disabledSceneButtonColors[kSceneButtonColors] = {};
    // Every view's scene buttons take the colours the scene limit gives them.
    void ColourSceneButtons();
    // The scene refreshes its items and rebuilds or drops its engine objects
    // (MainDlgSceneLoading.cpp); E_POINTER for none.
    HRESULT ResetSceneObjects(CVideoPlaceConfig* scene);
    // Every item follows the scene's activation; a shown scene makes its render
    // objects again, any other lets them go (MainDlgSceneSwap.cpp).
    void ResetSceneRenderObjects(CVideoPlaceConfig& scene);
    // Two created views exchange their scenes (shown flags and scene references
    // travel with them); view 0 takes the incoming scene's transition or the
    // settings'. The transition text names the transitions' ends, as for
    // LoadScene. S_FALSE, nothing touched, when either view is absent or unmade.
    HRESULT SwapViewScenes(unsigned a, unsigned b, const wchar_t* transitionText, int animate);

    // ---- What the view properties keep (MainDlgPropertiesViews.cpp) ----
    std::map<int32_t, uint32_t> m_viewHtml;  // "viewhtml:": a view's HTML options word, by view index
    int32_t m_viewHotKeys = 0;               // "viewhotkeys"
    int32_t m_freeControlMode = 0;           // "freectrlmode"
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
    // Builds and starts the device graph of the entry under 'key', guarding against
    // slow devices: 1 at once for an entry marked slow (MainDlgDeviceSources.cpp).
    HRESULT StartDeviceSource(const CString& key, ExtSourceEntry& entry, const CVideoSourcePlace& settings);
    // The entry state a start answer leaves: 0 after a failure, 2 while the graph
    // is starting (0x00040267), the state as it was for S_FALSE, else 1 (ready).
    static uint8_t EntryStateAfterStart(HRESULT started, uint8_t before);
    // S_OK when the graph runs, 1 for an external source, 0x00040267 while the
    // hardware dump is not ready, or a failure.
    HRESULT BuildDeviceSourceGraph(const CString& key, ExtSourceEntry& entry, const CVideoSourcePlace& settings);
    // The capture graph of a device entry, after its engine object (MainDlgDeviceGraph.cpp).
    HRESULT BuildCaptureGraph(const CString& key, ExtSourceEntry& entry, const CVideoSourcePlace& settings);
    // Sets the capture graph (or the reader graph of its hardware dump) running.
    HRESULT StartCaptureGraph(ExtSourceEntry& entry, const CVideoSourcePlace& settings, CKRXMLParser2& xml,
                              IVMRSurfaceAllocator9* allocator);
    // A running device's graphs take a new capture document in place (a hardware
    // dump's reader its reader document); the first failing step's result.
    HRESULT RebuildDeviceGraphs(ExtSourceEntry& entry, const CVideoSourcePlace& settings);
    // Starts the camera-capture helper for a device that is captured apart.
    HRESULT StartIsolatedCapture(ExtSourceEntry& entry, const CVideoSourcePlace& settings);
    // The graph flags and graph texts of the capture-graph documents.
    CaptureGraphSettings GetCaptureGraphSettings() const;
    CString m_graphControl;             // "graphcontrol": the head of capture and probe graphs
    // Where the HTML windows were left, by window name.
    CTrackHtmlWindowList m_trackedWindows;
    CString m_graphRendererConfig;      // "graphrendererconfig"
    int32_t m_internalSplitter = 0;     // "experimental:corvixter"
    // How long the camera-capture helper may take to start, and to end once told (ms).
    DWORD m_captureHelperStartWait = 15000;
    static constexpr DWORD kCaptureHelperStopWait = 5000;
    // Under m_preloadedSourceLock: the entry of the source's object id, preloaded
    // first when the table has none. Null when there is still none; 'result' then
    // holds the preload's failure, or S_FALSE.
    ExtSourceEntry* FindOrPreloadSource(const CVideoSourcePlace& settings, bool& pending, HRESULT& result);
    // Frame grabbing for camera sharing: on for the entries whose ids are in the
    // set, off for the others; 0.
    int EnableSharedCameras(const std::set<CString>& ids);
    // Under the camera-sharing lock: the frame message to the sharing clients of
    // the preloaded source 'id'; S_OK whatever the broadcast gives.
    HRESULT ShareCameraFrame(const CString& id, CCamerasShareMsg* message);
    // Under m_preloadedSourceLock: the sources whose active state disagrees with
    // their entry reload their items, and their scenes are told; 0.
    int SyncSourceStates();
    // Preloaded sources that the first view does not show are silenced; 0.
    int SilenceHiddenPreloadedSources();
    // An item of some scene or view that shows the same device (path and type) is
    // attached to an HTML dialog.
    bool IsSourceAttachedToDialog(const CVideoSource& source) const;
    // Under m_preloadedSourceLock: the entry whose graphs post that event key; none.
    ExtSourceEntry* FindPreloadedByEventKey(WPARAM key);
    // Under m_preloadedSourceLock: the events of that entry's third graph, when it
    // is not its capture graph, are taken and dropped.
    void DropThirdGraphEvents(WPARAM key);
    CriticalSection m_preloadedSourceLock;  // guards m_preloadedSources
    // The overlay layers, one per kind ("overlay", "overlaym"), and their named
    // layers' maps, and the movable overlay window, under the overlay lock.
    CriticalSection m_overlayLock;
    ComPtr<CCorvixMavrenOverlayLayer> m_overlayLayers[2];
    MovableOverlayWindow m_movableOverlay;
    PreloadedSourceTable m_preloadedSources;
    // ---- end of preloaded sources ----

    // What the sources' engine objects read of the window's settings.
    // "sounddev" 0 to 2: audio output device texts; the first is the default device.
    CString m_audioOutputs[3] = {L"<audio wasapi=\"default\" DirectSound=\"{00000000-0000-0000-0000-000000000000}\" />"};
    uint32_t m_soundControl = 0;             // "experimental:sndctrl"
    int32_t m_softwareGraphics = 0;          // "swgfx": the render engine draws in software (start-up)
    bool m_windows8 = true;                  // system version flags of start-up
    bool m_windows10 = true;
    uint32_t m_enableHtml = 1;               // "enablehtml": web-page sources may be shown

    // ---- What the item and source properties use: outputs, the clipboard and dialog
    // events (MainDlgOutputs.cpp, MainDlgClipboard.cpp) ----
    using Output = COutputChannel;
    // Lets go of one output's objects in order, keeping what other outputs share;
    // the caller removes the record from its map afterwards.
    void StopOutput(COutputChannel& output);
    // The output graph of a record from its channel description, and everything
    // bound to it; also rebuilds a stored replay's graph on its encoder part.
    HRESULT BuildOutputGraph(COutputChannel& output, CKRXMLParser2& channel);
    // Runs the "cmd" children of a channel command document on the output its
    // "name" names ('vcam' 0: the stream outputs), then a writer output's file and
    // run state. E_INVALIDARG for an empty or unknown name. 'switchFailure' gets
    // the failure of a picture switch, which leaves the output as it was.
    HRESULT ChangeOutput(const wchar_t* commandXml, int vcam, HRESULT* switchFailure = nullptr);
    // The channel commands' parts (src/outputs/MainDlgChangeOutput.cpp).
    // The file step of the output under 'name' in 'outputs'.
    HRESULT ApplyFileStep(std::map<CString, COutputChannel>& outputs, const CString& name, CKRXMLParser2& document);
    HRESULT SetOutputTargetFile(COutputChannel& output);
    HRESULT ApplyStreamSchedule(COutputChannel& output, CKRXMLParser2& command);
    HRESULT SwitchOutputSource(COutputChannel& output, CKRXMLParser2& command);
    // The replay sources that show the output catch up with its new graph.
    void SyncReplaySources(const CString& outputName);
    // The distinct sources of any scene's items that show the output's picture.
    std::vector<ComPtr<CVideoSource>> FindReplaySources(const CString& outputName);
    // Kind 1 opens an HTML dialog on the event's page for its item: modal unless
    // the auto flag asks for an automatic one, which runs its own message loop
    // while it is shown (a WM_QUIT ends it and is posted again). Lets the item go; 0.
    // Kinds 2 to 4 are the virtual-camera clients' (OnVCamUIEvent); others E_INVALIDARG.
    HRESULT OnDlgUIEvent(CCorvixMavrenDlgUIEvent* event);
    // The clipboard text in the sources' copy/paste format (plain text when
    // "copypastetext" is set): the program's own copy; empty when there is none.
    void GetPasteText(CString& text);
    HRESULT SetClipboardSourceText(const CString& text);

    static constexpr bool kVisibilityTransitions = true;  // items animate their show/hide effects
    int32_t m_soundUpdate = 0;         // "experimental:sndupdate"
    // ---- end of what the properties use ----
    // ---- What adding and removing items use of the main window (MainDlgItems.cpp) ----
    // The item with that id in any scene: user scenes, keyed scenes, nested
    // scenes; the first hit wins.
    bool FindItemByGuid(ComPtr<CVideoItem>& item, const GUID& id) const;
    // The same for an id in braced GUID text; none for text that is no GUID.
    bool FindItemByGuidText(ComPtr<CVideoItem>& item, const wchar_t* text) const;
    // The clipboard text in the source copy format (plain text with "copypastetext"),
    // else plain text; empty when there is none. True when it is the program's
    // own copy (GetPasteText's), false for text any other program or page put there.
    bool GetPasteTextOrPlain(CString& text);
    // The item an automation path names (MainDlgItemPaths.cpp): parts split at ':'
    // after a first word; "{guid}" anywhere in the studio, or a view index then
    // "{guid}" or a 0-based position in that view's scene. E_INVALIDARG when the
    // path is short, the view index bad or nothing is found.
    HRESULT ResolveItemPath(const wchar_t* path, ComPtr<CVideoItem>& item);
    UINT m_clipboardFormat = 0;        // "CorvixVideoItem", registered at construction
    bool m_preloadPending = false;     // a shared source still has to start
    // ---- end of adding and removing items ----

    // ---- Output views, targets, metadata and scene refresh (src/outputs/MainDlg*.cpp) ----
    // The writer target and its type from an output's channel description and
    // current file; E_INVALIDARG for a file target without a file.
    HRESULT ResolveOutputTarget(const COutputChannel& output, CString& target, CString& type);
    // The output view with these settings: one an output of either map already
    // uses (one use more), else a new one with its scene object.
    HRESULT GetOrCreateOutputView(CUsePtr* view, const CCorvixStreamingOutputSet& settings);
    // The scene object text of an output view; attaches the view to what it shows
    // the first time.
    HRESULT BuildOutputViewSceneXml(CCorvixStreamingOutput& view, CString& text);
    // The settings of an output view as a channel description gives them.
    void ReadOutputViewSettings(const CChannelDescription& description, CCorvixStreamingOutputSet& settings) const;
    // Under the scene lock: every noise picture gets a fresh noise object.
    void RefreshNoiseObjects();
    // Every scene rebuilds its engine objects, then every output view its scene.
    int RebuildAllSceneObjects();
    // The item's scene, or with 'allScenes' every scene of its source, refreshes.
    static HRESULT RefreshScenesOfItem(CVideoItem* item, int allScenes);
    int RefreshAllViews();
    int UpdateAllViewWindowRects();
    // The fit-mode geometry of a view: the video above its panel.
    int FitViewVideoRect(CCorvixMavrenView& view);
    // ---- Virtual-camera outputs (src/outputs/MainDlgVCamOutput.cpp, MainDlgVCamWatermark.cpp) ----
    // Under the outputs lock: replaces the output of that name with a new one
    // whose graph copies the settings' output view into the writer target.
    HRESULT StartVCamOutput(const CString& name, const CCorvixStreamingOutputSet& settings, const CString& target);
    HRESULT BuildVCamOutputGraph(COutputChannel& output, const CCorvixStreamingOutputSet& settings,
                                 const CString& target);
    // Switches the picture of a running output on (active) or off.
    HRESULT SetVCamSourceActive(const CString& name, int32_t active);
    // A client needs a picture (2), is gone (3), or its activity changed (4).
    HRESULT OnVCamUIEvent(CCorvixMavrenDlgUIEvent& event);
    // The main window's single virtual-camera graph, with the watermark filter.
    HRESULT BuildVCamWatermarkGraph();

    // ---- Starting outputs (src/outputs/MainDlgStartStream.cpp, MainDlgOutputGraph.cpp) ----
    // Context sharing, encoder part, output graph of a new record.
    HRESULT CreateOutput(COutputChannel& output, CKRXMLParser2& channel);
    // The output view and the encoder part (hardware encode object, frame-rate
    // converter, shared encoder context and its graph).
    HRESULT BuildEncoderWorkspace(COutputChannel& output, CKRXMLParser2& channel);
    // The replay's graph control, renderer and sound device in its graph text.
    HRESULT AddReplayParts(CKRXMLParser2& document, int32_t soundDevice);
    // The multitrack recording's extra audio-track graphs.
    HRESULT AddExtraAudioTracks(COutputChannel& output, const CChannelDescription& description);
    // 1 running, 2 paused, else stopped; the encoder graph and the writer outputs
    // of the same context follow.
    HRESULT SetOutputRunState(COutputChannel& output, int32_t state);
    // ---- end of output views ----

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
    // last one "1", at once on the calling thread. Any thread. The new count:
    // 0 while no modal dialog runs, below 0 while one does.
    LONG EnableHtmlModeless(BOOL enable);

    // ---- View, page and window operations (MainDlgViewOps.cpp, MainDlgClipboard.cpp) ----
    static constexpr UINT kKeyboardHookMessage = WM_USER + 13;  // 0x40D
    // Posted when the window was held larger than a resize from outside asked.
    static constexpr UINT kFollowHeldSizeMessage = WM_APP + 1;
    // Shows the notices waiting, if any, in one box over the window in wParam,
    // which owns the boxes from then on (the main window until one is given);
    // posted when a window shows and when a notice comes. Not while that window
    // is hidden, nor while a box is up: the notices wait for it.
    static constexpr UINT kStartupNoticesMessage = WM_APP + 2;
    // A notice box nobody answers (a headless run, a test) closes itself after this long.
    static UINT s_noticeBoxMilliseconds;
    // Says in the log at once, and in the start-up box, what start-up could not do
    // as the user left it; a client hears of it in the event OnEvent(kNoticeEvent,
    // the words, the kept value's full name or ""), once the window is made. A
    // page below full access hears the words for pages and no kept value: the
    // key, the program's folder and the files name the user's account.
    // 'tellLater': the caller holds a lock, and the pages and clients, who may run
    // anything, hear of it on the window's next message instead of at once.
    void AddStartupNotice(const StudioNotice& notice, bool tellLater = false);
    static constexpr wchar_t kNoticeEvent[] = L"studio:notice";
    void TellClientsOfNotice(const StudioNotice& notice);
    // The notices given before the window was made reach its client.
    void TellClientsOfStartupNotices();
    // The notices waiting are shown in a box over the window the studio shows in,
    // when it is seen (else when it shows).
    void ShowNoticesWhenSeen();
    // The window notices go to while it lives; any thread.
    void SetWindowForNotices(HWND window);
    HWND WindowForNotices();
    // The view at the index that exists and is created, with a reference in
    // 'view'; false (and 'view' as it was) otherwise.
    bool GetViewRef(ComPtr<CCorvixMavrenView>& view, int index);
    // The same, only when 'host' holds the view, or the view is unhosted and
    // 'host' is its own window; false for no host.
    bool GetViewByHost(ComPtr<CCorvixMavrenView>& view, int index, HWND host);
    // The owner for a dialog opened for a view: with the main window hosted
    // outside, the view's window (index 0 or none valid: the outside host), else
    // 'window', or when none is given the view's window (index 0: the main
    // window's). Without a main window: 'window'.
    static HWND GetViewTarget(CCorvixMavrenDlg* dialog, int index, HWND window);
    // Gives a view that 'host' holds back to the window that holds it; false when the
    // view is not held by that host (a view in its own window is not).
    bool DetachView(int index, HWND host);
    // Every valid view shows a new blank scene and lets go of what it showed.
    static void ResetViews(CCorvixMavrenDlg* dialog);
    // Content for an embedded browser's request: an "html:" address reads that
    // property at full access, any other the inline page registered under that
    // address. E_POINTER for a missing argument (source form), the property's
    // failure, or E_FAIL when there is no page.
    HRESULT GetSourceHtmlResource(BSTR address, BSTR* mimeType, BSTR* content);
    HRESULT GetDialogHtmlResource(const wchar_t* address, CString& mimeType, CString& content);
    // Any thread: the page an "html:" name keeps, as a full-access read of the
    // property gives it (MainDlgPropertiesPages.cpp).
    HRESULT ReadHtmlPage(const wchar_t* name, CString& page);
    // Calls the shell page's host function through the host context, outside the
    // host lock; E_UNEXPECTED while there is none.
    HRESULT CallHostFunc(BSTR function, BSTR* parameters, UINT count, ICorvixScriptDllContext* callback);
    void SetHostContext(ICorvixHostContext* context);
    // The brush (and colours) for a smaller dialog's control of that WM_CTLCOLOR kind.
    HBRUSH SkinCtlColor(HBRUSH defaultBrush, HDC dc, HWND control, UINT kind);
    // Reads the interface colours from their one-element XML text; absent keys keep
    // their colours. E_INVALIDARG for no text.
    HRESULT LoadMainDialogSkin(const wchar_t* colourText);
    // The "MainDlg" colour's brush, made on first use and kept.
    HBRUSH MainDialogBrush();
    // The keyboard hook of the UI thread: each key event goes to the main window
    // as kKeyboardHookMessage with the hook's wParam and lParam.
    static LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);
    static std::atomic<HWND> s_keyboardHookWindow;  // set by start-up when it installs the hook
    // The clipboard's text under 'format', cut at its first NUL; the result of
    // closing the clipboard (0 when it could not be opened).
    BOOL GetClipboardText(CString& text, UINT format);
    // Puts the text with its terminator on the clipboard under 'format'; S_FALSE
    // for no text.
    HRESULT SetClipboardText(const wchar_t* text, UINT format);
    // ---- Start-up, timers, messages and keys ----
public:
    // Start-up (MainDlgStartup.cpp): the steps after the window exists; the
    // first failing step's HRESULT, also kept in m_startup.result.
    HRESULT Initialize();
    // One view's windows (its own window, video window, panel and, with view
    // option bit 0, the bottom panel page in its place) and volume controls.
    HRESULT CreateViewWindows(CCorvixMavrenView& view);
    // The view's bottom panel page ("bottompanel%u", else "corvixpanel%u.html") as
    // a child window of 'parent', loading without a wait.
    HRESULT OpenBottomPanel(CCorvixMavrenView& view, HWND parent);
    // After start-up: shows the bottom panel and tells its page ("OnInitDone();"),
    // and lets dropped files through to the view's windows.
    void FinishViewPanel(CCorvixMavrenView& view);
    void PositionAllViewWindows();
    // The "View" menu's resolutions, frame rates and transitions, then the check marks.
    void BuildViewMenus();
    // Both sound engine objects and the proxy server the sound worker holds.
    HRESULT StartSoundEngine();
    // Four empty scenes, then the stored "Placements" presentation when it loads.
    HRESULT LoadDefaultPresentation();
    // ---- The view menus (MainDlgViewMenus.cpp) ----
    // The output size is rounded up to even numbers, also in automation mode;
    // then the check marks and the custom entry's text.
    void UpdateResolutionMenu();
    void UpdateFrameRateMenu();
    // The views' transition labels and favourite buttons, the transition check marks.
    void UpdateTransitionDisplay();
    // The label the views show for the current transition.
    CString GetTransitionLabel() const;
    // One operation per setting, whoever applies it: the size (clamped to the
    // minimum), the frame duration (also told to the render engine under the
    // frame-time lock), the transition of a menu entry; each saves the settings.
    HRESULT ApplyResolution(int32_t width, int32_t height);
    HRESULT ApplyFrameTime(int64_t frameTime);
    HRESULT ChooseTransition(const wchar_t* id);
    // Every scene restarts its items and tells its listeners.
    void RefreshAllScenes();
    static void CALLBACK OnForegroundEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child,
                                           DWORD thread, DWORD time);
    MainDlgStartup m_startup;
    MainDlgKeyShare m_keyShare;
    ShowKeyWriter m_showWriter;  // stopped by the window's end before its last save
    ComPtr<CCorvixMavrenSkype> m_skype;
    // A chat command "CorvixMavren [n] ChangePreset <scene name>" selects the user
    // scene of that exact name in the first view: S_OK; S_FALSE for no command,
    // E_INVALIDARG for another command or an unknown scene. 'reply' is not written.
    HRESULT HandleSkypeChatCommand(const wchar_t* message, CString& reply);

    // Timers (MainDlgTimers.cpp): 101 to 108 from MainDlgTimerTable; 109 once,
    // a moment after the last change of the scenes; 110 the stored show's sweep;
    // 111 the slices of the whole show's check.
    void OnTimer(UINT_PTR id);
    static constexpr UINT_PTR kPresentationSettledTimer = 109;
    void OnPresentationSettledTimer();  // 109: makes the stored presentation text
    void OnMediaPositionsTimer();   // 101
    void OnSourceGraphTimer();      // 102
    void OnGameSourcesTimer();      // 103
    void OnActiveGameTimer();       // 104
    // The game sources follow what the window in front (none: nothing) plays.
    void FollowForegroundWindow(HWND foreground);
    void OnDeviceWatchdogTimer();   // 105
    void OnScreenSourcesTimer();    // 106
    void OnReplayScheduleTimer();   // 107
    void OnGameInputTimer();        // 108
    // Playback of a media source reached the end of its range: its playlist goes
    // on, else its end action decides; 'position' is where it goes on from. 0.
    LRESULT OnMediaRangeEnd(CVideoSource& source, int64_t& position);
    // Game and window capture targets (MainDlgGameSources.cpp). A copy of the game
    // list without the studio's own process (unless "enablegsself") and, with
    // 'dropStale', without games whose last frame is more than 2000 ms old; empty
    // while "enablegs" is off. 0.
    int PruneGameSourceList(CCorvixGameSourceXML& list, bool dropStale);
    // Game sources that follow the foreground game, or whose captured process
    // started it, switch to the game the foreground process plays (none for
    // process 0); the number of sources switched.
    int FindForegroundGame(DWORD process, bool fullScreen);
    // Rewrites a game source's description for the game and reloads it.
    void SwitchGameSource(CVideoSource& source, const CCorvixGameSourceXML_src& game);
    MainDlgTimers m_timers;

    // Messages and keys (MainDlgMessages.cpp).
    // The keyboard hook's keys, then the dialog keys; TRUE when the message was used.
    BOOL PreTranslateMessage(MSG* message);
    // The item that the key names when it is an item of the scene of some created
    // view, its parent or one of its children, held; none otherwise.
    ComPtr<CVideoItem> IsItemShown(const void* key) const;
    // The source that the key names when an item of any scene (user, keyed,
    // nested or the holding scene) shows it, directly, through its parent or a
    // child, held; none otherwise.
    ComPtr<CVideoSource> IsSourceInScenes(const void* key) const;
    bool HasEventSubscribers(const wchar_t* name);
    // The application event with copies of its texts, told on the window's thread:
    // at once there, queued from another thread (a page's call on its browser's).
    HRESULT FireAppOnEventOnOwnThread(const wchar_t* name, const wchar_t* first, const wchar_t* second);
    // Gives the event its window and queues it on the UI event queue; the queue's result.
    HRESULT PostUIEvent(CCorvixMavrenDlgUIEvent* event);
    int32_t m_keyStates[3] = {0, 0, 0};  // Ctrl, Shift, Alt
    // Ends the dialog and with it the studio's message loop, as closing the
    // window does: a hidden modeless main window would keep the process running.
    void EndMainDialog(int result);
    // Closing an automation client's window only hides it: the client owns it and
    // hears OnClose. False, and nothing done, without a client.
    bool HideForAutomationClient();

protected:
    const MessageMap* GetMessageMap() const override;
    void OnOK() override;
    void OnCancel() override;
    // The private messages (1033 to 1052) from one table; false for another message.
    bool HandlePrivateMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnMenuKeys(WPARAM key, LPARAM flags);
    void StepScene(int step);
    LRESULT OnClose(WPARAM, LPARAM);
    LRESULT OnCtlColorDlg(WPARAM, LPARAM);
    LRESULT OnCtlColorStatic(WPARAM, LPARAM);
    LRESULT OnCtlColorBtn(WPARAM, LPARAM);
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnQueryDragIcon(WPARAM, LPARAM);
    LRESULT OnMove(WPARAM, LPARAM);
    LRESULT OnSize(WPARAM, LPARAM);
    LRESULT OnGetMinMaxInfo(WPARAM, LPARAM);
    LRESULT OnWindowPosChanging(WPARAM, LPARAM);
    LRESULT OnFollowHeldSize(WPARAM, LPARAM);
    LRESULT OnShowWindow(WPARAM, LPARAM);
    LRESULT OnStartupNotices(WPARAM over, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnTimerMessage(WPARAM, LPARAM);
    LRESULT OnSourceObjectEvent(WPARAM, LPARAM);   // 1049
    LRESULT OnFlashConfigRequest(WPARAM, LPARAM);  // 1034
    LRESULT OnMetersEvent(WPARAM, LPARAM);         // 1045
    LRESULT OnSourceGraphEvent(WPARAM, LPARAM);    // 1048
    // The file-graph events of the source that the key names, once per pass: a
    // stinger that plays it ends, a playlist of a sync group moves on. The play
    // counters, by source, live for the whole burst.
    void HandleSourceGraphEvents(WPARAM key, std::map<const void*, int>& playCounters);
public:
    // The source moves on to its next playlist entry (after the last: the first),
    // reloads and runs again with its sync group; S_FALSE when it has nothing to play.
    HRESULT AdvanceSourcePlaylist(CVideoSource& source);
    // Whether an ended source of a sync group moves on, its media having ended
    // 'played' times before in this burst (the first end is 0).
    static bool PlaylistMovesOn(const CVideoSource& source, int played);
protected:
    LRESULT OnPreloadedGraphEvent(WPARAM, LPARAM); // 1033
    LRESULT OnExternalSourceEvent(WPARAM, LPARAM); // 1035

    // ---- The classic menu (MainDlgMenuCommands.cpp) ----
public:
    // Runs the menu command of that id from the command table, else the view
    // menus' entries; false for an id that names nothing.
    bool RunMenuCommand(UINT id);
    // Something the user asked for failed: a message box over the studio's
    // window ('over', the window the user asked in, else the main window) says
    // what, why in words and the code, then 'outcome' (what stays as it was), if
    // any. The roads of clients and pages show none: they hear the code.
    void TellUserFailure(const CString& what, HRESULT hr, const wchar_t* outcome = nullptr, HWND over = nullptr);
    // The same with the words of why given ('words'; empty: the code's words).
    void TellUserFailure(const CString& what, HRESULT hr, const CString& words, const wchar_t* outcome, HWND over);
    // What the commands ask of the user and of the shell, one function each so
    // that tests answer them. A prompt answers false when it was cancelled.
    struct MenuPrompts {
        // ShellExecuteW with the verb "open" and show state 1; its result.
        HINSTANCE (*shellOpen)(HWND owner, const wchar_t* file);
        bool (*pickFile)(HWND owner, bool save, const wchar_t* extension, const wchar_t* filter, CString& path);
        bool (*askVideoSize)(HWND owner, SIZE& size);
        bool (*askFrameTime)(HWND owner, int64_t& frameTime);
        // The region picker's choice: a window (its client area or whole
        // rectangle), a monitor by device name, or a rectangle of the screen.
        struct ScreenRegion {
            HWND window = nullptr;
            RECT rect{};
            int32_t client = 0;
            CString monitor;
        };
        bool (*pickScreenRegion)(HWND owner, ScreenRegion& region);
        void (*showAbout)(HWND owner);
    };
    static MenuPrompts s_menuPrompts;

protected:
    LRESULT OnTransitionDone(WPARAM, LPARAM);  // 1051
    LRESULT OnDpiChanged(WPARAM, LPARAM);

    // ---- Output and device-output events (MainDlgOutputEvents.cpp) ----
    // Under the outputs lock: the first output, stream outputs then virtual-camera
    // outputs in name order, that matches; null for none.
    COutputChannel* FindOutput(const std::function<bool(const COutputChannel&)>& match);
    LRESULT OnEncoderEvent(WPARAM, LPARAM);       // 1043
    LRESULT OnDeviceOutputEvent(WPARAM, LPARAM);  // 1044
    LRESULT OnOutputGraphEvent(WPARAM, LPARAM);   // 1047
    LRESULT OnReplayObjectEvent(WPARAM, LPARAM);  // 1052
};

// Registers every entry of the effect list with the render engine as a
// "pixshader-<list>-<id>" object; an entry that fails is skipped. E_POINTER
// without an engine.
HRESULT RegisterShaderObjects(CKREffectTransitionList& list, IRenderEngine* engine);
// Reads a key=value text into the node.
HRESULT ParseKeyValueText(CKeyValueNode& node, const wchar_t* text);
// A process runs whose image file name is 'imageName' (compared without case).
bool IsProcessWithImageRunning(const wchar_t* imageName);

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

// Tracks a menu that a view opens, owned by the main window, with the main
// window's modeless state off around it (no dialog: no owner, nothing switched);
// the chosen command id, 0 for none.
int RunViewMenu(CCorvixMavrenDlg* dialog, HMENU menu, UINT flags, POINT at);

// What start-up loads before the stored presentation: four empty scenes.
extern const wchar_t kDefaultPresentation[];

// The GUID in 'text' (blanks around it allowed) as lower-case braced text; empty
// for an empty text and for GUID_NULL. A text that is no GUID is the failure.
HRESULT NormalizeGuidText(CString& out, const wchar_t* text);
// Gives an HTML window its page and base address and starts loading it
// ('waitMs' as CControlHtmlDlg::Navigate takes it).
HRESULT LoadHtmlScriptPage(CControlHtmlDlg& window, const CString& page, const wchar_t* baseAddress, DWORD waitMs);
void FormatDecimal(CString& out, uint32_t value);   // "%d"
void FormatDecimal64(CString& out, int64_t value);  // "%I64d"
