// Vendor interfaces of the Elgato capture filter {39F50F4C-99E1-464A-B6F9-D605B4FB5918},
// which the capture-card probe asks on its own thread.
//
// Choices where the numbering leaves the form open:
// - IElgatoDeviceList: entry 3 GetDeviceCount(out count), entry 4
//   GetDeviceInfo(index, record) filling a record of kElgatoDeviceRecordSize bytes
//   (the device's name as wide text at its start, a 32-bit kind at byte 1028,
//   16-bit ids at bytes 1032, 1034, 1036 and 1038, a flag byte at 1041).
// - IElgatoCurrentDevice: entry 3 GetCurrentDevice(record) filling a record of
//   the same size, whose 32-bit field at byte 568 is the current device's index
//   in the device list.
// - IElgatoDevice {...5920}: only its presence matters (a source filter of such a
//   device answers it); no entries of its own.
// - IElgatoDeviceSettings: entry 3 GetSettings(record), entry 4 SetSettings(record),
//   a record of kElgatoSettingsRecordSize bytes whose 32-bit fields at bytes 520
//   and 556 the studio writes; the size covers the last of them.
#pragma once

#include <objbase.h>

#include "platform/ComUuid.h"

inline constexpr size_t kElgatoDeviceRecordSize = 1104;

struct IElgatoDeviceList : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetDeviceCount(ULONG* count) = 0;               // 3
    virtual HRESULT STDMETHODCALLTYPE GetDeviceInfo(ULONG index, BYTE* record) = 0;   // 4
};
CORVIX_DECLARE_UUID(IElgatoDeviceList, "13DD0CCF-A773-4CB7-8C98-8E31E69F0252")

struct IElgatoCurrentDevice : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetCurrentDevice(BYTE* record) = 0;             // 3
};
CORVIX_DECLARE_UUID(IElgatoCurrentDevice, "7E6E9E9E-4062-4364-99B1-15C2F662B502")

inline constexpr CLSID CLSID_ElgatoCaptureFilter = corvix_uuid::Parse("39F50F4C-99E1-464A-B6F9-D605B4FB5918");

inline constexpr size_t kElgatoSettingsRecordSize = 560;

struct IElgatoDevice : public IUnknown {
};
CORVIX_DECLARE_UUID(IElgatoDevice, "39F50F4C-99E1-464A-B6F9-D605B4FB5920")

struct IElgatoDeviceSettings : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSettings(BYTE* record) = 0;                  // 3
    virtual HRESULT STDMETHODCALLTYPE SetSettings(const BYTE* record) = 0;            // 4
};
CORVIX_DECLARE_UUID(IElgatoDeviceSettings, "585B2914-252E-49BD-B730-7B4C40F4D4E5")
