// A test double of the system device enumerator (CLSID_SystemDeviceEnum),
// registered with CoRegisterClassObject on the test's thread while the object
// lives. Each category lists scripted devices: a moniker with a display name, a
// property bag and a filter whose pins have directions and, on one, stream
// capabilities. Every fake object is counted, so a test sees what was not released.
#pragma once

#include <strmif.h>

#include <map>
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
    std::vector<FakeCapability> caps;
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

class FakeSystemDeviceEnum {
public:
    FakeSystemDeviceEnum();
    ~FakeSystemDeviceEnum();
    FakeSystemDeviceEnum(const FakeSystemDeviceEnum&) = delete;
    FakeSystemDeviceEnum& operator=(const FakeSystemDeviceEnum&) = delete;

    HRESULT Registration() const { return m_registered; }
    // A category without devices answers S_FALSE and no enumerator.
    void SetDevices(REFCLSID category, std::vector<FakeDevice> devices);
    // CreateClassEnumerator fails for the category.
    void FailCategory(REFCLSID category, HRESULT failure);

    // Fake objects alive now (enumerators, monikers, bags, filters, pins, the
    // objects that media types carry).
    static LONG LiveObjects();

    struct Categories;

private:
    std::shared_ptr<Categories> m_categories;
    std::shared_ptr<IClassFactory> m_factory;
    HRESULT m_registered = E_FAIL;
    DWORD m_cookie = 0;
};

// A moniker enumerator over fake devices, as a caller hands it to EnumMonikers.
ComPtr<IEnumMoniker> MakeFakeMonikers(const std::vector<FakeDevice>& devices);
