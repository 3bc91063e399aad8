#include "platform/TransInPlaceFilter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <vfwmsgs.h>

#include "platform/HResult.h"

void CMediaTypeCopy::Set(const AM_MEDIA_TYPE* type)
{
    m_valid = type != nullptr;
    if (!type) {
        m_type = AM_MEDIA_TYPE{};
        m_format.clear();
        return;
    }
    m_type = *type;
    m_type.pUnk = nullptr;
    m_format.assign(type->pbFormat, type->pbFormat ? type->pbFormat + type->cbFormat : type->pbFormat);
    m_type.cbFormat = ULONG(m_format.size());
    m_type.pbFormat = m_format.empty() ? nullptr : m_format.data();
}

HRESULT CMediaTypeCopy::CopyTo(AM_MEDIA_TYPE* type) const
{
    RETURN_HR_IF_NULL(E_POINTER, type);
    RETURN_HR_IF(VFW_E_NOT_CONNECTED, !m_valid);
    *type = m_type;
    if (m_format.empty()) return S_OK;
    type->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(m_format.size()));
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, type->pbFormat);
    memcpy(type->pbFormat, m_format.data(), m_format.size());
    return S_OK;
}

namespace {

// The pins of a filter, in order, as IEnumPins hands them out.
class CPinEnum final : public IEnumPins {
public:
    CPinEnum(IPin* first, IPin* second, ULONG position) : m_pins{first, second}, m_position(position) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        RETURN_HR_IF_NULL(E_POINTER, object);
        if (iid == IID_IUnknown || iid == __uuidof(IEnumPins)) {
            *object = static_cast<IEnumPins*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&m_refCount)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const LONG left = InterlockedDecrement(&m_refCount);
        if (left == 0) delete this;
        return ULONG(left);
    }
    STDMETHODIMP Next(ULONG count, IPin** pins, ULONG* fetched) override
    {
        RETURN_HR_IF_NULL(E_POINTER, pins);
        ULONG given = 0;
        while (given < count && m_position < 2) {
            pins[given] = m_pins[m_position++].Get();
            pins[given++]->AddRef();
        }
        if (fetched) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override
    {
        m_position = std::min<ULONG>(2, m_position + count);
        return m_position < 2 ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumPins** copy) override
    {
        RETURN_HR_IF_NULL(E_POINTER, copy);
        *copy = new (std::nothrow) CPinEnum(m_pins[0].Get(), m_pins[1].Get(), m_position);
        RETURN_HR_IF_NULL(E_OUTOFMEMORY, *copy);
        (*copy)->AddRef();
        return S_OK;
    }

private:
    volatile LONG m_refCount = 0;
    ComPtr<IPin> m_pins[2];
    ULONG m_position;
};

} // namespace

// What both pins share: the filter's reference counting, a name, a direction
// and the pin at the other end.
class CTransInPlaceFilter::CPinCommon : public IPin {
public:
    CPinCommon(CTransInPlaceFilter& filter, const wchar_t* id, PIN_DIRECTION direction)
        : m_filter(filter), m_id(id), m_direction(direction)
    {
    }
    virtual ~CPinCommon() = default;

    STDMETHODIMP_(ULONG) AddRef() override { return m_filter.GetOwner()->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_filter.GetOwner()->Release(); }

    STDMETHODIMP Disconnect() override
    {
        ScopedLock lock(m_filter.m_stateLock);
        RETURN_HR_IF(VFW_E_NOT_STOPPED, m_filter.m_state != State_Stopped);
        if (!m_connected) return S_FALSE;
        OnDisconnect();
        m_connected.Reset();
        return S_OK;
    }
    STDMETHODIMP ConnectedTo(IPin** pin) override
    {
        RETURN_HR_IF_NULL(E_POINTER, pin);
        ScopedLock lock(m_filter.m_stateLock);
        *pin = nullptr;
        RETURN_HR_IF(VFW_E_NOT_CONNECTED, !m_connected);
        return m_connected.CopyTo(pin);
    }
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override
    {
        RETURN_HR_IF_NULL(E_POINTER, type);
        ScopedLock lock(m_filter.m_stateLock);
        *type = AM_MEDIA_TYPE{};
        RETURN_HR_IF(VFW_E_NOT_CONNECTED, !m_connected);
        ScopedLock stream(m_filter.m_streamLock);
        return m_filter.m_inputType.CopyTo(type);
    }
    STDMETHODIMP QueryPinInfo(PIN_INFO* info) override
    {
        RETURN_HR_IF_NULL(E_POINTER, info);
        info->pFilter = static_cast<IBaseFilter*>(&m_filter);
        info->pFilter->AddRef();
        info->dir = m_direction;
        wcsncpy(info->achName, m_id, MAX_PIN_NAME - 1);
        info->achName[MAX_PIN_NAME - 1] = 0;
        return S_OK;
    }
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override
    {
        RETURN_HR_IF_NULL(E_POINTER, direction);
        *direction = m_direction;
        return S_OK;
    }
    STDMETHODIMP QueryId(LPWSTR* id) override
    {
        RETURN_HR_IF_NULL(E_POINTER, id);
        const size_t bytes = (wcslen(m_id) + 1) * sizeof(wchar_t);
        *id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
        RETURN_HR_IF_NULL(E_OUTOFMEMORY, *id);
        memcpy(*id, m_id, bytes);
        return S_OK;
    }
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* type) override
    {
        return m_filter.CheckInputType(type) == S_OK ? S_OK : S_FALSE;
    }
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes**) override { return E_NOTIMPL; }
    STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }

    const wchar_t* Id() const { return m_id; }
    ComPtr<IPin> Connected()
    {
        ScopedLock lock(m_filter.m_stateLock);
        return m_connected;
    }

protected:
    virtual void OnDisconnect() {}

    CTransInPlaceFilter& m_filter;
    const wchar_t* const m_id;
    const PIN_DIRECTION m_direction;
    ComPtr<IPin> m_connected;
};

class CTransInPlaceFilter::COutputPin final : public CPinCommon {
public:
    explicit COutputPin(CTransInPlaceFilter& filter) : CPinCommon(filter, L"Output", PINDIR_OUTPUT) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        RETURN_HR_IF_NULL(E_POINTER, object);
        if (iid == IID_IUnknown || iid == __uuidof(IPin)) {
            *object = static_cast<IPin*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    // Offers the input's type to 'receiver' (the input must be connected first).
    STDMETHODIMP Connect(IPin* receiver, const AM_MEDIA_TYPE* wanted) override
    {
        RETURN_HR_IF_NULL(E_POINTER, receiver);
        ScopedLock lock(m_filter.m_stateLock);
        RETURN_HR_IF(VFW_E_ALREADY_CONNECTED, m_connected);
        RETURN_HR_IF(VFW_E_NOT_STOPPED, m_filter.m_state != State_Stopped);
        CMediaTypeCopy type;
        {
            ScopedLock stream(m_filter.m_streamLock);
            type = m_filter.m_inputType;
        }
        RETURN_HR_IF(VFW_E_NO_ACCEPTABLE_TYPES, !type.Get());
        RETURN_HR_IF(VFW_E_TYPE_NOT_ACCEPTED, wanted && wanted->majortype != GUID{} &&
                                                  (wanted->majortype != type.Get()->majortype ||
                                                   (wanted->subtype != GUID{} && wanted->subtype != type.Get()->subtype)));
        ComPtr<IMemInputPin> memInput;
        RETURN_IF_FAILED(receiver->QueryInterface(__uuidof(IMemInputPin), memInput.PutVoid()));
        RETURN_IF_FAILED(receiver->ReceiveConnection(this, type.Get()));
        m_connected = receiver;
        m_memInput = memInput;
        return S_OK;
    }
    STDMETHODIMP ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
    STDMETHODIMP EndOfStream() override { return E_UNEXPECTED; }
    STDMETHODIMP BeginFlush() override { return E_UNEXPECTED; }
    STDMETHODIMP EndFlush() override { return E_UNEXPECTED; }
    STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

    ComPtr<IMemInputPin> Downstream()
    {
        ScopedLock lock(m_filter.m_stateLock);
        return m_memInput;
    }

private:
    void OnDisconnect() override { m_memInput.Reset(); }

    ComPtr<IMemInputPin> m_memInput;
};

class CTransInPlaceFilter::CInputPin final : public CPinCommon, public IMemInputPin {
public:
    explicit CInputPin(CTransInPlaceFilter& filter) : CPinCommon(filter, L"Input", PINDIR_INPUT) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        RETURN_HR_IF_NULL(E_POINTER, object);
        if (iid == IID_IUnknown || iid == __uuidof(IPin)) {
            *object = static_cast<IPin*>(this);
        } else if (iid == __uuidof(IMemInputPin)) {
            *object = static_cast<IMemInputPin*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return CPinCommon::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CPinCommon::Release(); }

    STDMETHODIMP Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
    STDMETHODIMP ReceiveConnection(IPin* sender, const AM_MEDIA_TYPE* type) override
    {
        RETURN_HR_IF_NULL(E_POINTER, sender);
        RETURN_HR_IF_NULL(E_POINTER, type);
        ScopedLock lock(m_filter.m_stateLock);
        RETURN_HR_IF(VFW_E_ALREADY_CONNECTED, m_connected);
        RETURN_HR_IF(VFW_E_NOT_STOPPED, m_filter.m_state != State_Stopped);
        const HRESULT accepted = m_filter.CheckInputType(type);
        RETURN_HR_IF(VFW_E_TYPE_NOT_ACCEPTED, accepted != S_OK);
        {
            ScopedLock stream(m_filter.m_streamLock);
            m_filter.m_inputType.Set(type);
        }
        m_connected = sender;
        return S_OK;
    }
    STDMETHODIMP EndOfStream() override { return Forward([](IPin* pin) { return pin->EndOfStream(); }); }
    STDMETHODIMP BeginFlush() override { return Forward([](IPin* pin) { return pin->BeginFlush(); }); }
    STDMETHODIMP EndFlush() override { return Forward([](IPin* pin) { return pin->EndFlush(); }); }
    STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override
    {
        return Forward([&](IPin* pin) { return pin->NewSegment(start, stop, rate); });
    }

    // IMemInputPin: the frames are changed in place, so the allocator is downstream's.
    STDMETHODIMP GetAllocator(IMemAllocator** allocator) override
    {
        RETURN_HR_IF_NULL(E_POINTER, allocator);
        *allocator = nullptr;
        const ComPtr<IMemInputPin> downstream = m_filter.m_output->Downstream();
        RETURN_HR_IF(VFW_E_NO_ALLOCATOR, !downstream);
        return downstream->GetAllocator(allocator);
    }
    STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override
    {
        RETURN_HR_IF_NULL(E_POINTER, allocator);
        RETURN_HR_IF(E_FAIL, readOnly);  // frames are written to
        const ComPtr<IMemInputPin> downstream = m_filter.m_output->Downstream();
        return downstream ? downstream->NotifyAllocator(allocator, FALSE) : S_OK;
    }
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
    STDMETHODIMP Receive(IMediaSample* sample) override { return m_filter.Receive(sample); }
    STDMETHODIMP ReceiveMultiple(IMediaSample** samples, long count, long* processed) override
    {
        RETURN_HR_IF_NULL(E_POINTER, processed);
        *processed = 0;
        for (long i = 0; i < count; ++i) {
            RETURN_IF_FAILED(Receive(samples[i]));
            ++*processed;
        }
        return S_OK;
    }
    STDMETHODIMP ReceiveCanBlock() override
    {
        const ComPtr<IMemInputPin> downstream = m_filter.m_output->Downstream();
        return downstream ? downstream->ReceiveCanBlock() : S_FALSE;
    }

private:
    void OnDisconnect() override
    {
        ScopedLock stream(m_filter.m_streamLock);
        m_filter.m_inputType.Set(nullptr);
    }
    template <class Call> HRESULT Forward(Call call)
    {
        const ComPtr<IPin> downstream = m_filter.m_output->Connected();
        return downstream ? call(downstream.Get()) : S_OK;
    }
};

CTransInPlaceFilter::CTransInPlaceFilter(const wchar_t* name, IUnknown* outer, REFCLSID clsid)
    : CUnknown(name, outer), m_clsid(clsid), m_input(new CInputPin(*this)), m_output(new COutputPin(*this))
{
}

CTransInPlaceFilter::~CTransInPlaceFilter()
{
    delete m_input;
    delete m_output;
}

STDMETHODIMP CTransInPlaceFilter::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == __uuidof(IBaseFilter) || iid == __uuidof(IMediaFilter) || iid == IID_IPersist)
        return GetInterface(static_cast<IBaseFilter*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

IPin* CTransInPlaceFilter::InputPin() { return static_cast<IPin*>(m_input); }
IPin* CTransInPlaceFilter::OutputPin() { return m_output; }

HRESULT CTransInPlaceFilter::Receive(IMediaSample* sample)
{
    RETURN_HR_IF_NULL(E_POINTER, sample);
    {
        ScopedLock lock(m_stateLock);
        RETURN_HR_IF(VFW_E_WRONG_STATE, m_state == State_Stopped);
    }
    const ComPtr<IMemInputPin> downstream = m_output->Downstream();
    {
        ScopedLock stream(m_streamLock);
        RETURN_IF_FAILED(Transform(sample));
    }
    return downstream ? downstream->Receive(sample) : S_OK;
}

STDMETHODIMP CTransInPlaceFilter::GetClassID(CLSID* clsid)
{
    RETURN_HR_IF_NULL(E_POINTER, clsid);
    *clsid = m_clsid;
    return S_OK;
}

STDMETHODIMP CTransInPlaceFilter::Stop()
{
    ScopedLock lock(m_stateLock);
    m_state = State_Stopped;
    return S_OK;
}

STDMETHODIMP CTransInPlaceFilter::Pause()
{
    ScopedLock lock(m_stateLock);
    m_state = State_Paused;
    return S_OK;
}

STDMETHODIMP CTransInPlaceFilter::Run(REFERENCE_TIME)
{
    ScopedLock lock(m_stateLock);
    m_state = State_Running;
    return S_OK;
}

STDMETHODIMP CTransInPlaceFilter::GetState(DWORD, FILTER_STATE* state)
{
    RETURN_HR_IF_NULL(E_POINTER, state);
    ScopedLock lock(m_stateLock);
    *state = m_state;
    return S_OK;
}

STDMETHODIMP CTransInPlaceFilter::SetSyncSource(IReferenceClock* clock)
{
    ScopedLock lock(m_stateLock);
    m_clock = clock;
    return S_OK;
}

STDMETHODIMP CTransInPlaceFilter::GetSyncSource(IReferenceClock** clock)
{
    RETURN_HR_IF_NULL(E_POINTER, clock);
    ScopedLock lock(m_stateLock);
    *clock = m_clock.Get();
    if (*clock) (*clock)->AddRef();
    return S_OK;
}

STDMETHODIMP CTransInPlaceFilter::EnumPins(IEnumPins** pins)
{
    RETURN_HR_IF_NULL(E_POINTER, pins);
    *pins = new (std::nothrow) CPinEnum(InputPin(), OutputPin(), 0);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, *pins);
    (*pins)->AddRef();
    return S_OK;
}

STDMETHODIMP CTransInPlaceFilter::FindPin(LPCWSTR id, IPin** pin)
{
    RETURN_HR_IF_NULL(E_POINTER, id);
    RETURN_HR_IF_NULL(E_POINTER, pin);
    *pin = wcscmp(id, m_input->Id()) == 0 ? InputPin() : wcscmp(id, m_output->Id()) == 0 ? OutputPin() : nullptr;
    RETURN_HR_IF(VFW_E_NOT_FOUND, !*pin);
    (*pin)->AddRef();
    return S_OK;
}

STDMETHODIMP CTransInPlaceFilter::QueryFilterInfo(FILTER_INFO* info)
{
    RETURN_HR_IF_NULL(E_POINTER, info);
    ScopedLock lock(m_stateLock);
    memcpy(info->achName, m_graphName, sizeof(m_graphName));
    info->pGraph = m_graph;
    if (m_graph) m_graph->AddRef();
    return S_OK;
}

STDMETHODIMP CTransInPlaceFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name)
{
    ScopedLock lock(m_stateLock);
    m_graph = graph;
    m_graphName[0] = 0;
    if (name) wcsncpy(m_graphName, name, MAX_FILTER_NAME - 1);
    return S_OK;
}

STDMETHODIMP CTransInPlaceFilter::QueryVendorInfo(LPWSTR*) { return E_NOTIMPL; }
