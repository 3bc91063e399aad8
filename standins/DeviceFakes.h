// Scripted DirectShow device objects: a moniker with a display name (or a failing
// GetDisplayName), a property bag (or a failing bind) and a filter whose pins have
// directions, categories, media types and, on one, stream capabilities. Every object is counted, so a test
// sees what was not released. The test double of the system device enumerator
// and the stand-ins hand them out.
#pragma once

#include <strmif.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/MediaType.h"
#include "platform/String.h"
#include "platform/Variant.h"

struct FakeCapability {
    GUID majortype = kMediaTypeVideo;
    GUID formattype = kFormatVideoInfo;
    GUID subtype = {};
    ULONG formatSize = kVideoInfoSize;  // bytes of format block handed out
    LONG width = 0;
    LONG height = 0;
    REFERENCE_TIME frameTime = 0;
    DWORD interlaceFlags = 0;           // written when the block holds a VIDEOINFOHEADER2
    HRESULT result = S_OK;              // GetStreamCaps' answer (a type still comes back)
};

struct FakePin {
    PIN_DIRECTION direction = PINDIR_OUTPUT;
    HRESULT directionResult = S_OK;     // QueryDirection's answer
    bool streamConfig = false;          // answers IAMStreamConfig
    GUID category = {};                 // answered through IKsPropertySet unless null
    std::vector<FakeCapability> caps;   // also what EnumMediaTypes lists
    int capsSize = int(sizeof(VIDEO_STREAM_CONFIG_CAPS));
};

struct FakeDevice {
    CString displayName;
    HRESULT displayNameResult = S_OK;   // GetDisplayName's answer
    HRESULT bindStorageResult = S_OK;   // BindToStorage's answer
    std::vector<std::pair<CString, Variant>> properties;  // "FriendlyName", "WaveInId", ...
    HRESULT bindObjectResult = S_OK;    // BindToObject's answer
    std::vector<FakePin> pins;

    // A device with a display name and a friendly name.
    static FakeDevice Named(const wchar_t* name, const wchar_t* displayName);
};

// IPin's entries, all E_NOTIMPL; the derived class gives IUnknown and overrides
// what it serves.
class FakePinBase : public IPin {
public:
    STDMETHODIMP Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    STDMETHODIMP ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    STDMETHODIMP Disconnect() override { return E_NOTIMPL; }
    STDMETHODIMP ConnectedTo(IPin**) override { return E_NOTIMPL; }
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryPinInfo(PIN_INFO*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryDirection(PIN_DIRECTION*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryId(LPWSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes**) override { return E_NOTIMPL; }
    STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP EndOfStream() override { return E_NOTIMPL; }
    STDMETHODIMP BeginFlush() override { return E_NOTIMPL; }
    STDMETHODIMP EndFlush() override { return E_NOTIMPL; }
    STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return E_NOTIMPL; }
};

// IBaseFilter's entries that a fake filter does not serve (E_NOTIMPL); the
// derived class gives IUnknown and EnumPins.
class FakeFilterBase : public IBaseFilter {
public:
    STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP Stop() override { return E_NOTIMPL; }
    STDMETHODIMP Pause() override { return E_NOTIMPL; }
    STDMETHODIMP Run(REFERENCE_TIME) override { return E_NOTIMPL; }
    STDMETHODIMP GetState(DWORD, FILTER_STATE*) override { return E_NOTIMPL; }
    STDMETHODIMP SetSyncSource(IReferenceClock*) override { return E_NOTIMPL; }
    STDMETHODIMP GetSyncSource(IReferenceClock**) override { return E_NOTIMPL; }
    STDMETHODIMP FindPin(LPCWSTR, IPin**) override { return E_NOTIMPL; }
    STDMETHODIMP QueryFilterInfo(FILTER_INFO*) override { return E_NOTIMPL; }
    STDMETHODIMP JoinFilterGraph(IFilterGraph*, LPCWSTR) override { return E_NOTIMPL; }
    STDMETHODIMP QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }
};

namespace device_fakes {
// Fake objects alive now (enumerators, monikers, bags, filters, pins, the
// objects that media types carry).
LONG LiveObjects();
// A filter with these pins (it answers IBaseFilter only).
ComPtr<IBaseFilter> MakeFilter(const std::vector<FakePin>& pins);
ComPtr<IMoniker> MakeMoniker(const FakeDevice& device);
} // namespace device_fakes

// A moniker enumerator over fake devices, as a caller hands it to EnumMonikers.
ComPtr<IEnumMoniker> MakeFakeMonikers(const std::vector<FakeDevice>& devices);
// An enumerator of the given pins.
ComPtr<IEnumPins> MakeFakePinEnum(std::vector<ComPtr<IPin>> pins);
