#include "app/CorvixMavrenProxy.h"

#include <olectl.h>

#include <algorithm>
#include <array>

#include "app/ContainerDlg.h"
#include "app/CorvixMavrenVideoItem.h"
#include "core/GdiplusStartup.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/ClassFactory.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"

namespace {

VARIANT TextArgument(BSTR text)
{
    VARIANT value;
    value.vt = VT_BSTR;
    value.bstrVal = text;  // borrowed for the call; a null BSTR is an empty text
    return value;
}

VARIANT SignedArgument(int32_t number)
{
    VARIANT value;
    value.vt = VT_I4;
    value.lVal = number;
    return value;
}

VARIANT UnsignedArgument(uint32_t number)
{
    VARIANT value;
    value.vt = VT_UI4;
    value.ulVal = number;
    return value;
}

VARIANT Unsigned64Argument(uint64_t number)
{
    VARIANT value;
    value.vt = VT_UI8;
    value.ullVal = number;
    return value;
}

template <size_t Count> HRESULT Fire(CProxy_ICorvixMavrenEvents& proxy, DISPID dispid,
                                     const std::array<VARIANT, Count>& arguments)
{
    return proxy.FireDispatch(dispid, arguments.data(), UINT(Count));
}

} // namespace

STDMETHODIMP CProxy_ICorvixMavrenEvents::Advise(IUnknown* sink, DWORD* cookie)
{
    RETURN_HR_IF_NULL(E_POINTER, sink);
    RETURN_HR_IF_NULL(E_POINTER, cookie);
    ComPtr<IDispatch> dispatch;
    if (FAILED(sink->QueryInterface(IID_IDispatch, dispatch.PutVoid()))) return CONNECT_E_CANNOTCONNECT;
    return ComBoundary([&] {
        ScopedLock lock(m_sinksLock);
        m_sinks.push_back(std::move(dispatch));
        *cookie = DWORD(m_sinks.size());
        return S_OK;
    });
}

STDMETHODIMP CProxy_ICorvixMavrenEvents::Unadvise(DWORD cookie)
{
    ComPtr<IDispatch> leaving;
    {
        ScopedLock lock(m_sinksLock);
        if (cookie == 0 || cookie > m_sinks.size() || !m_sinks[cookie - 1]) return CONNECT_E_NOCONNECTION;
        leaving.Swap(m_sinks[cookie - 1]);
    }
    return S_OK;  // the sink is released outside the lock
}

STDMETHODIMP CProxy_ICorvixMavrenEvents::GetConnectionInterface(IID* iid)
{
    RETURN_HR_IF_NULL(E_POINTER, iid);
    *iid = DIID__ICorvixMavrenEvents;
    return S_OK;
}

STDMETHODIMP CProxy_ICorvixMavrenEvents::EnumConnections(IEnumConnections** connections)
{
    RETURN_HR_IF_NULL(E_POINTER, connections);
    *connections = nullptr;
    return E_NOTIMPL;
}

void CProxy_ICorvixMavrenEvents::ClearSinks()
{
    std::vector<ComPtr<IDispatch>> leaving;
    {
        ScopedLock lock(m_sinksLock);
        leaving.swap(m_sinks);
    }
}

HRESULT CProxy_ICorvixMavrenEvents::FireDispatch(DISPID dispid, const VARIANT* arguments, UINT count)
{
    // The dispatch convention takes the last argument first.
    std::vector<VARIANT> reversed(arguments, arguments + count);
    std::reverse(reversed.begin(), reversed.end());
    size_t sinks;
    {
        ScopedLock lock(m_sinksLock);
        sinks = m_sinks.size();
    }
    HRESULT result = S_OK;
    for (size_t index = 0; index < sinks; ++index) {
        ComPtr<IDispatch> sink;
        {
            ScopedLock lock(m_sinksLock);
            if (index < m_sinks.size()) sink = m_sinks[index];
        }
        if (!sink) continue;
        DISPPARAMS parameters{count ? reversed.data() : nullptr, nullptr, count, 0};
        VARIANT ignored;
        VariantInit(&ignored);
        result = sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, &ignored, nullptr,
                              nullptr);
        VariantClear(&ignored);
    }
    return result;
}

HRESULT CProxy_ICorvixMavrenEvents::Fire_OnClose()
{
    return FireDispatch(kOnClose, nullptr, 0);
}

HRESULT CProxy_ICorvixMavrenEvents::Fire_OnShowSettings(BSTR dialogId)
{
    return Fire<1>(*this, kOnShowSettings, {TextArgument(dialogId)});
}

HRESULT CProxy_ICorvixMavrenEvents::Fire_OnNewFile(BSTR fileInfo, int32_t flags, uint64_t duration, BSTR id)
{
    return Fire<4>(*this, kOnNewFile,
                   {TextArgument(fileInfo), SignedArgument(flags), Unsigned64Argument(duration),
                    TextArgument(id)});
}

HRESULT CProxy_ICorvixMavrenEvents::Fire_OnLiveStreamSelected(BSTR id)
{
    return Fire<1>(*this, kOnLiveStreamSelected, {TextArgument(id)});
}

HRESULT CProxy_ICorvixMavrenEvents::Fire_OnBandwidthUsage(BSTR id, BSTR channel, BSTR usage)
{
    return Fire<3>(*this, kOnBandwidthUsage, {TextArgument(id), TextArgument(channel), TextArgument(usage)});
}

HRESULT CProxy_ICorvixMavrenEvents::Fire_OnRTMPCmdRecv(BSTR id, BSTR channel, BSTR command)
{
    return Fire<3>(*this, kOnRTMPCmdRecv, {TextArgument(id), TextArgument(channel), TextArgument(command)});
}

HRESULT CProxy_ICorvixMavrenEvents::Fire_OnFlashConfig(BSTR item, BSTR connection)
{
    return Fire<2>(*this, kOnFlashConfig, {TextArgument(item), TextArgument(connection)});
}

HRESULT CProxy_ICorvixMavrenEvents::Fire_OnSoundInputAbort(uint32_t result, BSTR description)
{
    return Fire<2>(*this, kOnSoundInputAbort, {UnsignedArgument(result), TextArgument(description)});
}

HRESULT CProxy_ICorvixMavrenEvents::Fire_OnItemAdded(BSTR eventType, BSTR id)
{
    return Fire<2>(*this, kOnItemAdded, {TextArgument(eventType), TextArgument(id)});
}

HRESULT CProxy_ICorvixMavrenEvents::Fire_OnItemRemoved(BSTR id)
{
    return Fire<1>(*this, kOnItemRemoved, {TextArgument(id)});
}

HRESULT CProxy_ICorvixMavrenEvents::Fire_OnEvent(BSTR eventId, BSTR param1, BSTR param2)
{
    return Fire<3>(*this, kOnEvent, {TextArgument(eventId), TextArgument(param1), TextArgument(param2)});
}

// ---- The COM object ----

CCorvixMavrenProxy::CCorvixMavrenProxy(IUnknown* outer) : CUnknown(L"automation object", outer)
{
    EnsureGdiplusStarted();  // the process's one start, shared with the main windows
}

CCorvixMavrenProxy::~CCorvixMavrenProxy()
{
    if (!m_released) FinalRelease();  // an object that was never counted (tests keep it on the stack)
    m_hostContext.Reset();
    m_pendingProperties.clear();
    m_audioCaptureProxy.Reset();
    m_audioRenderProxy.Reset();
    ClearSinks();
    if (m_holdsModule) ComModuleLocks::Unlock();  // may end a server that nothing else holds
}

HRESULT CCorvixMavrenProxy::CreateInstance(IUnknown* outer, REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    *object = nullptr;
    auto* made = new (std::nothrow) CCorvixMavrenProxy(outer);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, made);
    ComModuleLocks::Lock();
    made->m_holdsModule = true;
    IUnknown* inner = made->GetNonDelegatingUnknown();
    inner->AddRef();
    const HRESULT result = inner->QueryInterface(iid, object);
    inner->Release();
    return result;
}

HRESULT STDMETHODCALLTYPE CCorvixMavrenProxy::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == IID_ICorvixMavren || iid == IID_IDispatch) return GetInterface(static_cast<ICorvixMavren*>(this), object);
    if (iid == IID_ISupportErrorInfo) return GetInterface(static_cast<ISupportErrorInfo*>(this), object);
    if (iid == IID_IConnectionPointContainer)
        return GetInterface(static_cast<IConnectionPointContainer*>(this), object);
    // The one connection point is the object itself.
    if (iid == IID_IConnectionPoint) return GetInterface(static_cast<IConnectionPoint*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

void CCorvixMavrenProxy::FinalRelease()
{
    m_released = true;
    DestroyMainWindow();
    if (m_container) m_container.release()->DeleteWhenUnwound();
}

STDMETHODIMP CCorvixMavrenProxy::InterfaceSupportsErrorInfo(REFIID iid)
{
    return iid == IID_ICorvixMavren ? S_OK : S_FALSE;
}

STDMETHODIMP CCorvixMavrenProxy::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    RETURN_HR_IF_NULL(E_POINTER, points);
    *points = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CCorvixMavrenProxy::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    RETURN_HR_IF_NULL(E_POINTER, point);
    *point = nullptr;
    if (iid != DIID__ICorvixMavrenEvents) return CONNECT_E_NOCONNECTION;
    *point = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP CCorvixMavrenProxy::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    RETURN_HR_IF_NULL(E_POINTER, container);
    *container = static_cast<IConnectionPointContainer*>(this);
    AddRef();
    return S_OK;
}

// ---- The current video item ----

HRESULT CCorvixMavrenProxy::SetVideoItem(CVideoItem* item)
{
    EndEventVideoItem();
    m_chosenVideoItem.Reset();
    m_videoItem.Reset();
    const HRESULT hr = item ? CCorvixMavrenVideoItem::CreateInstance(item, IID_ICorvixMavrenVideoItem,
                                                                     m_videoItem.PutVoid())
                            : S_OK;
    m_chosenVideoItem = m_videoItem;
    return hr;
}

HRESULT CCorvixMavrenProxy::SetEventVideoItem(CVideoItem* item)
{
    EndEventVideoItem();
    m_videoItem.Reset();
    if (!item) {
        m_videoItem = m_chosenVideoItem;
        return S_OK;
    }
    RETURN_IF_FAILED(CCorvixMavrenVideoItem::CreateInstance(item, IID_ICorvixMavrenVideoItem, m_videoItem.PutVoid()));
    // An item that left the show (the one an OnItemRemoved names) answers while its event is told.
    static_cast<CCorvixMavrenVideoItem*>(m_videoItem.Get())->SetNamedByEvent(true);
    return S_OK;
}

void CCorvixMavrenProxy::EndEventVideoItem()
{
    if (m_videoItem && m_videoItem.Get() != m_chosenVideoItem.Get())
        static_cast<CCorvixMavrenVideoItem*>(m_videoItem.Get())->SetNamedByEvent(false);
}

HRESULT CCorvixMavrenProxy::GetVideoItem(IUnknown** item) const
{
    RETURN_HR_IF_NULL(E_POINTER, item);
    *item = nullptr;
    if (!m_videoItem) return E_UNEXPECTED;
    return m_videoItem->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(item));
}

HRESULT CCorvixMavrenProxy::OnGetVideoItem(IUnknown** out)
{
    return GetVideoItem(out);
}
