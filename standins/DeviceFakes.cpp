#include "standins/DeviceFakes.h"

#include <amvideo.h>
#include <dvdmedia.h>

#include <cstring>
#include <tuple>

#include "platform/HResult.h"

namespace {

volatile LONG g_live = 0;

// Reference counting and the live count every fake shares.
class FakeCounted {
protected:
    FakeCounted() { InterlockedIncrement(&g_live); }
    virtual ~FakeCounted() { InterlockedDecrement(&g_live); }
    ULONG AddRefImpl() { return ULONG(InterlockedIncrement(&m_refs)); }
    ULONG ReleaseImpl()
    {
        const LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) delete this;
        return ULONG(left);
    }

private:
    volatile LONG m_refs = 1;
};

#define FAKE_REFCOUNT                                                    \
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }      \
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

// Hands out 'self' when iid is one of the listed interfaces (or IUnknown).
template <class... Interfaces, class Self> HRESULT QueryAs(Self* self, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown) *object = static_cast<IUnknown*>(static_cast<std::tuple_element_t<0, std::tuple<Interfaces...>>*>(self));
    ((iid == __uuidof(Interfaces) ? void(*object = static_cast<Interfaces*>(self)) : void()), ...);
    if (!*object) return E_NOINTERFACE;
    self->AddRef();
    return S_OK;
}

// Takes a new object's first reference.
template <class T> ComPtr<T> Adopt(T* raw)
{
    ComPtr<T> owned;
    owned.Attach(raw);
    return owned;
}

// Stands for the object a media type may carry: freeing the type releases it.
class FakeTypeObject final : public IUnknown, FakeCounted {
public:
    FAKE_REFCOUNT
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override { return QueryAs<IUnknown>(this, iid, object); }
};

// An enumerator over a fixed list of objects (pins, monikers).
template <class Enum, class Item> class FakeEnum final : public Enum, FakeCounted {
public:
    explicit FakeEnum(std::vector<ComPtr<Item>> items) : m_items(std::move(items)) {}
    FAKE_REFCOUNT
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override { return QueryAs<Enum>(this, iid, object); }
    STDMETHODIMP Next(ULONG count, Item** items, ULONG* fetched) override
    {
        ULONG given = 0;
        while (given < count && m_next < m_items.size()) m_items[m_next++].CopyTo(&items[given++]);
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
    std::vector<ComPtr<Item>> m_items;
    size_t m_next = 0;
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

class FakePinObject final : public FakePinBase, public IAMStreamConfig, FakeCounted {
public:
    explicit FakePinObject(const FakePin& pin) : m_pin(pin) {}
    FAKE_REFCOUNT
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (m_pin.streamConfig) return QueryAs<IPin, IAMStreamConfig>(this, iid, object);
        return QueryAs<IPin>(this, iid, object);
    }
    // IPin
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override
    {
        if (FAILED(m_pin.directionResult)) return m_pin.directionResult;
        *direction = m_pin.direction;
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
        const FakeCapability& cap = m_pin.caps[size_t(index)];
        auto* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
        if (!type) return E_OUTOFMEMORY;
        *type = AM_MEDIA_TYPE{};
        type->majortype = cap.majortype;
        type->subtype = cap.subtype;
        type->formattype = cap.formattype;
        type->cbFormat = cap.formatSize;
        type->pbFormat = NewFormatBlock(cap);
        type->pUnk = new FakeTypeObject();
        *out = type;
        return cap.result;
    }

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
        const size_t bytes = (size_t(m_device.displayName.GetLength()) + 1) * sizeof(wchar_t);
        *name = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
        if (!*name) return E_OUTOFMEMORY;
        std::memcpy(*name, m_device.displayName.GetString(), bytes);
        return S_OK;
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

LONG LiveObjects()
{
    return InterlockedCompareExchange(&g_live, 0, 0);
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
