#include "standins/DeviceFakes.h"

#include <amvideo.h>
#include <dvdmedia.h>
#include <vfwmsgs.h>

#include <cstring>

#include "platform/HResult.h"
#include "standins/FakeCom.h"

using namespace device_fakes;

namespace {

// Stands for the object a media type may carry: freeing the type releases it.
class FakeTypeObject final : public IUnknown, FakeCounted {
public:
    FAKE_REFCOUNT
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override { return QueryAs<IUnknown>(this, iid, object); }
};

class FakeBag final : public IPropertyBag, FakeCounted {
public:
    explicit FakeBag(const std::vector<std::pair<CString, Variant>>& values) : m_values(values) {}
    FAKE_REFCOUNT
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override { return QueryAs<IPropertyBag>(this, iid, object); }
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override
    {
        for (const auto& [key, stored] : m_values)
            if (key == name) return VariantCopy(value, const_cast<Variant*>(&stored));
        return E_INVALIDARG;
    }
    STDMETHODIMP Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }

private:
    std::vector<std::pair<CString, Variant>> m_values;
};

// A format block as the capability asks: zeroed, with the header fields that fit.
BYTE* NewFormatBlock(const FakeCapability& cap)
{
    BYTE* block = static_cast<BYTE*>(CoTaskMemAlloc(cap.formatSize ? cap.formatSize : 1));
    if (!block) return nullptr;
    std::memset(block, 0, cap.formatSize ? cap.formatSize : 1);
    const bool second = cap.formattype == kFormatVideoInfo2 || cap.formattype == kFormatMpeg2Video;
    if (!second && cap.formatSize >= kVideoInfoSize) {
        auto* info = reinterpret_cast<VIDEOINFOHEADER*>(block);
        info->AvgTimePerFrame = cap.frameTime;
        info->bmiHeader.biWidth = cap.width;
        info->bmiHeader.biHeight = cap.height;
    } else if (second && cap.formatSize >= kVideoInfo2Size) {
        auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(block);
        info->AvgTimePerFrame = cap.frameTime;
        info->dwInterlaceFlags = cap.interlaceFlags;
        info->bmiHeader.biWidth = cap.width;
        info->bmiHeader.biHeight = cap.height;
    }
    return block;
}

// A media type as the capability describes it; the caller frees it.
AM_MEDIA_TYPE* NewMediaType(const FakeCapability& cap)
{
    auto* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!type) return nullptr;
    *type = AM_MEDIA_TYPE{};
    type->majortype = cap.majortype;
    type->subtype = cap.subtype;
    type->formattype = cap.formattype;
    type->cbFormat = cap.formatSize;
    type->pbFormat = NewFormatBlock(cap);
    type->pUnk = new FakeTypeObject();
    return type;
}

template <class T> void HandOut(const ComPtr<T>& item, T** out)
{
    item.CopyTo(out);
}

void HandOut(const FakeCapability& cap, AM_MEDIA_TYPE** out)
{
    *out = NewMediaType(cap);
}

// An enumerator over a fixed list (pins, monikers, media types).
template <class Enum, class Item, class Stored = ComPtr<Item>> class FakeEnum final : public Enum, FakeCounted {
public:
    explicit FakeEnum(std::vector<Stored> items) : m_items(std::move(items)) {}
    FAKE_REFCOUNT
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override { return QueryAs<Enum>(this, iid, object); }
    STDMETHODIMP Next(ULONG count, Item** items, ULONG* fetched) override
    {
        ULONG given = 0;
        while (given < count && m_next < m_items.size()) HandOut(m_items[m_next++], &items[given++]);
        if (fetched) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override
    {
        m_next += count;
        return m_next <= m_items.size() ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override
    {
        m_next = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(Enum**) override { return E_NOTIMPL; }

private:
    std::vector<Stored> m_items;
    size_t m_next = 0;
};

constexpr GUID kPropSetPin = corvix_uuid::Parse("9B00F101-1567-11D1-B3F1-00AA003761C5");  // AMPROPSETID_Pin

class FakePinObject final : public FakePinBase, public IAMStreamConfig, public IKsPropertySet, FakeCounted {
public:
    explicit FakePinObject(const FakePin& pin) : m_pin(pin) {}
    FAKE_REFCOUNT
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (m_pin.streamConfig && iid == __uuidof(IAMStreamConfig)) return QueryAs<IAMStreamConfig>(this, iid, object);
        if (m_pin.category != GUID{} && iid == __uuidof(IKsPropertySet)) return QueryAs<IKsPropertySet>(this, iid, object);
        return QueryAs<IPin>(this, iid, object);
    }
    // IPin
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override
    {
        if (FAILED(m_pin.directionResult)) return m_pin.directionResult;
        *direction = m_pin.direction;
        return S_OK;
    }
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override
    {
        *types = new FakeEnum<IEnumMediaTypes, AM_MEDIA_TYPE, FakeCapability>(m_pin.caps);
        return S_OK;
    }
    // IAMStreamConfig
    STDMETHODIMP SetFormat(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFormat(AM_MEDIA_TYPE**) override { return E_NOTIMPL; }
    STDMETHODIMP GetNumberOfCapabilities(int* count, int* size) override
    {
        *count = int(m_pin.caps.size());
        *size = m_pin.capsSize;
        return S_OK;
    }
    STDMETHODIMP GetStreamCaps(int index, AM_MEDIA_TYPE** out, BYTE*) override
    {
        if (index < 0 || size_t(index) >= m_pin.caps.size()) return E_INVALIDARG;
        *out = NewMediaType(m_pin.caps[size_t(index)]);
        return *out ? m_pin.caps[size_t(index)].result : E_OUTOFMEMORY;
    }
    // IKsPropertySet: the pin category only.
    STDMETHODIMP Set(REFGUID, DWORD, void*, DWORD, void*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Get(REFGUID set, DWORD id, void*, DWORD, void* data, DWORD size, DWORD* returned) override
    {
        if (set != kPropSetPin || id != AMPROPERTY_PIN_CATEGORY) return E_PROP_ID_UNSUPPORTED;
        if (!data || size < sizeof(GUID)) return E_POINTER;
        *static_cast<GUID*>(data) = m_pin.category;
        if (returned) *returned = sizeof(GUID);
        return S_OK;
    }
    STDMETHODIMP QuerySupported(REFGUID, DWORD, DWORD*) override { return E_NOTIMPL; }

private:
    FakePin m_pin;
};

class FakeFilter final : public FakeFilterBase, FakeCounted {
public:
    explicit FakeFilter(const std::vector<FakePin>& pins)
    {
        for (const FakePin& pin : pins) m_pins.push_back(Adopt<IPin>(new FakePinObject(pin)));
    }
    FAKE_REFCOUNT
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override { return QueryAs<IBaseFilter>(this, iid, object); }
    // A graph may take it in (it keeps no reference to the graph).
    STDMETHODIMP JoinFilterGraph(IFilterGraph*, LPCWSTR) override { return S_OK; }
    STDMETHODIMP EnumPins(IEnumPins** pins) override
    {
        *pins = new FakeEnum<IEnumPins, IPin>(m_pins);
        return S_OK;
    }

private:
    std::vector<ComPtr<IPin>> m_pins;
};

class FakeMoniker final : public IMoniker, FakeCounted {
public:
    explicit FakeMoniker(const FakeDevice& device) : m_device(device) {}
    FAKE_REFCOUNT
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override { return QueryAs<IMoniker>(this, iid, object); }
    STDMETHODIMP GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override
    {
        if (FAILED(m_device.displayNameResult)) return m_device.displayNameResult;
        return CoTaskCopy(m_device.displayName, name);
    }
    STDMETHODIMP BindToStorage(IBindCtx*, IMoniker*, REFIID iid, void** object) override
    {
        *object = nullptr;
        if (FAILED(m_device.bindStorageResult)) return m_device.bindStorageResult;
        return Adopt<IPropertyBag>(new FakeBag(m_device.properties))->QueryInterface(iid, object);
    }
    STDMETHODIMP BindToObject(IBindCtx*, IMoniker*, REFIID iid, void** object) override
    {
        *object = nullptr;
        if (FAILED(m_device.bindObjectResult)) return m_device.bindObjectResult;
        return Adopt<IBaseFilter>(new FakeFilter(m_device.pins))->QueryInterface(iid, object);
    }
    STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP IsDirty() override { return E_NOTIMPL; }
    STDMETHODIMP Load(IStream*) override { return E_NOTIMPL; }
    STDMETHODIMP Save(IStream*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP Reduce(IBindCtx*, DWORD, IMoniker**, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP ComposeWith(IMoniker*, BOOL, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP Enum(BOOL, IEnumMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP IsEqual(IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP Hash(DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP IsRunning(IBindCtx*, IMoniker*, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME*) override { return E_NOTIMPL; }
    STDMETHODIMP Inverse(IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP CommonPrefixWith(IMoniker*, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP RelativePathTo(IMoniker*, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP ParseDisplayName(IBindCtx*, IMoniker*, LPOLESTR, ULONG*, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP IsSystemMoniker(DWORD*) override { return E_NOTIMPL; }

private:
    FakeDevice m_device;
};

} // namespace

FakeDevice FakeDevice::Named(const wchar_t* name, const wchar_t* displayName)
{
    FakeDevice device;
    device.displayName = displayName;
    device.properties.emplace_back(L"FriendlyName", Variant(name));
    return device;
}

namespace device_fakes {

volatile LONG& LiveCount()
{
    static volatile LONG live = 0;
    return live;
}

LONG LiveObjects()
{
    return InterlockedCompareExchange(&LiveCount(), 0, 0);
}

ComPtr<IBaseFilter> MakeFilter(const std::vector<FakePin>& pins)
{
    return Adopt<IBaseFilter>(new FakeFilter(pins));
}

ComPtr<IMoniker> MakeMoniker(const FakeDevice& device)
{
    return Adopt<IMoniker>(new FakeMoniker(device));
}

} // namespace device_fakes

ComPtr<IEnumMoniker> MakeFakeMonikers(const std::vector<FakeDevice>& devices)
{
    std::vector<ComPtr<IMoniker>> monikers;
    for (const FakeDevice& device : devices) monikers.push_back(device_fakes::MakeMoniker(device));
    return Adopt<IEnumMoniker>(new FakeEnum<IEnumMoniker, IMoniker>(std::move(monikers)));
}

ComPtr<IEnumPins> MakeFakePinEnum(std::vector<ComPtr<IPin>> pins)
{
    return Adopt<IEnumPins>(new FakeEnum<IEnumPins, IPin>(std::move(pins)));
}
