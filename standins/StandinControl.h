// The test-only side of the stand-ins in CorvixStandins.dll. Every stand-in object
// answers QueryInterface for IStandinControl with its record: the journal of the
// calls it received, the documents it was given, the answers a test scripts and
// the program callbacks a test raises. The record outlives the object, so a test
// can read what the program sent after the program let the object go.
//
// The program never includes this header; tests do. A test reaches the objects the
// program created through the registry class (CLSID_StandinRegistry), which lists
// every record of the process in creation order, by kind:
//   "graph"   graph-builder engines        "node"    nodes they hand out
//   "render"  render engines               "object"  render-engine objects
//   "params"  the render engine's parameter objects
//   "host"    browser hosts                "browser" browsers
//   "download" downloads a browser raised
//   "webcontrol" web-browser controls of "activex" objects whose "data\filename"
//              is the control's class: "Navigate(url)" and, for its page's
//              script functions, "Call(F, arguments...)"; its document's window
//              (IOleWindow) is the handle scripted as "documentwindow" (decimal)
//   An "activex" object is also the windowless control (IOleInPlaceObjectWindowless)
//   and journals "OnWindowMessage(message, wParam, lParam)" in its own record.
//   "sound", "renderdev", "devhelper": the sound engine, its render devices and
//   the device helper (StandinAudio.h)
//   device components and capture filters: see StandinDevices.h
//   "flash" the movie player of a Flash "activex" object (StandinFlash.h)
//   "ppt"   PowerPoint's application (StandinPowerPoint.h)
//   "hud", "hudlayer": the in-game overlay component and its surfaces (StandinHud.h)
//   "gamecontrol": the game-source control component (StandinGameControl.h)
//
// Journal: one line per call, "Operation(arg, arg)"; documents appear as "doc#N"
// (N indexes the record's documents), null texts as "null".
//
// Script keys (Script, or ScriptNext for objects created later):
//   "hr:<Operation>"   the operation fails with that HRESULT ("0x80004005");
//                      "hr:BindNode:<name>" fails a graph's binding of that node only
//   "answer:<path>"    what a parameter read answers, whatever was set; an
//                      object's "fx", "fy", "fu", "fv" answer 0, 0, 1, 1 unless
//                      set or scripted (the whole texture in use)
//   "streams"          graph: source stream count     "pin:<n>" subtype GUID of stream n
//   "audiostreams"     graph: audio stream count      "builddelay" graph: ms Build waits
//   "node:<name>"      graph: GetNode answers a node offering the listed interfaces
//                      ("IGraphNodeParameters,INoiseSuppressionSettings,IKRFilterProp,IBaseFilter,IReferenceClock",
//                      and the device controls of StandinDeviceControls.h: "IAMCameraControl,
//                      IAMVideoProcAmp,IAMCrossbar,IKsControl,IKsTopologyInfo,IAMStreamConfig,
//                      ICaptureCardHandle,ICaptureCardInfo,ICaptureCardDelay"; a node's own
//                      script keys for them are listed there; the mixing faces of
//                      StandinMixControls.h: "IFileSourceFilter,ILoopbackMixFilter,
//                      IAMAudioInputMixer,ISimpleAudioVolume"); "=<other>" answers the
//                      other name's node. A node's "filtername" is its filter name.
//                      Writer faces "IAMDroppedFrames", "IFileWriterInfo", "IFileWriterControl"
//                      answer the node's "dropped" ("dropped,not dropped"), "written" (a
//                      count), "recstat" ("video,audio,output" bytes) and "streamstat" (text).
//                      Unscripted, a graph last built with "target\type"="file" answers
//                      "FileWriter" with a node offering "IFileWriterControl". A writer
//                      node's QueryFilterInfo answers its filter graph ("filtergraph").
//                      A graph's "answer:<path>" also answers GetHandleParameter (a number).
//                      "node:Effect:KRVideoGrab" (any value) answers the grab node of
//                      StandinVideoGrab.h, which calls the program's frame callback.
//                      A node offering "IBaseFilter" answers IPersist::GetClassID with
//                      its "clsid" (a GUID in braces; E_NOTIMPL unscripted).
//                      A node's "pins" lists the pins EnumPins gives: "audio" and other
//                      writer inputs, or "flags", an output pin with a flag word
//                      (IKRFilterProp) that journals "Pin<Operation>(0x...)" in the node.
//                      A node offering "IKRFilterProp" also pauses and resumes its
//                      streams (IKRStreamCorrection), journaling "PauseStream(0x2)" and
//                      the like with the stream's bit.
//   "duration"         graph: GetDuration's answer
//   "audioavail"       graph of the second fallback class: GetAudioAvailable's answer
//   "pages"            graph: the nodes (comma-separated) whose settings pages
//                      PropertyCall knows; any other node answers S_FALSE. Unscripted,
//                      every node has pages. "shown:<node>": the HRESULT that showing
//                      that node's pages over a window answers (S_OK unscripted).
//                      A graph keeps a run clock (StandinGraphClock.h): "state\state"
//                      "running" or "state\run" = t starts it, a "state\run" read
//                      answers the start (t, or the bound "Graph:Clock" time then),
//                      "stats\graphtime" moves on with that clock while it runs;
//                      "paused" and "stopped" freeze it, a write seeks.
//   "size:<name>"      object: GetSizeParameter answers "cx,cy"
//   "allocator"        object: "none" makes it offer no IVMRSurfaceAllocator9
//   "clock"            render: stops the clock, which runs in real time from
//                      the engine's creation on, at this time (100-ns units);
//                      a test moves it on with later "clock" entries
//   "answer:stats\frames" object: frames rendered; a "scene" object answers 1
//                      unless scripted. GetSnapshot answers a grey 32-bit frame
//                      of the object's bitmap header size.
//   "clock:realtime"   render: "1" runs a stopped clock again from where it
//                      stands, "0" stops it where it is
//   "clock:frames"     render: "1" stops the clock where it is and makes each
//                      RenderFrame move it on to the due time it is given. RenderFrame journals
//                      "Frame(due, clock)" and returns at once ("hr:Frame" fails
//                      it); every live "scene" object whose XML has a render line
//                      counts the frame in its "stats\framespresent"
//   "clock:refuse"     render: "1" makes the engine answer no IReferenceClock
//   "hr:CreateObject:<id>" render: creating the object of that XML id fails
//   "journal:destroy"  render: "1" makes the engine journal "Destroyed(<id>)" when
//                      one of its objects goes; the engine journals "Destroyed()"
//                      at its own end, and answers IPersist::GetClassID with the
//                      class it was created as. The journal file always gets
//                      "object: Destroyed(<id>)" when an engine object goes.
//                      Engine objects answer the control interface
//                      (IID_IRenderObjectControl) with themselves.
//   "version"          host: GetVersion's answer
//   "defaultconfig"    browser: GetDefaultConfiguration's answer
//   "react:<F>"        browser: a script that calls F makes the page call
//                      SetBrowserProperty(F, value) before ExecuteScript returns
//   "inside:<F>"       browser: a script run in a frame that calls F makes the page
//                      call "Name,text,..." (the value) from that frame before
//                      ExecuteScriptInFrame returns
//   "answer:<F>"       webcontrol: the text the page's script function F returns
//                      (nothing without one); "hr:<F>" makes F fail
//   "document"         webcontrol: "plain" makes the document no HTML document
//
// FindObject names: "self" (the live object), "node:<name>", "bound:<name>"
// (what BindNode/BindObject/SetParameterObject received), "object:<id>" (render:
// a render-engine object by its XML id), "callback" (browser: the program's
// ICefBrowserCB; gamecontrol: the callback its last Connect got), "browser"
// (object: the browser of a "cef" or "3ds" object), "control" (object: the
// control of an "activex" object: the web-browser control, or the Flash movie
// player of StandinFlash.h).
//
// Fire(what, count, args, result) raises what the real component would:
//   graph, object: "event" [lParam] posts the event message of the document;
//     a graph's event handle ("params\event\handle") stays signalled until "reset".
//   browser: "GetExternalNames"; "ExternalCall" [name, frame, call arguments...];
//     "NewWindow" [url, target, frame] (result: the new browser); "LoadStart" [url];
//     "LoadEnd" [url, status]; "LoadError" [url, code, failed url, text];
//     "TitleChange" [title]; "BeforeNavigation" [url]; "RefreshRequested";
//     "GetResource" [url] (result: MIME type, a line break, the content);
//     "DownloadBegin" [id, url, target path] (result: the target path the program
//     left; the mode it gave is journalled); "DownloadUpdate" [id] (the callback's
//     answer: 1 cancels); "Paint" [width, height] (pixels whose bytes are their row
//     number) and "AcceleratedPaint" [handle, width, height] reach the render
//     callback. Create makes the page view's window as "window\type" asks (a
//     child of "window\parent", or a hidden popup); GetWindowHandle answers it.
//     LoadUrl of a ".calls" page file plays its calls on a thread of their own
//     (StandinPageFile.h), journalling "PageCall(<name>) = 0x<status> <reply>" for
//     each and "PageFileDone()" at the end.
//     Downloads are stand-ins of kind "download": their id and
//     url come from the raise, other readings answer "answer:<Getter>" entries
//     ("answer:IsComplete" = "1") and fail without one.
//   Fire returns the callback's HRESULT; on a browser it also journals "[raise <what>]".
#pragma once

#include <objbase.h>

#include "platform/ComUuid.h"

struct IStandinControl : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetKind(BSTR* kind) = 0;
    // S_OK while the object lives, S_FALSE once it was destroyed.
    virtual HRESULT STDMETHODCALLTYPE IsAlive() = 0;
    // The journal lines joined with "\n".
    virtual HRESULT STDMETHODCALLTYPE GetJournal(BSTR* lines) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearJournal() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDocumentCount(LONG* count) = 0;
    // A negative index counts from the end (-1 is the last document).
    virtual HRESULT STDMETHODCALLTYPE GetDocument(LONG index, BSTR* xml) = 0;
    // An attribute of a document by backslash path ("params\event\window").
    virtual HRESULT STDMETHODCALLTYPE GetDocumentValue(LONG index, BSTR path, BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE Script(BSTR key, BSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindObject(BSTR name, IUnknown** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE Fire(BSTR what, LONG count, VARIANT* arguments, VARIANT* result) = 0;
};
CORVIX_DECLARE_UUID(IStandinControl, "E382D1CA-17EF-4DAB-ACCA-1274A10124FD")

struct IStandinRegistry : public IUnknown {
    // An empty kind counts every record.
    virtual HRESULT STDMETHODCALLTYPE GetCount(BSTR kind, LONG* count) = 0;
    // Records of a kind in creation order; a negative index counts from the end.
    virtual HRESULT STDMETHODCALLTYPE GetControl(BSTR kind, LONG index, IStandinControl** control) = 0;
    // A script entry that every object of the kind created from now on starts with.
    // The entry "keep" = "none" (for the kind, or for every kind under "*") makes
    // records that keep no journal lines or documents and are not listed: a long
    // run that measures the program's memory does not measure the stand-ins'.
    virtual HRESULT STDMETHODCALLTYPE ScriptNext(BSTR kind, BSTR key, BSTR value) = 0;
    // Forgets every record and every ScriptNext entry.
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
};
CORVIX_DECLARE_UUID(IStandinRegistry, "63354972-F87E-4A04-A2C8-6F0FEB0AFC07")

inline constexpr CLSID CLSID_StandinRegistry = corvix_uuid::Parse("88B85AED-EA5A-450E-BCDE-BC4857D1AFC7");
