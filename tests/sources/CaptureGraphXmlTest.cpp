#include "common/Test.h"

#include <functional>

#include "common/FakeDeviceEnum.h"
#include "common/StandinAccess.h"
#include "common/TestFiles.h"
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "model/VideoSourcePlace.h"
#include "sources/KRMediaEnum.h"
#include "sources/PnpDeviceIds.h"
#include "sources/VideoSource.h"

namespace {

constexpr wchar_t kElgatoItem[] = L"clsid:{39F50F4C-99E1-464A-B6F9-D605B4FB5918}";

CaptureGraphSettings StudioGraphSettings()
{
    CaptureGraphSettings graph;
    graph.graphControl = L"<graphcontrol clock=\"1\" />";
    graph.rendererConfig = L"<config deinterlace=\"0\" />";
    graph.soundDevices[0] = L"<audio wasapi=\"speakers\" />";
    graph.soundDevices[2] = L"<audio wasapi=\"headset\" />";
    graph.internalSplitter = 3;
    return graph;
}

CVideoSourcePlace Source(uint32_t type, const wchar_t* item)
{
    CVideoSourcePlace settings;
    settings.m_type = type;
    settings.m_item = item;
    return settings;
}

CString Build(const CVideoSourcePlace& settings, uint32_t flags, uint64_t window = 0)
{
    CString xml;
    EXPECT_EQ(CVideoSource::BuildCaptureGraphXml(settings, xml, StudioGraphSettings(), flags, window, 1033, 77), S_OK);
    return xml;
}

CString Value(const CString& xml, const wchar_t* path)
{
    CKRXMLParser2 document;
    EXPECT_EQ(document.LoadXml(xml), S_OK);
    CString value;
    return document.GetAttribute(path, value, L"<missing>") == S_OK ? value : CString(L"<missing>");
}

class CaptureGraphXml : public StandinTest {
protected:
    static void Uncreatable(const wchar_t* kind) { StandinRegistry()->ScriptNext(BStr(kind), BStr(L"uncreatable"), BStr(L"1")); }
    static void ScriptElgato(const wchar_t* key, const wchar_t* value)
    {
        StandinRegistry()->ScriptNext(BStr(L"elgato"), BStr(key), BStr(value));
    }
};

TEST(PnpDeviceIds, MonikersAndInstanceIds)
{
    struct Case {
        const wchar_t* moniker;
        HRESULT usb, pci, path;
        const wchar_t *first, *second, *instancePath;
    };
    const Case cases[] = {
        {L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825&mi_00#6&1234&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global",
         S_OK, E_FAIL, S_OK, L"046d", L"0825", L"usb\\vid_046d&pid_0825&mi_00\\6&1234&0&0000"},
        {L"@DEVICE:PNP:\\\\?\\USB#VID_046D&PID_0825#X#{65E8773D}", S_OK, E_FAIL, S_OK, L"046d", L"0825",
         L"usb\\vid_046d&pid_0825\\x"},
        {L"@device:pnp:\\\\?\\usb#vid_04#{x}", E_FAIL, E_FAIL, S_OK, L"old", L"old", L"usb\\vid_04"},
        {L"@device:pnp:\\\\?\\usb#pid_0825&vid_04", S_OK, E_FAIL, E_FAIL, L"04", L"0825", L"old"},
        {L"@device:pnp:\\\\?\\pci#ven_1af2&dev_a001&subsys_0#4&2#{x}", E_FAIL, S_OK, S_OK, L"1af2", L"a001",
         L"pci\\ven_1af2&dev_a001&subsys_0\\4&2"},
        {L"@device:pnp:\\\\?\\pci#ven_1af2&subsys_0", E_FAIL, E_FAIL, E_FAIL, L"old", L"old", L"old"},
        {L"@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\{44A8B5C7-13B6-4211-BD40-35B629D9E6DF}", E_FAIL, E_FAIL,
         E_FAIL, L"old", L"old", L"old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(CString(c.moniker)));
        CString first = L"old", second = L"old", path = L"old";
        const HRESULT ids = c.usb == S_OK ? ParseUsbIds(c.moniker, first, second) : ParsePciIds(c.moniker, first, second);
        EXPECT_EQ(ids, c.usb == S_OK ? S_OK : c.pci);
        CString unused1 = L"old", unused2 = L"old";
        EXPECT_EQ(c.usb == S_OK ? ParsePciIds(c.moniker, unused1, unused2) : ParseUsbIds(c.moniker, unused1, unused2), E_FAIL);
        EXPECT_EQ(unused1, CString(L"old"));
        EXPECT_EQ(first, CString(c.first));
        EXPECT_EQ(second, CString(c.second));
        EXPECT_EQ(GetPnpInstancePath(c.moniker, path), c.path);
        EXPECT_EQ(path, CString(c.instancePath));
    }

    std::map<CString, CString> pairs = {{L"old", L""}};
    std::vector<CString> pieces;
    EXPECT_EQ(ParseUsbInstanceId(L"USB\\VID_046D&PID_0825&MI_02\\6&1234&0&0002", pairs, pieces), S_OK);
    EXPECT_EQ(pairs, (std::map<CString, CString>{{L"vid", L"046d"}, {L"pid", L"0825"}, {L"mi", L"02"}}));
    EXPECT_EQ(pieces, (std::vector<CString>{L"6", L"1234", L"0", L"0002"}));
    EXPECT_EQ(ParseUsbInstanceId(L"usb\\ROOT_HUB30&X\\A_B", pairs, pieces), S_OK);
    EXPECT_EQ(pairs, (std::map<CString, CString>{{L"root", L"hub30"}, {L"x", L""}}));
    EXPECT_EQ(pieces, (std::vector<CString>{L"a_b"}));
    for (const wchar_t* bad : {L"HID\\VID_1&PID_2\\3", L"USB\\VID_1&PID_2", L"USB\\A\\B\\C", L""}) {
        EXPECT_EQ(ParseUsbInstanceId(bad, pairs, pieces), E_INVALIDARG) << ToUtf8(bad);
        EXPECT_EQ(pieces.size(), 1u);
    }
}

TEST_F(CaptureGraphXml, DepthCameraSourceFilterLoadsScriptedPathsOfLiveSources)
{
    const wchar_t kCamera[] = L"@device:pnp:\\\\?\\usb#vid_8086&pid_0b07#rs";
    StandinRegistry()->ScriptNext(BStr(L"realsense"), BStr(CString(L"load:") + kCamera), BStr(L"1"));
    EXPECT_EQ(Source(kSourceDevice, kCamera).CanLoadInSourceFilter(), 1);
    EXPECT_EQ(JournalOf(FindStandin(L"realsense")), (std::vector<CString>{CString(L"Load(") + kCamera + L")"}));
    EXPECT_EQ(FindStandin(L"realsense")->IsAlive(), S_FALSE);
    EXPECT_EQ(Source(kSourceDevice, L"@device:pnp:other").CanLoadInSourceFilter(), 0);
    EXPECT_EQ(Source(kSourceMediaFile, kCamera).CanLoadInSourceFilter(), 0);
    Uncreatable(L"realsense");
    EXPECT_EQ(Source(kSourceDevice, kCamera).CanLoadInSourceFilter(), 0);
}

TEST_F(CaptureGraphXml, GoldenDocuments)
{
    struct Golden {
        const wchar_t* fixture;
        uint32_t type;
        const wchar_t* item;
        uint32_t flags;
        uint64_t window;
        std::function<void(CVideoSourcePlace&)> setUp;
    };
    const Golden cases[] = {
        {L"file.xml", kSourceMediaFile, L"C:\\clips\\intro.mp4*loop", 0, 0, nullptr},
        {L"rtsp.xml", kSourceMediaFile, L"rtsp://cam.invalid/live", kGraphExtReader, 0x10020, nullptr},
        {L"screen.xml", kSourceScreen, L"<screen/>", kGraphNoVideoFormats, 0x10020, nullptr},
        {L"webcam-dx11.xml", kSourceDevice, L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825#cam", kGraphDx11 | kGraphDx11Shared,
         0x10020, [](CVideoSourcePlace& s) { s.m_soundDev = 2; }},
        {L"hdpvr-decoders.xml", kSourceDevice, L"@device:pnp:\\\\?\\usb#vid_2040&pid_e50a#hdpvr", kGraphPreferEvr | 0x200, 0,
         [](CVideoSourcePlace& s) { s.m_itemAudio = L"@device:pnp:\\\\?\\usb#vid_2040&pid_e50a&mi_01#audio"; }},
        {L"delay-card.xml", kSourceDevice, L"@device:pnp:\\\\?\\usb#vid_07ca&pid_1510#lgp", 0, 0,
         [](CVideoSourcePlace& s) { s.m_streamDelay = 20000000; }},
        {L"audio-none.xml", kSourceDevice, L"@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\{44A8B5C7-13B6-4211-BD40-35B629D9E6DF}",
         0, 0, [](CVideoSourcePlace& s) {
             s.m_itemAudio = L"none";
             s.m_liveClockSync = 2;
         }},
        // Without its decoders a Roxio card keeps its force-stream flag but loses its name.
        {L"roxio-no-decoders.xml", kSourceDevice, L"@device:pnp:\\\\?\\usb#vid_1b80&pid_e011#roxio", 0, 0,
         [](CVideoSourcePlace&) { Uncreatable(L"adec"); }},
    };
    for (const Golden& c : cases) {
        SCOPED_TRACE(testing::PrintToString(CString(c.fixture)));
        StandinRegistry()->Reset();
        CVideoSourcePlace settings = Source(c.type, c.item);
        if (c.setUp) c.setUp(settings);
        const CString xml = Build(settings, c.flags, c.window);
        const std::string expected = ReadFileBytes(CString(L"data\\capturegraph\\") + c.fixture);
        EXPECT_EQ(ToUtf8(xml), expected);
    }
}

TEST_F(CaptureGraphXml, FileAddresses)
{
    struct Case {
        const wchar_t* item;
        uint32_t flags;
        const wchar_t* file;
    };
    const Case cases[] = {
        {L"RTSP://cam.invalid/a", kGraphExtReader, L"RTSP://cam.invalid/a\\\\rtsp_transport:tcp&stimeout:3000000*0"},
        {L"rtsp://cam.invalid/a\\\\rtsp_transport:udp", kGraphExtReader,
         L"rtsp://cam.invalid/a\\\\rtsp_transport:udp&stimeout:3000000*0"},
        {L"rtsp://cam.invalid/a\\\\x:1&stimeout:5*7", kGraphExtReader, L"rtsp://cam.invalid/a\\\\x:1&stimeout:5&rtsp_transport:tcp*0"},
        {L"rtsp://cam.invalid/a", 0, L"rtsp://cam.invalid/a*0"},
        {L"http://cam.invalid/a", kGraphExtReader, L"http://cam.invalid/a*0"},
    };
    for (const Case& c : cases) {
        const CString xml = Build(Source(kSourceMediaFile, c.item), c.flags);
        EXPECT_EQ(Value(xml, L"source\\videofile"), CString(c.file)) << ToUtf8(c.item);
        EXPECT_EQ(Value(xml, L"source\\audiofile"), CString(c.file)) << ToUtf8(c.item);
    }
    const CString network = Build(Source(kSourceMediaFile, L"kvondi://studio"), kGraphExtReader);
    EXPECT_EQ(Value(network, L"target\\video\\rendprior"), CString(L"DX11S"));
    EXPECT_EQ(Value(network, L"audiostream\\capturelatency"), CString(L"100"));
}

TEST_F(CaptureGraphXml, ElgatoProbe)
{
    const CString named = CString(kElgatoItem) + L":HD60 S";
    struct Case {
        const wchar_t* name;
        CString item;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> script;
        bool streams;
    };
    const Case cases[] = {
        {L"three outputs, no matching record", kElgatoItem, {{L"pins", L"out,out,out,in"}}, true},
        {L"two outputs", kElgatoItem, {{L"pins", L"out,in,out"}}, false},
        {L"current device rules it out", kElgatoItem,
         {{L"pins", L"out,out,out"}, {L"current", L"1"}, {L"record:1", L"Game Capture HD60|1|0|0|1CFA|0003|1"}}, false},
        {L"current device with other ids", kElgatoItem,
         {{L"pins", L"out,out,out"}, {L"current", L"1"}, {L"record:1", L"Game Capture HD60|1|12AB|0380|1CFA|0004|1"}},
         true},
        {L"named device rules it out", named,
         {{L"pins", L"out,out,out"}, {L"devices", L"2"}, {L"record:0", L"HD60|1|12AB|0380|0|0|1"},
          {L"record:1", L"HD60 S|2|0|0|0|0|0"}},
         false},
        {L"named device not listed", named,
         {{L"pins", L"out,out,out"}, {L"devices", L"1"}, {L"record:0", L"HD60|1|12AB|0380|0|0|0"}}, true},
        // A driver name that fills its record, unterminated, is read to the record's end only.
        {L"unterminated name", named, {{L"pins", L"out,out,out"}, {L"devices", L"1"}, {L"fill:0", L"A"}}, true},
        {L"unterminated name equal to the whole record", CString(kElgatoItem) + L":" + CString(L'A', 552),
         {{L"pins", L"out,out,out"}, {L"devices", L"1"}, {L"fill:0", L"A"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(CString(c.name)));
        StandinRegistry()->Reset();
        for (const auto& [key, value] : c.script) ScriptElgato(key, value);
        const CString xml = Build(Source(kSourceDevice, c.item), kGraphElgatoProbe);
        EXPECT_EQ(Value(xml, L"source\\specialtune"), CString(c.streams ? L"Elgato Game Capture HD60" : L""));
        EXPECT_EQ(Value(xml, L"source\\forcestream"), CString(c.streams ? L"1" : L"<missing>"));
        const ComPtr<IStandinControl> filter = FindStandin(L"elgato");
        ASSERT_TRUE(filter);
        EXPECT_EQ(filter->IsAlive(), S_FALSE);
    }

    // Without flag 0x20 the filter is not asked; without its decoders the card streams nothing special.
    StandinRegistry()->Reset();
    ScriptElgato(L"pins", L"out,out,out");
    EXPECT_EQ(Value(Build(Source(kSourceDevice, kElgatoItem), 0), L"source\\specialtune"), CString(L""));
    EXPECT_FALSE(FindStandin(L"elgato"));
    Uncreatable(L"vdec");
    const CString missing = Build(Source(kSourceDevice, kElgatoItem), kGraphElgatoProbe);
    EXPECT_EQ(Value(missing, L"source\\specialtune"), CString(L""));
    EXPECT_EQ(Value(missing, L"source\\forcestream"), CString(L"<missing>"));
}

TEST_F(CaptureGraphXml, CardRulesAndRendererPriority)
{
    struct Case {
        const wchar_t* item;
        uint32_t flags;
        const wchar_t* priority;
        const wchar_t* tune;
    };
    const Case cases[] = {
        {L"@device:pnp:\\\\?\\usb#vid_2040&pid_e50a#x", kGraphPreferEvr, L"VMR9R", L"Hauppauge HD PVR"},
        {L"@device:pnp:\\\\?\\usb#vid_2040&pid_e50a#x", kGraphPreferEvr | kGraphEvrForHdPvr, L"EVR9R:VMR9R", L"Hauppauge HD PVR"},
        {L"@device:pnp:\\\\?\\usb#vid_2040&pid_f810#x", kGraphEvrWithDecoders, L"VMR9R", L"Hauppauge HD PVR 60"},
        {L"@device:pnp:\\\\?\\usb#vid_2040&pid_f800#x", kGraphEvrWithDecoders, L"EVR9R:VMR9R", L"Hauppauge HD PVR Rocket"},
        {L"@DEVICE:PNP:\\\\?\\ROOT#HCWD1CAP#0000", 0, L"VMR9R", L"Hauppauge HD PVR"},
        {L"@device:pnp:\\\\?\\usb#vid_07ca&pid_c835#x", kGraphDx11Shared, L"DX11S", L"Avermedia Live Gamer Portable"},
        {L"@device:pnp:\\\\?\\usb#vid_07ca&pid_c836#x", kGraphPreferEvr, L"EVR9R:VMR9R", L""},
    };
    for (const Case& c : cases) {
        const CString xml = Build(Source(kSourceDevice, c.item), c.flags);
        EXPECT_EQ(Value(xml, L"target\\video\\rendprior"), CString(c.priority)) << ToUtf8(c.item);
        EXPECT_EQ(Value(xml, L"source\\specialtune"), CString(c.tune)) << ToUtf8(c.item);
    }
    // A PCI Live Gamer HD goes without direct connection unless a Direct3D 11 renderer is used.
    const wchar_t kLiveGamerHd[] = L"@device:pnp:\\\\?\\pci#ven_1af2&dev_a001#x";
    EXPECT_EQ(Value(Build(Source(kSourceDevice, kLiveGamerHd), 0), L"target\\video\\trydirect"), CString(L"0"));
    EXPECT_EQ(Value(Build(Source(kSourceDevice, kLiveGamerHd), kGraphDx11Shared), L"target\\video\\trydirect"), CString(L"2"));
}

TEST_F(CaptureGraphXml, DeviceMonikers)
{
    constexpr wchar_t kDeckLink[] = L"@device:pnp:\\\\?\\decklink#avstream#0001#{65e8773d-8f56-11d0-a3b9-00a0c9223196}";
    constexpr wchar_t kDeckLinkNow[] = L"@DEVICE:PNP:\\\\?\\DECKLINK#AVSTREAM#0001#{65e8773d}\\today";
    FakeSystemDeviceEnum system;
    system.SetDevices(kCategoryVideoInput, {FakeDevice::Named(L"Cam", L"@device:pnp:\\\\?\\usb#vid_1&pid_2#c"),
                                            FakeDevice::Named(L"DeckLink", kDeckLinkNow)});
    StandinRegistry()->ScriptNext(BStr(L"realsense"), BStr(L"load:@device:pnp:rs"), BStr(L"1"));
    struct Case {
        const wchar_t* item;
        const wchar_t* audio;
        uint32_t flags;
        std::function<void(CVideoSourcePlace&)> setUp;
        std::vector<std::pair<const wchar_t*, CString>> expected;
    };
    const CString softwareCamera = L"@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\{44a8b5c7-13b6-4211-bd40-35b629d9e6df}";
    const Case cases[] = {
        {softwareCamera, L"", 0, nullptr,
         {{L"source\\audioclsid", L"{AAA22F7E-5AA0-49D9-8C8D-B52B1AA92EB7}"}, {L"source\\audioformat", L"1"},
          {L"source\\audioint", L"1"}}},
        {L"clsid:{1}:dev:x", L"clsid:{2}", 0, nullptr,
         {{L"source\\videoclsid", L"{1}"}, {L"source\\videodev", L"dev:x"}, {L"source\\audioclsid", L"{2}"},
          {L"source\\audiodev", L""}, {L"source\\audioformat", L"<missing>"}, {L"audiostream\\timeshift", L"2000000"}}},
        {L"clsid:{1}:mic", L"", kGraphAudioOnly, nullptr,
         {{L"source\\audioclsid", L"{1}"}, {L"source\\audiodev", L"mic"}, {L"source\\videodev", L"<missing>"},
          {L"audiostream\\timeshift", L"2000000"}}},
        {kDeckLink, L"none", 0, nullptr, {{L"source\\videodev", kDeckLinkNow}, {L"source\\audioint", L"0"}}},
        {kDeckLink, L"none", 0, [](CVideoSourcePlace& s) { s.m_liveSrcMode = 1; },
         {{L"source\\videoclsid", L"{BD82B5E2-D4B5-4DD2-ACDF-3925A4A517E6}"}, {L"source\\videodev", kDeckLinkNow}}},
        {L"@device:pnp:rs", L"none", 0, [](CVideoSourcePlace& s) { s.m_keySmartCamEnable = 2; },
         {{L"source\\videoclsid", L"{4D8A1B18-1868-4893-9692-8ABBB161649D}"}, {L"source\\videodev", L"@device:pnp:rs"}}},
        {L"@device:pnp:cam", L"none", 0,
         [](CVideoSourcePlace& s) {
             s.m_keySmartCamEnable = 1;
             s.m_liveClockSync = 1;
         },
         {{L"videostream\\effect 2\\id", L"TriDefSmartCam"}, {L"videostream\\effect 3\\id", L"KRClockSync"},
          {L"target\\video\\extcopy", L"0"}}},
        {L"", L"x", 0, nullptr, {{L"source\\type", L"live"}, {L"source\\videodev", L"<missing>"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(CString(c.item)));
        CVideoSourcePlace settings = Source(kSourceDevice, c.item);
        settings.m_itemAudio = c.audio;
        if (c.setUp) c.setUp(settings);
        const CString xml = Build(settings, c.flags);
        for (const auto& [path, value] : c.expected) EXPECT_EQ(Value(xml, path), value) << ToUtf8(path);
    }
}

TEST_F(CaptureGraphXml, FailuresLeaveTheOutputAlone)
{
    CString xml = L"untouched";
    CaptureGraphSettings graph = StudioGraphSettings();
    graph.graphControl = L"<broken";
    EXPECT_EQ(CVideoSource::BuildCaptureGraphXml(Source(kSourceMediaFile, L"C:\\a.mp4"), xml, graph, 0, 0, 0, 0), E_INVALIDARG);
    EXPECT_EQ(xml, CString(L"untouched"));
}

} // namespace
