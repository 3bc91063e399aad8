// Rules of the capture-graph document for live devices: the smart-camera mode,
// the hardware-encoder cards known by bus ids, the Elgato probe and the decoders
// those cards need.
#include <strmif.h>

#include "core/StringHelpers.h"
#include "interfaces/CaptureFilters.h"
#include "model/VideoSourcePlace.h"
#include "platform/ComPtr.h"
#include "sources/CaptureCardProbe.h"
#include "sources/CaptureGraphBuild.h"
#include "sources/PnpDeviceIds.h"

namespace {

constexpr wchar_t kVideoFormats[] = L"\t\t<videofmt subtype=\"{e06d8023-db46-11cf-b4d1-00805f6cbbea}\" />\r\n"
                                    L"\t\t<videofmt subtype=\"{F4AEB342-0329-4fdd-A8FD-4AFF4926C978}\" />\r\n";
constexpr wchar_t kStreamCorr0[] = L"\t\t<effect id=\"KRStreamCorr0\" clsid=\"KRStreamCorr\" />\r\n";
constexpr wchar_t kStreamDelay[] = L"\t\t<effect id=\"KRStreamDelay\" clsid=\"{A7FD77CB-45F2-4A25-83DA-F8A48A06BDA5}\" />\r\n";
constexpr wchar_t kDelayChain[] =
    L"\t\t<effect id=\"KRYV12Encoder\" clsid=\"{D3020303-F70A-4353-B9EB-06A49C22FD53}\" optional=\"1\" direct=\"1\" />\r\n"
    L"\t\t<effect id=\"KRStreamDelay\" clsid=\"{A7FD77CB-45F2-4A25-83DA-F8A48A06BDA5}\" />\r\n"
    L"\t\t<effect id=\"KRYV12Decoder\" clsid=\"{A2C6D397-3EAE-4337-A083-B14C703C6028}\" optional=\"1\" direct=\"1\" />\r\n";
constexpr wchar_t kStreamCorr[] = L"\t\t<effect id=\"KRStreamCorr\" clsid=\"KRStreamCorr\" />\r\n";
constexpr wchar_t kClockSync[] = L"\t\t<effect id=\"KRClockSync\" clsid=\"{D54AA1A0-6FBB-498F-BD79-627B5FBF16D9}\" />\r\n";

constexpr wchar_t kSmartCamLine[] = L"\t\t<effect id=\"TriDefSmartCam\" clsid=\"{778ABFB2-E87B-48A2-8D33-655150FCF8A4}\" />\r\n";
constexpr wchar_t kVideoDecoderLine[] = L"\t\t<effect id=\"VDec\" clsid=\"{212690FB-83E5-4526-8FD7-74478B7939CD}\" />\r\n";
constexpr wchar_t kAudioDecoderLine[] = L"\t\t<effect id=\"ADec\" clsid=\"{E1F1A0B8-BEEE-490D-BA7C-066C40B5E2B9}\" />\r\n";

constexpr wchar_t kHdPvr[] = L"Hauppauge HD PVR";
constexpr wchar_t kElgatoHd60[] = L"Elgato Game Capture HD60";

enum DeviceEffect : uint32_t {
    kForceStream = 1,
    kNoEvrUnlessAllowed = 2,   // without kGraphEvrForHdPvr the EVR preference goes
    kDelayRule = 4,
    kDirectOffUnlessDx11 = 8,
};

struct DeviceIdRow {
    bool pci;                  // PCI vendor and device ids, else USB vendor and product
    const wchar_t* vendor;
    const wchar_t* products;   // comma-separated
    const wchar_t* name;       // the card's name, or null
    uint32_t effects;
};

// First matching row wins.
const DeviceIdRow kDeviceIds[] = {
    {false, L"1b80", L"e001,e011,e012", L"Roxio GameCAP HD PRO", kForceStream},
    {false, L"2040", L"4900,4901,4902,4903,4980,4981,4982,4983", kHdPvr, 0},
    {false, L"2040", L"e500,e501,e502,e50a,e504,e505,e514,e515,e524,e525,e554", kHdPvr, kNoEvrUnlessAllowed},
    {false, L"2040", L"f800", L"Hauppauge HD PVR Rocket", 0},
    {false, L"2040", L"f810", L"Hauppauge HD PVR 60", kNoEvrUnlessAllowed},
    {false, L"07ca", L"0875,c835", L"Avermedia Live Gamer Portable", 0},
    {false, L"07ca", L"1510", nullptr, kDelayRule},
    {false, L"117f", L"5216", nullptr, kDelayRule},
    {true, L"1af2", L"a001", nullptr, kDirectOffUnlessDx11},
};

bool CanCreateFilter(REFCLSID clsid)
{
    ComPtr<IBaseFilter> filter;
    return SUCCEEDED(filter.CreateInstance(clsid));
}

bool ListsProduct(const wchar_t* products, const CString& product)
{
    return !product.IsEmpty() && (L"," + CString(products) + L",").Find(L"," + product + L",") >= 0;
}

const DeviceIdRow* FindDeviceRow(const CString& moniker)
{
    CString usbVendor, usbProduct, pciVendor, pciDevice;
    ParseUsbIds(moniker, usbVendor, usbProduct);
    ParsePciIds(moniker, pciVendor, pciDevice);
    for (const DeviceIdRow& row : kDeviceIds) {
        const CString& vendor = row.pci ? pciVendor : usbVendor;
        if (vendor == row.vendor && ListsProduct(row.products, row.pci ? pciDevice : usbProduct)) return &row;
    }
    return nullptr;
}

void ApplyDeviceRow(const DeviceIdRow& row, CaptureGraphBuild& build)
{
    if (row.name) build.deviceName = row.name;
    if (row.effects & kForceStream) build.forceStream = true;
    if ((row.effects & kNoEvrUnlessAllowed) && !(build.flags & kGraphEvrForHdPvr)) {
        build.preferEvr = false;
        build.flags &= ~uint32_t(kGraphEvrWithDecoders);
    }
    if (row.effects & kDelayRule) {
        build.slots[kSlotStreamCorr0].Empty();
        build.slots[kSlotStreamCorr].Empty();
        build.slots[kSlotDelayChain] = kStreamDelay;
        build.noDecoder = true;
        build.timeShift = 1500000;
    }
    if ((row.effects & kDirectOffUnlessDx11) && !(build.flags & (kGraphDx11 | kGraphDx11Shared))) build.directOff = true;
}

void RecognizeCard(const CString& item, CaptureGraphBuild& build)
{
    CString moniker(item);
    moniker.MakeLower();
    if (StringStartsWith(moniker, L"@device:pnp:\\\\?\\root#hcwd1cap#")) {
        build.deviceName = kHdPvr;
    } else if (StringStartsWith(moniker, L"@device:pnp:")) {
        if (const DeviceIdRow* row = FindDeviceRow(moniker)) ApplyDeviceRow(*row, build);
    } else if ((build.flags & kGraphElgatoProbe) &&
               StringStartsWith(moniker, L"clsid:{39f50f4c-99e1-464a-b6f9-d605b4fb5918}") && RunCaptureCardProbe(item) == 1) {
        build.deviceName = kElgatoHd60;
        build.forceStream = true;
    }
}

// The cards deliver a transport stream that only these filters can take apart.
void ApplyDecoderRule(CaptureGraphBuild& build)
{
    if (build.deviceName.IsEmpty()) return;
    if (CanCreateFilter(CLSID_Mpeg2Demultiplexer) && CanCreateFilter(CLSID_CardVideoDecoder) && CanCreateFilter(CLSID_CardAudioDecoder)) {
        build.slots[kSlotStreamCorr0].Empty();
        build.slots[kSlotDelayChain].Empty();
        build.slots[kSlotStreamCorr].Empty();
        build.slots[kSlotVideoDecoder] = kVideoDecoderLine;
        build.slots[kSlotAudioDecoder] = kAudioDecoderLine;
        if (build.flags & kGraphEvrWithDecoders) build.preferEvr = true;
        return;
    }
    if (build.deviceName == kElgatoHd60) build.forceStream = false;
    build.deviceName.Empty();
}

} // namespace

void FillDefaultCaptureSlots(const CVideoSourcePlace& settings, CaptureGraphBuild& build)
{
    if (!(build.flags & kGraphNoVideoFormats)) build.slots[kSlotVideoFormats] = kVideoFormats;
    build.slots[kSlotStreamCorr0] = kStreamCorr0;
    build.slots[kSlotStreamCorr] = kStreamCorr;
    if (settings.m_streamDelay > 0) build.slots[kSlotDelayChain] = kDelayChain;
}

void ApplyCaptureDeviceRules(const CVideoSourcePlace& settings, CaptureGraphBuild& build)
{
    if (settings.m_keySmartCamEnable == 1 && CanCreateFilter(CLSID_SmartCamFilter)) build.smartCam = 1;
    else if (settings.m_keySmartCamEnable == 2 && settings.CanLoadInSourceFilter()) build.smartCam = 2;
    RecognizeCard(settings.m_item, build);
    if (settings.m_liveClockSync == 1) build.slots[kSlotClockSync] = kClockSync;
    ApplyDecoderRule(build);
    if (build.smartCam == 1) build.slots[kSlotSmartCam] = kSmartCamLine;
    if (build.flags & kGraphDx11) build.slots[kSlotVideoDecoder].Empty();
}
