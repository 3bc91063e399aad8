#include "common/FakeDeviceEnum.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "sources/AssociatedAudio.h"
#include "sources/KRMediaEnum.h"

namespace {

const wchar_t kCamera[] = L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825&mi_00#6&1234&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";
const wchar_t kCameraAudio[] = L"@device:pnp:\\\\?\\USB#VID_046D&PID_0825&MI_00#6&1234&0&0000#{33d9a762-90c8-11d0-bd43-00a0c911ce86}\\wave";
const wchar_t kNoInterface[] = L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825#6&1234&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";

class AssociatedAudio : public StandinTest {
protected:
    FakeSystemDeviceEnum devices;
};

TEST_F(AssociatedAudio, SameInstanceFilterFirstThenTheDeviceHelper)
{
    devices.SetDevices(kCategoryAudioInput, {FakeDevice::Named(L"Other", L"@device:cm:{x}\\wave:{y}"),
                                             FakeDevice::Named(L"Cam audio", kCameraAudio)});
    CString audio = L"unchanged";
    EXPECT_EQ(FindAssociatedAudioDeviceByUsbId(kCamera, audio), S_OK);  // paths compare in any case
    EXPECT_EQ(audio, kCameraAudio);

    StandinRegistry()->ScriptNext(BStr(L"devhelper"), BStr(L"answer"), BStr(L"@device:cm:helper"));
    struct Case {
        const wchar_t* video;
        HRESULT usbResult;
    };
    const Case cases[] = {
        {L"clsid:{11111111-2222-3333-4444-555555555555}", E_FAIL},  // no PnP device
        {kNoInterface, E_FAIL},                                      // a composite device without "mi"
        {L"@device:pnp:\\\\?\\usb#vid_1#{65e8773d-8f56-11d0-a3b9-00a0c9223196}", E_INVALIDARG},
    };
    for (const Case& c : cases) {
        audio = L"unchanged";
        EXPECT_EQ(FindAssociatedAudioDeviceByUsbId(c.video, audio), c.usbResult) << c.video;
        EXPECT_EQ(audio, L"unchanged");
        EXPECT_EQ(FindAssociatedAudioDevice(c.video, audio), S_OK) << c.video;
        EXPECT_EQ(audio, L"@device:cm:helper");
        EXPECT_EQ(JournalOf(FindStandin(L"devhelper")), std::vector<CString>{CString(L"FindAudioDevice(") + c.video + L")"});
    }
    ScriptStandin(FindStandin(L"devhelper"), L"hr:FindAudioDevice", L"0x80004005");
    StandinRegistry()->ScriptNext(BStr(L"devhelper"), BStr(L"hr:FindAudioDevice"), BStr(L"0x80070005"));
    audio = L"unchanged";
    EXPECT_EQ(FindAssociatedAudioDevice(cases[0].video, audio), E_ACCESSDENIED);
    EXPECT_EQ(audio, L"unchanged");
}

TEST_F(AssociatedAudio, BuiltInPinProbeNeedsAKnownVideoDevice)
{
    EXPECT_EQ(HasBuiltInAudioPin(kCamera), E_FAIL);
}

} // namespace
