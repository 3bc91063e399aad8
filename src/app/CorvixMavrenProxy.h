// The automation object of a client (CCorvixMavrenProxy) and the connection point
// of its event interface _ICorvixMavrenEvents (CProxy_ICorvixMavrenEvents), which
// fires one dispatch call per event on every connected sink.
//
// The object is a thin front for its own main window's control surface: what it
// does not answer itself goes to that window at full access. It answers the
// start-up options that must be known before the window exists, the window's
// visibility, a few window commands and the "interface" requests that hand out
// engine objects and video items. It makes the main window, hidden, on the first
// write of "visible" or read of a "handle:" name, and destroys it at its final
// release.
#pragma once

#include <oleauto.h>
#include <ocidl.h>

#include <cstdint>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "CorvixMavrenLib.h"
#include "app/AutomationFailure.h"
#include "interfaces/ScriptPlugin.h"
#include "mainwindow/EarlyWriteMoment.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/ComUuid.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"
#include "platform/TypeLibDispatch.h"
#include "platform/Unknown.h"
#include "platform/Wnd.h"

class CContainerDlg;
class CCorvixMavrenDlg;
class CVideoItem;

class CProxy_ICorvixMavrenEvents : public IConnectionPoint {
public:
    // The events' dispatch ids.
    enum : DISPID {
        kOnClose = 1,
        kOnShowSettings,
        kOnNewFile,
        kOnLiveStreamSelected,
        kOnBandwidthUsage,
        kOnRTMPCmdRecv,
        kOnFlashConfig,
        kOnShowSourceSettings,
        kOnSoundInputAbort,
        kOnItemAdded,
        kOnItemRemoved,
        kOnEvent,
    };

    CProxy_ICorvixMavrenEvents() = default;
    virtual ~CProxy_ICorvixMavrenEvents() = default;
    CProxy_ICorvixMavrenEvents(const CProxy_ICorvixMavrenEvents&) = delete;
    CProxy_ICorvixMavrenEvents& operator=(const CProxy_ICorvixMavrenEvents&) = delete;

    // IConnectionPoint. Connects a sink (its IDispatch); the cookie names its slot.
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    // Leaves the sink's slot empty, so an event being fired skips no other sink.
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP GetConnectionInterface(IID* iid) override;
    STDMETHODIMP EnumConnections(IEnumConnections** connections) override;

    // Each returns the last sink's Invoke result, S_OK without sinks. Texts may be null.
    HRESULT Fire_OnClose();
    HRESULT Fire_OnShowSettings(BSTR dialogId);
    HRESULT Fire_OnNewFile(BSTR fileInfo, int32_t flags, uint64_t duration, BSTR id);
    HRESULT Fire_OnLiveStreamSelected(BSTR id);
    HRESULT Fire_OnBandwidthUsage(BSTR id, BSTR channel, BSTR usage);
    HRESULT Fire_OnRTMPCmdRecv(BSTR id, BSTR channel, BSTR command);
    HRESULT Fire_OnFlashConfig(BSTR item, BSTR connection);
    HRESULT Fire_OnSoundInputAbort(uint32_t result, BSTR description);
    HRESULT Fire_OnItemAdded(BSTR eventType, BSTR id);
    HRESULT Fire_OnItemRemoved(BSTR id);
    HRESULT Fire_OnEvent(BSTR eventId, BSTR param1, BSTR param2);
    // Calls 'dispid' on every sink with the arguments, given in declaration order.
    HRESULT FireDispatch(DISPID dispid, const VARIANT* arguments, UINT count);

protected:
    // Lets every sink go.
    void ClearSinks();

private:
    CriticalSection m_sinksLock;
    std::vector<ComPtr<IDispatch>> m_sinks;  // slot = cookie - 1; null once unadvised
};

class CCorvixMavrenProxy : public CTypeLibDispatch<ICorvixMavren, &IID_ICorvixMavren>,
                           public ISupportErrorInfo,
                           public IConnectionPointContainer,
                           public CProxy_ICorvixMavrenEvents,
                           public CUnknown {
public:
    // 'outer' aggregates the object; null for an object of its own.
    explicit CCorvixMavrenProxy(IUnknown* outer = nullptr);
    ~CCorvixMavrenProxy() override;

    // The class object's creation: a new object queried for 'iid'.
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object);

    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // ICorvixMavren: each failure also in words, through the error object.
    STDMETHODIMP get_Property(BSTR name, BSTR* value) override
    {
        return Serve({AutomationCall::kRead, L"Property", name, nullptr}, [&] { return OnGetProperty(name, value); });
    }
    STDMETHODIMP put_Property(BSTR name, BSTR value) override
    {
        return Serve({AutomationCall::kWrite, L"Property", name, nullptr}, [&] { return OnPutProperty(name, value); });
    }
    STDMETHODIMP CallFunc(BSTR func, BSTR args) override
    {
        return Serve({AutomationCall::kCommand, L"CallFunc", func, args}, [&] { return OnCallFunc(func, args); });
    }
    STDMETHODIMP get_VideoItem(IUnknown** out) override
    {
        return Serve({AutomationCall::kObject, L"VideoItem", nullptr, nullptr}, [&] { return OnGetVideoItem(out); });
    }
    STDMETHODIMP get_VideoMixer(IUnknown** out) override
    {
        return Serve({AutomationCall::kObject, L"VideoMixer", nullptr, nullptr}, [&] { return OnGetVideoMixer(out); });
    }
    STDMETHODIMP CreateWatermarkFilter(IUnknown** out) override
    {
        return Serve({AutomationCall::kObject, L"CreateWatermarkFilter", nullptr, nullptr},
                     [&] { return OnCreateWatermarkFilter(out); });
    }
    STDMETHODIMP get_StreamDrops(BSTR channel, IUnknown** out) override
    {
        return Serve({AutomationCall::kObject, L"StreamDrops", channel, nullptr},
                     [&] { return OnGetStreamDrops(channel, out); });
    }
    STDMETHODIMP get_VideoMixerEngine(IUnknown** out) override
    {
        return Serve({AutomationCall::kObject, L"VideoMixerEngine", nullptr, nullptr},
                     [&] { return OnGetVideoMixerEngine(out); });
    }
    STDMETHODIMP get_Interface(BSTR id, IUnknown** out) override
    {
        return Serve({AutomationCall::kObject, L"Interface", id, nullptr}, [&] { return OnGetInterface(id, out); });
    }
    STDMETHODIMP put_Interface(BSTR id, IUnknown* object) override
    {
        return Serve({AutomationCall::kWrite, L"Interface", id, nullptr}, [&] { return OnPutInterface(id, object); });
    }
    STDMETHODIMP CallScriptDll(BSTR scriptId, VARIANT_BOOL scriptEx, IUnknown* context, BSTR func,
                               SAFEARRAY* params, BSTR* reply) override
    {
        return Serve({AutomationCall::kCommand, L"CallScriptDll", func, nullptr},
                     [&] { return OnCallScriptDll(scriptId, scriptEx, context, func, params, reply); });
    }
    STDMETHODIMP get_HostContext(ICorvixMavrenHostContext** out) override
    {
        return Serve({AutomationCall::kObject, L"HostContext", nullptr, nullptr},
                     [&] { return OnGetHostContext(out); });
    }
    STDMETHODIMP put_HostContext(ICorvixMavrenHostContext* context) override
    {
        return Serve({AutomationCall::kWrite, L"HostContext", nullptr, nullptr},
                     [&] { return OnPutHostContext(context); });
    }
    // ISupportErrorInfo
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;
    // IConnectionPointContainer: the one point, of _ICorvixMavrenEvents.
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** points) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;
    // IConnectionPoint
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;

    virtual HRESULT OnGetProperty(BSTR name, BSTR* value);
    virtual HRESULT OnPutProperty(BSTR name, BSTR value);
    virtual HRESULT OnCallFunc(BSTR func, BSTR args);
    virtual HRESULT OnGetVideoItem(IUnknown** out);
    virtual HRESULT OnGetVideoMixer(IUnknown** out);
    virtual HRESULT OnCreateWatermarkFilter(IUnknown** out);
    virtual HRESULT OnGetStreamDrops(BSTR channel, IUnknown** out);
    virtual HRESULT OnGetVideoMixerEngine(IUnknown** out);
    virtual HRESULT OnGetInterface(BSTR id, IUnknown** out);
    virtual HRESULT OnPutInterface(BSTR id, IUnknown* object);

    // The plug-in property bag start-up made (none: none), handed to the main
    // windows automation objects make. Start-up sets it before it serves clients.
    static void SetStartupPropertyBag(ICorvixScriptDllPropertyBag* bag);
    static ComPtr<ICorvixScriptDllPropertyBag> StartupPropertyBag();

    // Makes this object's main window, hidden, once; S_OK at once when it exists.
    HRESULT EnsureMainWindow();
    // The client's choice ("startedititem", "stopedititem"): the current video
    // item becomes one over 'item' (none clears it); a failure to make it leaves none.
    HRESULT SetVideoItem(CVideoItem* item);
    // The item an event is about is current while the event is told ('item'),
    // then (none) the client's own choice is current again: a queued event
    // that arrives after the client chose never takes its item away.
    HRESULT SetEventVideoItem(CVideoItem* item);
    // The object of the event told last answers for its item only while the item is in the show.
    void EndEventVideoItem();
    // The current video item with a reference; E_UNEXPECTED while there is none.
    HRESULT GetVideoItem(IUnknown** item) const;
    CCorvixMavrenDlg* MainWindow() const { return m_mainWindow.get(); }

    // The start-up options, written before the main window exists.
    CString m_registryKey;  // "registrykey": the main window's registry root; "-": none
    CString m_uiColors;     // "uicolors"
    CString m_vcamChannel;  // "vcamchannel"
    int32_t m_enableRe3 = 0, m_enableEvr = 0, m_enableDx11r = 0, m_enableDx11rs = 0, m_enableEvrHwCap = 0;
    int32_t m_enableCopyF = 1, m_enableW8ScMipmaps = 1, m_enableMf = 0, m_enableMe = 0;
    int32_t m_enableHtmlProp = 0, m_enableHtmlPanel = 0;
    ComPtr<IUnknown> m_audioCaptureProxy, m_audioRenderProxy;

    // The main window's start-up flags from the options.
    uint32_t StartupFlags() const;

private:
    friend class CAutomationHold;
    // A reference that keeps the object through an event a sink may let go of it
    // in; none for an object that was never counted (tests keep it on the stack).
    ComPtr<ICorvixMavren> HoldWhileFiring() { return m_holdsModule ? this : nullptr; }

    // Every member of the interface runs its operation here: the object is held
    // for the call, which counts as a frame of ours on the thread, so that what
    // a client lets go of in an event the call fires goes once the call has
    // returned, not under it.
    template <class Operation> HRESULT Serve(const AutomationCall& call, Operation&& operation);
    // The failed call's words become the thread's error object; 'hr' is returned.
    HRESULT Answer(HRESULT hr, const AutomationCall& call) const;
    // The studio's words for its last refused command, write or read; null for none.
    const wchar_t* CommandRefusal() const;
    const wchar_t* WriteRefusal() const;
    const wchar_t* ReadRefusal() const;
    // The writes kept before the studio was made that are due at 'moment', in
    // their order; a failure is logged (the write answered long ago).
    void ApplyPendingProperties(EarlyWriteMoment moment);
    HRESULT OnCallScriptDll(BSTR scriptId, VARIANT_BOOL scriptEx, IUnknown* context, BSTR func, SAFEARRAY* params,
                            BSTR* reply);
    HRESULT OnGetHostContext(ICorvixMavrenHostContext** out);
    HRESULT OnPutHostContext(ICorvixMavrenHostContext* context);

    struct InterfaceRequest;
    struct InterfaceRow;
    static const InterfaceRow kInterfaceRows[];

    // Runs once, when the last reference goes.
    void FinalRelease() override;
    void DestroyMainWindow();
    // The window of view n (the main window for 0); E_INVALIDARG outside the views.
    HRESULT ViewWindow(int index, HWND& window) const;
    // A new host context proxy over the stored client context becomes the main
    // window's host context; none clears it.
    HRESULT InstallHostContext();

    HRESULT GetMixerEngine(const InterfaceRequest& request, IUnknown** out);
    HRESULT GetCurrentVideoItem(const InterfaceRequest& request, IUnknown** out);
    HRESULT GetVideoItemAtPath(const InterfaceRequest& request, IUnknown** out);
    HRESULT GetHtmlOverlay(const InterfaceRequest& request, IUnknown** out);
    HRESULT GetWorkspace(const InterfaceRequest& request, IUnknown** out);
    HRESULT GetWatermarkWorkspace(const InterfaceRequest& request, IUnknown** out);
    HRESULT GetRenderDuplicate(const InterfaceRequest& request, IUnknown** out);
    HRESULT GetOutputObject(const InterfaceRequest& request, IUnknown** out);
    HRESULT GetAudioSourceGraph(const InterfaceRequest& request, IUnknown** out);
    HRESULT GetNewWatermarkFilter(const InterfaceRequest& request, IUnknown** out);
    HRESULT GetAudioProxy(const InterfaceRequest& request, IUnknown** out);

    std::unique_ptr<CContainerDlg> m_container;
    std::unique_ptr<CCorvixMavrenDlg> m_mainWindow;
    ComPtr<ICorvixMavrenVideoItem> m_videoItem;
    ComPtr<ICorvixMavrenVideoItem> m_chosenVideoItem;  // the client's last choice
    std::list<std::pair<BStr, BStr>> m_pendingProperties;  // oldest first
    ComPtr<ICorvixMavrenHostContext> m_hostContext;
    bool m_released = false;
    bool m_holdsModule = false;  // made for a client: counted in the module's locks
};

// An automation object held while the studio fires its events straight to the
// clients (null: there is none, and nothing is fired). A client may let go of its
// last reference in its handler: the object, and the main window that only its
// final release destroys, stay until the hold ends. A command that fires holds
// from its start, so it goes on with both until it returns. The hold counts as a
// frame of ours: the window its end lets go of goes once the outermost frame has
// returned.
class CAutomationHold {
public:
    explicit CAutomationHold(CCorvixMavrenProxy* object)
        : m_object(object), m_reference(object ? object->HoldWhileFiring() : nullptr)
    {
    }
    CAutomationHold(const CAutomationHold&) = delete;
    CAutomationHold& operator=(const CAutomationHold&) = delete;

    explicit operator bool() const { return m_object != nullptr; }
    CCorvixMavrenProxy* operator->() const { return m_object; }

private:
    const CUnwindHold m_frame;  // declared first: it ends after the reference
    CCorvixMavrenProxy* m_object;
    ComPtr<ICorvixMavren> m_reference;
};

template <class Operation> HRESULT CCorvixMavrenProxy::Serve(const AutomationCall& call, Operation&& operation)
{
    const CAutomationHold self(this);
    return Answer(operation(), call);
}
