// Capture devices connected as at start-up (the main window's pass over its
// scenes starts the device graph into its table of shared devices, then the
// source connects), and the roads of their settings, controls and queries: each
// reaches the capture graph that runs the device, and a hardware dump's reader
// graph only where it plays the device back.
#include <algorithm>

#include "common/FakeDeviceEnum.h"
#include "common/StandinGraphs.h"
#include "sources/GraphAccess.h"
#include "sources/KRMediaEnum.h"
#include "sources/SourceWorld.h"

namespace device_graph_roads {

constexpr wchar_t kCamera[] = L"@device:pnp:\\\\?\\usb#vid_0001&pid_0002#cam";
constexpr wchar_t kMicrophone[] = L"@device:cm:{33D9A762-90C8-11D0-BD43-00A0C911CE86}\\wave:mic";
constexpr wchar_t kVolumeWrite[] = L"SetIntParameter(target\\audio\\volume, ";

enum class Device { Camera, Microphone, DumpCamera };

std::string DeviceName(const testing::TestParamInfo<Device>& info)
{
    switch (info.param) {
    case Device::Camera: return "Camera";
    case Device::Microphone: return "Microphone";
    default: return "HardwareDumpCamera";
    }
}

std::vector<CString> Lines(IStandinControl* control, const wchar_t* prefix)
{
    std::vector<CString> kept;
    for (const CString& line : JournalOf(control))
        if (line.Left(int(wcslen(prefix))) == prefix) kept.push_back(line);
    return kept;
}

class DeviceGraphRoads : public StandinTest, protected SourceWorld, public testing::WithParamInterface<Device> {
protected:
    void SetUp() override
    {
        devices.SetDevices(kCategoryVideoInput, {FakeDevice::Named(L"Camera", kCamera)});
        devices.SetDevices(kCategoryAudioInput, {FakeDevice::Named(L"Microphone", kMicrophone)});
        // Every graph the device gets offers the nodes the roads reach.
        const std::pair<const wchar_t*, const wchar_t*> nodes[] = {
            {L"Live:VideoSource", L"IAMCameraControl,IAMVideoProcAmp,ILiveSourceExtension,IBaseFilter"},
            {L"Live:VideoCapturePin", L"IAMStreamConfig"},
            {L"Live:VideoCrossbar1", L"IAMCrossbar"},
            {L"Effect:KRStreamCorr0", L"IKRFilterProp"},
        };
        for (const auto& [name, faces] : nodes)
            StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(CString(L"node:") + name), BStr(faces));
        if (GetParam() == Device::DumpCamera)
            StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"answer:source\\hwdump"), BStr(L"7"));

        dlg.m_renderEngine = engine;
        dlg.m_pages.rememberCameras = 1;
        source->m_type = kSourceDevice;
        source->m_item = GetParam() == Device::Microphone ? kMicrophone : kCamera;
        source->m_keyRsSmartCamConfig = L"s:2";
        source->m_keySmartCamConfig = L"q:3";
        source->MakeObjectId(id);
        dlg.SyncPreloadedSources();
        ASSERT_EQ(item->ReloadSource(false), S_OK);  // the scene's item loads and connects its source
        ASSERT_EQ(source->m_objectState, 1);
        const ExtSourceEntry& entry = dlg.m_preloadedSources[id];
        entry.m_objects[ExtSourceEntry::kCaptureGraph].As(capture);
        entry.m_objects[ExtSourceEntry::kReaderGraph].As(reader);
        ASSERT_TRUE(capture);
        ASSERT_EQ(bool(reader), GetParam() == Device::DumpCamera);
        ControlOf(capture.Get())->ClearJournal();
        if (reader) ControlOf(reader.Get())->ClearJournal();
    }

    bool IsCamera() const { return GetParam() != Device::Microphone; }
    // The graph where the device's picture effects run.
    IGraphBuilderEngine* PictureGraph() const { return reader ? reader.Get() : capture.Get(); }
    ComPtr<IStandinControl> Node(IGraphBuilderEngine* graph, const wchar_t* name) const
    {
        const ComPtr<IStandinControl> node = GraphNodeControl(graph, name);
        node->ClearJournal();
        return node;
    }
    HRESULT Set(const wchar_t* name, const wchar_t* value)
    {
        return source->SetProperty(name, value, CCorvixMavrenDlg::kFullAccess);
    }
    CString Get(const wchar_t* name, HRESULT expected = S_OK)
    {
        CString value;
        EXPECT_EQ(source->PropertyCall(name, value, 1, CCorvixMavrenDlg::kFullAccess), expected)
            << testing::PrintToString(CString(name));
        return value;
    }
    CVideoPlaceGlobalCam& Record() { return dlg.m_scenes.m_global.m_cameras[id]; }

    FakeSystemDeviceEnum devices;
    CString id;
    ComPtr<IGraphBuilderEngine> capture, reader;
};

// Connecting, "volume", hiding the item and "mute" reach the graph that runs the
// device; a hardware dump's reader, which plays the dump's sound, takes the same level.
TEST_P(DeviceGraphRoads, VolumeAndMuteReachTheDevicesGraph)
{
    ASSERT_EQ(source->Connect(), S_OK);
    EXPECT_EQ(Set(L"prop:volume", L"50"), S_OK);
    EXPECT_EQ(item->PropertySet(L"prop:visible", L"0", CCorvixMavrenDlg::kFullAccess), S_OK);
    EXPECT_EQ(item->PropertySet(L"prop:visible", L"1", CCorvixMavrenDlg::kFullAccess), S_OK);
    EXPECT_EQ(Set(L"prop:mute", L"1"), S_OK);
    std::vector<CString> levels;
    for (const wchar_t* level : {L"0)", L"-1250)", L"-10000)", L"-1250)", L"-10000)"})
        levels.push_back(CString(kVolumeWrite) + level);
    EXPECT_EQ(Lines(ControlOf(capture.Get()).Get(), kVolumeWrite), levels);
    if (reader) {
        EXPECT_EQ(Lines(ControlOf(reader.Get()).Get(), kVolumeWrite), levels);
    }
}

// The main window silences a device that the first view does not show; when its
// scene is shown again, the source's volume gives it its level back there.
TEST_P(DeviceGraphRoads, ADeviceSilencedWhileHiddenHasItsLevelBackWhenShown)
{
    IGraphBuilderEngine* silenced = reader ? reader.Get() : capture.Get();
    dlg.SilenceHiddenPreloadedSources();  // no view shows a scene
    ASSERT_EQ(Lines(ControlOf(silenced).Get(), kVolumeWrite), std::vector<CString>{CString(kVolumeWrite) + L"-10000)"});
    EXPECT_EQ(source->ApplyVolume(), S_OK);  // the item's scene is the primary view's again
    EXPECT_EQ(Lines(ControlOf(silenced).Get(), kVolumeWrite).back(), CString(kVolumeWrite) + L"0)");
}

// The audio effects and the stream correction of "reconnect" are the capture graph's.
TEST_P(DeviceGraphRoads, AudioEffectsAndReconnectReachTheCaptureGraph)
{
    ScriptStandin(ControlOf(capture.Get()).Get(), L"node:Effect:KRAudioDelay", L"IGraphNodeParameters");
    const ComPtr<IStandinControl> delay = Node(capture.Get(), L"Effect:KRAudioDelay");
    EXPECT_EQ(Set(L"prop:AudioDelay", L"20000000"), S_OK);
    EXPECT_EQ(Lines(delay.Get(), L"Set"),
              (std::vector<CString>{L"SetInt64Parameter(delay, 20000000)", L"SetIntParameter(enable, 1)"}));

    const ComPtr<IStandinControl> correction = Node(capture.Get(), L"Effect:KRStreamCorr0");
    EXPECT_EQ(Set(L"reconnect", L""), S_OK);
    EXPECT_FALSE(Lines(correction.Get(), L"SetFlags(").empty());  // the capture audio pins were configured
}

// A stream delay goes to the capture graph's effect: no rebuild when that graph
// has it, even where a hardware dump's reader lacks it.
TEST_P(DeviceGraphRoads, StreamDelayReachesTheCaptureGraphsEffectWithoutARebuild)
{
    if (!IsCamera()) GTEST_SKIP() << "a camera's stream";
    ScriptStandin(ControlOf(capture.Get()).Get(), L"node:Effect:KRStreamDelay", L"IGraphNodeParameters");
    const ComPtr<IStandinControl> effect = Node(capture.Get(), L"Effect:KRStreamDelay");
    for (const wchar_t* value : {L"5000000", L"6000000"}) {
        EXPECT_EQ(Set(L"prop:StreamDelay", value), S_OK);
        EXPECT_EQ(source->m_secondGraph.Get(), capture.Get()) << value;  // not rebuilt
    }
    EXPECT_EQ(Lines(effect.Get(), L"SetInt64Parameter(delay"),
              (std::vector<CString>{L"SetInt64Parameter(delay, 5000000)", L"SetInt64Parameter(delay, 6000000)"}));
}

// "noreconnect" stores the running camera's format and settings into its
// remembered record, and sends the smart-camera and extension settings to the
// graphs the device graph build gave them.
TEST_P(DeviceGraphRoads, NoReconnectStoresTheFormatAndAppliesTheDeviceEffects)
{
    if (!IsCamera()) GTEST_SKIP() << "a camera's picture";
    ScriptStandin(Node(capture.Get(), L"Live:VideoCapturePin").Get(), L"format",
                  L"video:1280,720,333333,{32595559-0000-0010-8000-00AA00389B71}");
    for (IGraphBuilderEngine* graph : {capture.Get(), reader.Get()})
        if (graph) ScriptStandin(ControlOf(graph).Get(), L"node:Effect:TriDefSmartCam", L"IKsPropertySet");
    const ComPtr<IStandinControl> videoSource = Node(capture.Get(), L"Live:VideoSource");
    const ComPtr<IStandinControl> smartCam = Node(PictureGraph(), L"Effect:TriDefSmartCam");
    EXPECT_EQ(Set(L"noreconnect", L""), S_OK);
    EXPECT_EQ(Record().m_width, 1280);
    EXPECT_EQ(Record().m_height, 720);
    EXPECT_EQ(Record().m_frameTime, 333333);
    EXPECT_EQ(Lines(videoSource.Get(), L"LiveSourceExt"), std::vector<CString>{L"LiveSourceExt.SetValue(2)"});
    EXPECT_EQ(Lines(smartCam.Get(), L"KsSet(").size(), 4u);
    if (reader) {
        EXPECT_TRUE(Lines(Node(capture.Get(), L"Effect:TriDefSmartCam").Get(), L"KsSet(").empty());
    }
}

// "refresh" remembers the running camera's values before it lets the graphs go.
TEST_P(DeviceGraphRoads, RefreshRemembersTheCamerasValuesFromItsCaptureGraph)
{
    if (!IsCamera()) GTEST_SKIP() << "a camera's controls";
    ScriptStandin(Node(capture.Get(), L"Live:VideoSource").Get(), L"camera:0", L"4,2");
    Record().m_camCtrl.Empty();
    EXPECT_EQ(Set(L"refresh", L""), S_OK);
    EXPECT_EQ(Record().m_camCtrl, CString(L"0,4,2"));
}

// The device controls answer from the capture graph, and a crossbar route is
// remembered for the next start.
TEST_P(DeviceGraphRoads, DeviceControlsAnswerFromTheCaptureGraph)
{
    if (!IsCamera()) GTEST_SKIP() << "a camera's controls";
    const ComPtr<IStandinControl> videoSource = Node(capture.Get(), L"Live:VideoSource");
    ScriptStandin(videoSource.Get(), L"camera:1", L"5,2");
    ScriptStandin(Node(capture.Get(), L"Live:VideoCrossbar1").Get(), L"crossbar", L"2,3");
    ScriptStandin(Node(capture.Get(), L"Live:VideoCapturePin").Get(), L"caps",
                  L"video:640,480,333333,{32595559-0000-0010-8000-00AA00389B71}");
    EXPECT_EQ(Get(L"IAMCameraControl:value:1"), L"5,2");
    EXPECT_EQ(Set(L"IAMVideoProcAmp:value:2", L"7"), S_OK);
    EXPECT_EQ(Lines(videoSource.Get(), L"VideoProcAmp.Set"), std::vector<CString>{L"VideoProcAmp.Set(2, 7, 0)"});
    EXPECT_EQ(Get(L"LiveSrcFormats"), L"width:640,height:480,frametime:333333,subtype:{32595559-0000-0010-8000-00AA00389B71}");
    Record().m_xbarRoute1.Empty();
    EXPECT_EQ(Set(L"IAMCrossbar_1:route:1", L"2"), S_OK);
    EXPECT_FALSE(Record().m_xbarRoute1.IsEmpty());
}

// "hwencoder" tells a hardware dump apart; "StreamActive" reads the running
// graph and stops every graph that plays the device.
TEST_P(DeviceGraphRoads, EncoderAndStreamStateAreReadFromTheDevicesGraphs)
{
    EXPECT_EQ(Get(L"prop:hwencoder"), GetParam() == Device::DumpCamera ? L"1" : L"0");
    EXPECT_EQ(Get(L"prop:StreamActive"), L"1");
    EXPECT_EQ(Set(L"prop:StreamActive", L"0"), S_OK);
    EXPECT_EQ(Get(L"prop:StreamActive"), L"0");
    for (IGraphBuilderEngine* graph : {capture.Get(), reader.Get()})
        if (graph) {
            EXPECT_EQ(ReadGraphText(graph, L"state\\state"), L"stopped");
        }
}

// A camera's picture size is the one its running graph reports.
TEST_P(DeviceGraphRoads, ACamerasNativeSizeComesFromItsCaptureGraph)
{
    if (!IsCamera()) GTEST_SKIP() << "a camera's picture";
    ScriptStandin(ControlOf(capture.Get()).Get(), L"answer:target\\video\\native", L"1280,720");
    SIZE size{};
    ASSERT_TRUE(source->GetNativeSize(size, 0));
    EXPECT_EQ(size.cx, 1280);
    EXPECT_EQ(size.cy, 720);
}

// A camera that removes its own background keeps the item's chroma key off.
TEST_P(DeviceGraphRoads, ASelfKeyingCameraTurnsTheItemsKeyOff)
{
    if (!IsCamera()) GTEST_SKIP() << "a camera's picture";
    item->m_keyChromaKey = 1;
    ASSERT_EQ(item->UpdateTransform(), S_OK);
    ASSERT_FALSE(item->m_shaderPasses.empty());
    EXPECT_EQ(item->m_shaderPasses[0].shader, L"{ccshader_chromakeynocc}");
    ScriptStandin(Node(capture.Get(), L"Live:VideoSource").Get(), L"clsid", L"{4D8A1B18-1868-4893-9692-8ABBB161649D}");
    ASSERT_EQ(item->UpdateTransform(), S_OK);
    ASSERT_FALSE(item->m_shaderPasses.empty());
    EXPECT_EQ(item->m_shaderPasses[0].shader, L"{ccshader_nokeynocc}");
}

// After "reconnect" the source follows the graphs its entry runs (a hardware
// dump's entry starts again with a new reader): its volume, mute and stream
// state reach them, and a device silenced while hidden has its level back there.
TEST_P(DeviceGraphRoads, AfterReconnectTheSourceFollowsTheGraphsItsEntryRuns)
{
    ASSERT_EQ(Set(L"reconnect", L""), S_OK);
    const ExtSourceEntry& entry = dlg.m_preloadedSources[id];
    ComPtr<IGraphBuilderEngine> running, newReader;
    entry.m_objects[ExtSourceEntry::kCaptureGraph].As(running);
    entry.m_objects[ExtSourceEntry::kReaderGraph].As(newReader);
    ASSERT_EQ(running.Get(), capture.Get());
    ASSERT_EQ(bool(newReader), GetParam() == Device::DumpCamera);
    if (newReader) {
        EXPECT_NE(newReader.Get(), reader.Get()) << "the restart made a new reader";
    }
    EXPECT_EQ(source->GetRunningGraph(), capture.Get());
    EXPECT_EQ(source->GetDumpReaderGraph(), newReader.Get());

    IGraphBuilderEngine* played = newReader ? newReader.Get() : capture.Get();
    ControlOf(played)->ClearJournal();
    dlg.SilenceHiddenPreloadedSources();  // no view shows a scene
    EXPECT_EQ(source->ApplyVolume(), S_OK);  // the item's scene is the primary view's again
    EXPECT_EQ(Set(L"prop:mute", L"1"), S_OK);
    EXPECT_EQ(Lines(ControlOf(played).Get(), kVolumeWrite),
              (std::vector<CString>{CString(kVolumeWrite) + L"-10000)", CString(kVolumeWrite) + L"0)",
                                    CString(kVolumeWrite) + L"-10000)"}));
    EXPECT_EQ(Set(L"prop:StreamActive", L"0"), S_OK);
    EXPECT_EQ(ReadGraphText(played, L"state\\state"), L"stopped");
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceGraphRoads,
                         testing::Values(Device::Camera, Device::Microphone, Device::DumpCamera), DeviceName);

} // namespace device_graph_roads
