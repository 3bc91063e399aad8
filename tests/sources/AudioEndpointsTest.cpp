#include "common/Test.h"

#include "common/FakeAudioEndpoints.h"
#include "common/FakeDeviceEnum.h"
#include "sources/AudioEndpoints.h"

namespace {

const wchar_t kMic[] = L"{0.0.1.00000000}.{6a1f0c2e-1b1b-4c1e-9d0a-000000000001}";
const wchar_t kSpeakers[] = L"{0.0.0.00000000}.{6a1f0c2e-1b1b-4c1e-9d0a-000000000002}";
const wchar_t kNoFlow[] = L"{0.0.2.00000000}.{6a1f0c2e-1b1b-4c1e-9d0a-000000000003}";
const wchar_t kClosedStore[] = L"{0.0.1.00000000}.{6a1f0c2e-1b1b-4c1e-9d0a-000000000004}";

class AudioEndpointsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_audio.Registration(), S_OK);
        m_baseline = FakeSystemDeviceEnum::LiveObjects();
    }
    // Everything taken from the fakes went back, and every handle was closed.
    void TearDown() override
    {
        EXPECT_EQ(FakeSystemDeviceEnum::LiveObjects(), m_baseline);
        EXPECT_EQ(m_audio.OpenHandles(), 0);
    }

    FakeAudioEndpoints m_audio{SystemWaveFunctions()};
    LONG m_baseline = 0;
};

TEST_F(AudioEndpointsTest, RecordsOfEveryEndpoint)
{
    m_audio.SetEndpoints({
        {kMic, eCapture, DEVICE_STATE_ACTIVE | DEVICE_STATE_UNPLUGGED, L"Mic\tarray", L"{a1b2c3d4-0000-0000-0000-00000000abcd}", 4,
         L"USB\\VID_046D&PID_0825&MI_02\\6&1234&0&0002", true, L"USB Audio", L"Microphone", L"{jack}"},
        {kSpeakers, eRender, DEVICE_STATE_DISABLED | DEVICE_STATE_UNPLUGGED, L"Speakers", {}, -1},
        {kNoFlow, FakeEndpoint::kNoDataFlow, DEVICE_STATE_ACTIVE | 0x10},
        {kClosedStore, eCapture, 0, L"never read", L"{guid}", 3, L"USB\\never", false},
    });
    // The instance ids of the wave devices: another letter case, and a later
    // device with the same id wins.
    CString upperMic = kMic, lowerSpeakers = kSpeakers;
    upperMic.MakeUpper();
    lowerSpeakers.MakeLower();
    m_audio.SetWaveDevices({{upperMic}, {L"other"}, {kNoFlow}, {kMic}, {}},
                           {{L"other"}, {lowerSpeakers}});
    for (ERole role : {eConsole, eMultimedia, eCommunications}) m_audio.SetDefault(eCapture, role, kMic);
    m_audio.SetDefault(eRender, eCommunications, kSpeakers);
    m_audio.SetDefault(eRender, eConsole, kMic);  // a render default never marks a capture endpoint
    m_audio.SetDefault(eCapture, eMultimedia, kSpeakers);  // nor a capture default a render one

    CEnumWASAPI endpoints;
    ASSERT_EQ(EnumAudioEndpoints(endpoints), S_OK);
    struct Expected {
        const wchar_t *name, *adapter, *adapterDev, *id, *flow, *state, *guid, *waveId, *instanceId;
        int console, multimedia, communication, formFactor;
        const wchar_t* jack;
    };
    const Expected expected[] = {
        {L"Mic array", L"USB Audio", L"Microphone", kMic, L"Capture", L"Active | Unplugged",
         L"{A1B2C3D4-0000-0000-0000-00000000ABCD}", L"3", L"USB\\VID_046D&PID_0825&MI_02\\6&1234&0&0002", 1, 0, 1, 4, L"{jack}"},
        {L"Speakers", L"", L"", kSpeakers, L"Render", L"Disabled | Unplugged", L"", L"1", L"", 0, 0, 1, 0, L""},
        {L"", L"", L"", kNoFlow, L"", L"Active | 00000010", L"", L"", L"", 0, 0, 0, 0, L""},
        {L"", L"", L"", kClosedStore, L"Capture", L"00000000", L"", L"", L"", 0, 0, 0, 10, L""},
    };
    ASSERT_EQ(endpoints.m_devices.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const CEnumWASAPI_dev& got = endpoints.m_devices[i];
        const Expected& want = expected[i];
        SCOPED_TRACE(want.id);
        EXPECT_EQ(got.m_name, want.name);
        EXPECT_EQ(got.m_adapter, want.adapter);
        EXPECT_EQ(got.m_adapterDev, want.adapterDev);
        EXPECT_EQ(got.m_id, want.id);
        EXPECT_EQ(got.m_dataFlow, want.flow);
        EXPECT_EQ(got.m_state, want.state);
        EXPECT_EQ(got.m_dsoundGuid, want.guid);
        EXPECT_EQ(got.m_waveId, want.waveId);
        EXPECT_EQ(got.m_instanceId, want.instanceId);
        EXPECT_EQ(got.m_defaultConsole, want.console);
        EXPECT_EQ(got.m_defaultMultimedia, want.multimedia);
        EXPECT_EQ(got.m_defaultCommunication, want.communication);
        EXPECT_EQ(got.m_formFactor, want.formFactor);
        EXPECT_EQ(got.m_jackSubType, want.jack);
    }
}

TEST_F(AudioEndpointsTest, FailedEnumerationAddsNothing)
{
    m_audio.SetEndpoints({{kMic}});
    m_audio.FailEnumeration(E_ACCESSDENIED);
    CEnumWASAPI endpoints;
    EXPECT_EQ(EnumAudioEndpoints(endpoints), E_ACCESSDENIED);
    EXPECT_TRUE(endpoints.m_devices.empty());
}

TEST_F(AudioEndpointsTest, LegacyLinesOfTheWantedTypeFromEveryDeviceThatOpens)
{
    constexpr DWORD kMicrophone = MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, kLine = MIXERLINE_COMPONENTTYPE_SRC_LINE;
    FakeWaveDevice noFormats{{}, L"Card", 0, true, 2,
                             {{0, L"Microphone", L"Mic", kMicrophone}, {0, L"Line In", L"Line", kLine}, {1, L"Rear Mic", L"Rear", kMicrophone}}};
    FakeWaveDevice busy{{}, L"Busy", WAVE_FORMAT_48M08, false, 1, {{0, L"Busy Mic", L"Mic", kMicrophone}}};
    FakeWaveDevice low{{}, L"Low", WAVE_FORMAT_96S16 | WAVE_FORMAT_1S16 | WAVE_FORMAT_2S08, true, 1, {{0, L"Mic 2", L"M2", kMicrophone}}};
    FakeWaveDevice mono{{}, L"Mono", WAVE_FORMAT_96M16 | WAVE_FORMAT_48M08, true, 1, {}};
    m_audio.SetWaveDevices({noFormats, busy, low, mono});

    CLegacyAudioDeviceList list;
    list.componentType = kMicrophone;
    list.devices.push_back({L"stale", {}, {}, 0});
    EnumLegacyWaveDevices(list);
    ASSERT_EQ(list.devices.size(), 3u);
    const std::pair<const wchar_t*, const wchar_t*> lines[] = {{L"Card", L"Microphone"}, {L"Card", L"Rear Mic"}, {L"Low", L"Mic 2"}};
    for (size_t i = 0; i < std::size(lines); ++i) {
        EXPECT_EQ(list.devices[i].deviceName, lines[i].first);
        EXPECT_EQ(list.devices[i].lineName, lines[i].second);
        EXPECT_EQ(list.devices[i].componentType, kMicrophone);
    }
    EXPECT_EQ(list.devices[0].shortLineName, L"Mic");

    // Formats in the order rate, channels, bits: no flag gives 44.1 kHz stereo 16-bit.
    struct Format {
        DWORD rate;
        WORD channels, bits;
    };
    const Format formats[] = {{44100, 2, 16}, {48000, 1, 8}, {22050, 2, 8}, {48000, 1, 8}};
    ASSERT_EQ(m_audio.OpenedFormats().size(), std::size(formats));
    for (size_t i = 0; i < std::size(formats); ++i) {
        const WAVEFORMATEX& opened = m_audio.OpenedFormats()[i];
        EXPECT_EQ(opened.wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(opened.nSamplesPerSec, formats[i].rate);
        EXPECT_EQ(opened.nChannels, formats[i].channels);
        EXPECT_EQ(opened.wBitsPerSample, formats[i].bits);
        EXPECT_EQ(opened.nBlockAlign, formats[i].channels * formats[i].bits / 8);
        EXPECT_EQ(opened.nAvgBytesPerSec, formats[i].rate * opened.nBlockAlign);
    }
}

} // namespace
