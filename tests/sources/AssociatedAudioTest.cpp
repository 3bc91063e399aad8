#include "common/FakeAudioEndpoints.h"
#include "common/FakeDeviceEnum.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "sources/AssociatedAudio.h"
#include "sources/KRMediaEnum.h"

namespace {

const wchar_t kCamera[] = L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825&mi_00#6&1234&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";
const wchar_t kCameraAudio[] = L"@device:pnp:\\\\?\\USB#VID_046D&PID_0825&MI_00#6&1234&0&0000#{33d9a762-90c8-11d0-bd43-00a0c911ce86}\\wave";
const wchar_t kNoInterface[] = L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825#6&1234&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";

// A DirectShow audio capture device of a DirectSound GUID.
FakeDevice SoundDevice(const wchar_t* name, const wchar_t* guid)
{
    return FakeDevice::Named(name, CString(L"@device:cm:{33D9A762-90C8-11D0-BD43-00A0C911CE86}\\wave:") + guid);
}

// The display name of a camera's video interface from its instance path.
CString Camera(const wchar_t* path)
{
    return CString(L"@device:pnp:\\\\?\\") + path + L"#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";
}

class AssociatedAudio : public StandinTest {
protected:
    void TearDown() override
    {
        StandinTest::TearDown();
        EXPECT_EQ(FakeSystemDeviceEnum::LiveObjects(), 0);
    }

    FakeSystemDeviceEnum devices;
    FakeAudioEndpoints endpoints{SystemWaveFunctions()};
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

TEST_F(AssociatedAudio, CaptureEndpointOfTheSameCompositeDevice)
{
    const wchar_t kWaveMic[] = L"{0.0.1.00000000}.{00000000-0000-0000-0000-000000000003}";
    endpoints.SetEndpoints({
        {L"{0.0.1}.{hd}", eCapture, DEVICE_STATE_ACTIVE, L"HD", L"{99999999-0000-0000-0000-000000000000}", 1, L"HDAUDIO\\FUNC_01&VEN_10EC\\4&1"},
        {L"{0.0.0}.{out}", eRender, DEVICE_STATE_ACTIVE, L"Out", L"{aaaaaaaa-0000-0000-0000-000000000001}", 1,
         L"USB\\VID_046D&PID_0825&MI_03\\6&1234&0&0003"},
        {L"{0.0.1}.{cam1}", eCapture, DEVICE_STATE_ACTIVE, L"Cam 1", L"{aaaaaaaa-0000-0000-0000-000000000002}", 1,
         L"USB\\VID_046D&PID_0825&MI_02\\6&1234&0&0002"},
        {L"{0.0.1}.{cam2}", eCapture, DEVICE_STATE_ACTIVE, L"Cam 2", L"{aaaaaaaa-0000-0000-0000-000000000003}", 1,
         L"USB\\VID_046D&PID_0825&MI_02\\6&5678&0&0002"},
        {L"{0.0.1}.{ff4}", eCapture, DEVICE_STATE_ACTIVE, L"Four", L"{aaaaaaaa-0000-0000-0000-000000000004}", 4,
         L"USB\\VID_07CA&PID_0570&MI_01\\7&1&0&0001"},
        {L"{0.0.1}.{ff7}", eCapture, DEVICE_STATE_ACTIVE, L"Seven", L"{aaaaaaaa-0000-0000-0000-000000000005}", 7,
         L"USB\\VID_07CA&PID_0570&MI_02\\7&1&0&0002"},
        {L"{0.0.1}.{first}", eCapture, DEVICE_STATE_ACTIVE, L"First", L"{aaaaaaaa-0000-0000-0000-000000000006}", 4,
         L"USB\\VID_07CA&PID_0570&MI_01\\8&1&0&0001"},
        {L"{0.0.1}.{second}", eCapture, DEVICE_STATE_ACTIVE, L"Second", L"{aaaaaaaa-0000-0000-0000-000000000007}", 1,
         L"USB\\VID_07CA&PID_0570&MI_02\\8&1&0&0002"},
        {kWaveMic, eCapture, DEVICE_STATE_ACTIVE, L"By wave", L"", 1, L"USB\\VID_1111&PID_2222&MI_01\\9&1&0&0001"},
        {L"{0.0.1}.{lost}", eCapture, DEVICE_STATE_ACTIVE, L"Lost", L"{aaaaaaaa-0000-0000-0000-0000000000ff}", 1,
         L"USB\\VID_3333&PID_4444&MI_01\\9&2&0&0001"},
        {L"{0.0.1}.{lost2}", eCapture, DEVICE_STATE_ACTIVE, L"Lost too", L"{aaaaaaaa-0000-0000-0000-000000000002}", 1,
         L"USB\\VID_3333&PID_4444&MI_02\\9&2&0&0002"},
    });
    endpoints.SetWaveDevices({{L"a"}, {L"b"}, {L"c"}, {kWaveMic}});
    FakeDevice byWave = FakeDevice::Named(L"Wave 3", L"@device:cm:{33D9A762-90C8-11D0-BD43-00A0C911CE86}\\wave 3");
    byWave.properties.emplace_back(L"WaveInId", Variant(int32_t(3)));
    FakeDevice otherWave = FakeDevice::Named(L"Wave 0", L"@device:cm:{33D9A762-90C8-11D0-BD43-00A0C911CE86}\\wave 0");
    otherWave.properties.emplace_back(L"WaveInId", Variant(int32_t(0)));
    devices.SetDevices(kCategoryAudioInput,
                       {SoundDevice(L"Out", L"{AAAAAAAA-0000-0000-0000-000000000001}"), SoundDevice(L"Cam 1", L"{AAAAAAAA-0000-0000-0000-000000000002}"),
                        SoundDevice(L"Cam 2", L"{aaaaaaaa-0000-0000-0000-000000000003}"), SoundDevice(L"Four", L"{AAAAAAAA-0000-0000-0000-000000000004}"),
                        SoundDevice(L"Seven", L"{AAAAAAAA-0000-0000-0000-000000000005}"), SoundDevice(L"First", L"{AAAAAAAA-0000-0000-0000-000000000006}"),
                        SoundDevice(L"Second", L"{AAAAAAAA-0000-0000-0000-000000000007}"), otherWave, byWave});

    struct Case {
        const wchar_t* camera;
        HRESULT result;
        const wchar_t* audio;  // the friendly name of the device found
    };
    const Case cases[] = {
        {L"usb#vid_046d&pid_0825&mi_00#6&1234&0&0000", S_OK, L"Cam 1"},  // MI_00 video, MI_02 microphone
        {L"usb#vid_046d&pid_0825&mi_00#6&5678&0&0000", S_OK, L"Cam 2"},  // the same camera on another port
        {L"usb#vid_046d&pid_0825&mi_00#6&4321&0&0000", E_FAIL, nullptr},
        {L"usb#vid_07ca&pid_0570&mi_00#7&1&0&0000", S_OK, L"Seven"},     // the last of form factor 7
        {L"usb#vid_07ca&pid_0570&mi_00#8&1&0&0000", S_OK, L"First"},     // none of 7: the first
        {L"usb#vid_1111&pid_2222&mi_00#9&1&0&0000", S_OK, L"Wave 3"},    // no DirectSound GUID: the wave-in number
        {L"usb#vid_3333&pid_4444&mi_00#9&2&0&0000", E_FAIL, nullptr},    // the chosen one has no counterpart
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        CString audio = L"unchanged";
        EXPECT_EQ(FindAssociatedAudioDeviceByUsbId(Camera(c.camera), audio), c.result);
        if (!c.audio) {
            EXPECT_EQ(audio, L"unchanged");
            continue;
        }
        CKRMediaEnumASrc sound;
        EXPECT_EQ(sound.FindByMoniker(audio).m_name, c.audio);
    }
}

TEST_F(AssociatedAudio, BuiltInAudioPinOfTheVideoDevicesFilter)
{
    const GUID kCapture = corvix_uuid::Parse("FB6C4281-0353-11D1-905F-0000C0CC16BA");
    const GUID kPreview = corvix_uuid::Parse("FB6C4282-0353-11D1-905F-0000C0CC16BA");
    const GUID kInterleaved = corvix_uuid::Parse("73766169-0000-0010-8000-00AA00389B71");
    const GUID kStream = corvix_uuid::Parse("E436EB83-524F-11CE-9F53-0020AF0BA770");
    const auto pin = [](const GUID& category, const GUID& type, PIN_DIRECTION direction = PINDIR_OUTPUT) {
        FakePin made;
        made.direction = direction;
        made.category = category;
        made.caps.push_back({});
        made.caps.back().majortype = type;
        return made;
    };
    struct Case {
        std::vector<FakePin> pins;
        HRESULT result;
    };
    const Case cases[] = {
        {{pin(kCapture, kMediaTypeVideo), pin(kPreview, kMediaTypeVideo)}, S_FALSE},
        {{pin(kCapture, kMediaTypeVideo), pin(kCapture, kMediaTypeAudio)}, S_OK},
        {{pin(kCapture, kInterleaved)}, S_OK},
        {{pin({}, kStream)}, S_OK},  // any category
        {{pin(kPreview, kMediaTypeAudio), pin(kCapture, kMediaTypeAudio, PINDIR_INPUT), pin({}, kMediaTypeAudio)}, S_FALSE},
    };
    for (const Case& c : cases) {
        FakeDevice camera = FakeDevice::Named(L"Cam", kCamera);
        camera.pins = c.pins;
        devices.SetDevices(kCategoryVideoInput, {camera});
        EXPECT_EQ(HasBuiltInAudioPin(kCamera), c.result) << &c - cases;
    }
    FakeDevice unbound = FakeDevice::Named(L"Cam", kCamera);
    unbound.bindObjectResult = E_ACCESSDENIED;
    devices.SetDevices(kCategoryVideoInput, {unbound});
    EXPECT_EQ(HasBuiltInAudioPin(kCamera), E_ACCESSDENIED);
    EXPECT_EQ(HasBuiltInAudioPin(kNoInterface), E_FAIL);  // no such video device
}

} // namespace
