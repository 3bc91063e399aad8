// CTransInPlaceFilter: the least in-place transform filter: one input pin and
// one output pin, each frame changed in the buffer it arrives in and passed on
// to the filter downstream. A derived filter decides which types it takes
// (CheckInputType) and what it does to a frame (Transform).
//
// The pins take their references on the filter. The output pin offers the
// input's media type; allocators are the downstream filter's, handed through.
#pragma once

#include <strmif.h>

#include <vector>

#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Unknown.h"

// A media type with its own copy of the format block (the object is not kept).
class CMediaTypeCopy {
public:
    CMediaTypeCopy() = default;
    CMediaTypeCopy(const CMediaTypeCopy& other) { Set(other.Get()); }
    CMediaTypeCopy& operator=(const CMediaTypeCopy& other)
    {
        if (this != &other) Set(other.Get());
        return *this;
    }
    void Set(const AM_MEDIA_TYPE* type);
    // Null while no type is held.
    const AM_MEDIA_TYPE* Get() const { return m_valid ? &m_type : nullptr; }
    // Fills 'type' with a copy whose format block is in task memory.
    HRESULT CopyTo(AM_MEDIA_TYPE* type) const;

private:
    AM_MEDIA_TYPE m_type{};
    std::vector<BYTE> m_format;
    bool m_valid = false;
};

class CTransInPlaceFilter : public CUnknown, public IBaseFilter {
public:
    CTransInPlaceFilter(const wchar_t* name, IUnknown* outer, REFCLSID clsid);
    ~CTransInPlaceFilter() override;

    CORVIX_DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // S_OK for a type the filter takes.
    virtual HRESULT CheckInputType(const AM_MEDIA_TYPE* type) = 0;
    // Changes the frame in place; a failure stops its delivery.
    virtual HRESULT Transform(IMediaSample* sample) = 0;

    // IPersist
    STDMETHODIMP GetClassID(CLSID* clsid) override;
    // IMediaFilter
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME start) override;
    STDMETHODIMP GetState(DWORD milliseconds, FILTER_STATE* state) override;
    STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
    STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
    // IBaseFilter
    STDMETHODIMP EnumPins(IEnumPins** pins) override;
    STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
    STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
    STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    STDMETHODIMP QueryVendorInfo(LPWSTR* info) override;

    IPin* InputPin();
    IPin* OutputPin();

protected:
    // The input connection's type (the output pin's too); null while unconnected.
    // Under the streaming lock, which Transform runs under.
    const AM_MEDIA_TYPE* InputType() const { return m_inputType.Get(); }
    // Both pins take a type that a sample brings with it.
    void SetMediaType(const AM_MEDIA_TYPE* type) { m_inputType.Set(type); }

private:
    class CPinCommon;
    class CInputPin;
    class COutputPin;
    friend class CPinCommon;
    friend class CInputPin;
    friend class COutputPin;

    HRESULT Receive(IMediaSample* sample);

    const CLSID m_clsid;
    CriticalSection m_stateLock;
    CriticalSection m_streamLock;
    FILTER_STATE m_state = State_Stopped;
    ComPtr<IReferenceClock> m_clock;
    IFilterGraph* m_graph = nullptr;  // not counted: the graph holds the filter
    wchar_t m_graphName[MAX_FILTER_NAME] = {};
    CMediaTypeCopy m_inputType;
    CInputPin* m_input;
    COutputPin* m_output;
};
