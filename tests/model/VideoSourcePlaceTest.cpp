#include "common/Test.h"

#include "ModelTestXml.h"
#include "core/KRXMLParser.h"
#include "model/KnownCaptureDevices.h"
#include "model/VideoSourcePlace.h"

TEST(VideoSourcePlace, ElementWithoutSourceAttributesGivesTheDefaults)
{
    CVideoSourcePlace source;
    const GUID id = source.m_id;
    source.m_volume = source.m_autoResDet = source.m_liveSrcMode = source.m_gameCapFormat = 9;
    source.m_zoom[2] = 9;
    source.m_tobiiColor = 9;
    source.m_name = L"old";
    source.m_presProperties[L"k"] = L"v";
    source.m_browserType = 1;
    source.m_statsFramesRendered = 12;
    EXPECT_TRUE(LoadElement(L"<item/>").ExchangeObject(source));
    CVideoSourcePlace fresh;
    fresh.m_id = id;
    fresh.m_browserType = 1;        // no load touches it
    fresh.m_statsFramesRendered = 12;  // exchanged only with the option "stats"
    // Compare through the writer: every persisted member in one text.
    CXMLSerializeContext a = NewElement(0), b = NewElement(0);
    a.ExchangeObject(source);
    b.ExchangeObject(fresh);
    EXPECT_EQ(a.GetXml(), b.GetXml());
    EXPECT_EQ(source.m_id, id);
    EXPECT_EQ(source.m_browserType, 1);
    EXPECT_EQ(source.m_statsFramesRendered, 12);
    EXPECT_EQ(source.m_zoom[2], 1.0f);
    EXPECT_EQ(source.m_tobiiColor, 0x80808080u);
    EXPECT_TRUE(source.m_presProperties.empty());
}

TEST(VideoSourcePlace, MissingAndMalformedAttributesTable)
{
    struct Case {
        const wchar_t* xml;
        int64_t (*read)(const CVideoSourcePlace&);
        int64_t expected;
    };
    const Case cases[] = {
        {L"<item/>", [](const CVideoSourcePlace& s) { return int64_t(s.m_audioGainLatency); }, 1000},
        {L"<item AudioGain=''/>", [](const CVideoSourcePlace& s) { return int64_t(s.m_audioGain); }, 5},
        {L"<item AudioGain='loud'/>", [](const CVideoSourcePlace& s) { return int64_t(s.m_audioGain); }, 0},
        {L"<item type='-1'/>", [](const CVideoSourcePlace& s) { return int64_t(s.m_type); }, 4294967295},
        {L"<item StreamDelay='9000000000'/>", [](const CVideoSourcePlace& s) { return s.m_streamDelay; }, 9000000000},
        {L"<item/>", [](const CVideoSourcePlace& s) { return int64_t(s.m_lastRunState); }, -1},
        {L"<item/>", [](const CVideoSourcePlace& s) { return int64_t(s.m_scrCapOptCapture1); }, 1},
        {L"<item ScrCapMethod='5'/>", [](const CVideoSourcePlace& s) { return int64_t(s.m_scrCapMethod); }, 5},
        {L"<item ScrCapMethod='5' ScrCap='layer:0'/>", [](const CVideoSourcePlace& s) { return int64_t(s.m_scrCapMethod); }, 3},
        {L"<item BrowserSizeX='640' Browser='z:1.5'/>", [](const CVideoSourcePlace& s) { return int64_t(s.m_browserSizeX); }, 0},
        {L"<item GameCapFrameTimeLimit='7' GameCap='ss:1'/>", [](const CVideoSourcePlace& s) { return s.m_gameCapFrameTimeLimit; }, 7},
        {L"<item InPoint='50' File='out:9'/>", [](const CVideoSourcePlace& s) { return s.m_inPoint; }, 0},
        {L"<item LiveSrcMode='1'/>", [](const CVideoSourcePlace& s) { return int64_t(s.m_liveSrcMode); }, 1},
        {L"<item zoom='t:0.5'/>", [](const CVideoSourcePlace& s) { return int64_t(s.m_zoom[3] * 10); }, 0},
        {L"<item/>", [](const CVideoSourcePlace& s) { return int64_t(s.m_zoom[3] * 10); }, 10},
    };
    for (const Case& row : cases) {
        CVideoSourcePlace source;
        EXPECT_TRUE(LoadElement(row.xml).ExchangeObject(source));
        EXPECT_EQ(row.read(source), row.expected) << CString(row.xml).GetString();
    }
}

TEST(VideoSourcePlace, ConditionalAttributesAndStatistics)
{
    CVideoSourcePlace source;
    source.m_statsFramesRendered = 42;
    CXMLSerializeContext plain = NewElement(1);
    plain.ExchangeObject(source);
    const CString xml = plain.GetXml();
    for (const wchar_t* absent : {L"LiveSrcMode", L"GameCapFormat", L"StatsFramesRendered", L"BrowserType", L"ScrCapMethod"})
        EXPECT_EQ(xml.Find(absent), -1) << absent;
    for (const wchar_t* present : {L" CuePoints=", L" FilePlaylist=", L" BrowserJs=", L" BrowserCookiePath=", L" ScrCap="})
        EXPECT_NE(xml.Find(present), -1) << present;

    CXMLSerializeContext withStats = NewElement(1);
    withStats.GetOptions()[L"stats"] = L"";
    withStats.ExchangeObject(source);
    EXPECT_NE(withStats.GetXml().Find(L"StatsFramesRendered=\"42\""), -1);

    CXMLSerializeContext load = LoadElement(L"<item/>");
    load.GetOptions()[L"stats"] = L"";
    EXPECT_TRUE(load.ExchangeObject(source));
    EXPECT_EQ(source.m_statsFramesRendered, 0);
}

TEST(VideoSourcePlace, CopiesKeepIdentityAndOwnTheirData)
{
    CVideoSourcePlace source;
    source.m_presProperties[L"a"] = L"1";
    source.m_filePlaylist = L"one.mp4**1*10,3*150*0*5*6*1s*One|short*x|two.mp4*cfg*0*-4, *50*1*0*0**";
    source.m_cuePoints = L"300c,,100,200r";
    source.RebuildFileList();
    source.ParseMediaFileList();
    CVideoSourcePlace copy(source);
    copy.m_presProperties[L"a"] = L"2";
    EXPECT_EQ(copy.m_id, source.m_id);
    EXPECT_EQ(source.m_presProperties[L"a"], L"1");

    ASSERT_EQ(copy.m_fileList.size(), 2u);  // the short entry is dropped
    const FilePlaylistEntry& one = copy.m_fileList[0];
    EXPECT_EQ(one.path, L"one.mp4");
    EXPECT_EQ(one.duration, 10);
    EXPECT_EQ(one.repeat, 3);
    EXPECT_EQ(one.volume, 100);  // clamped
    EXPECT_EQ(one.inPoint, 5);
    EXPECT_EQ(one.cuePoints, L"1s");
    EXPECT_EQ(one.name, L"One");
    const FilePlaylistEntry& two = copy.m_fileList[1];
    EXPECT_EQ(two.extra, L"cfg");
    EXPECT_EQ(two.enabled, 0);
    EXPECT_EQ(two.duration, 0);
    EXPECT_EQ(two.repeat, 1);
    ASSERT_EQ(copy.m_cueList.size(), 3u);
    EXPECT_EQ(copy.m_cueList[0].time, 100);
    EXPECT_EQ(copy.m_cueList[0].kind, 0);
    EXPECT_EQ(copy.m_cueList[1].kind, 1);
    EXPECT_EQ(copy.m_cueList[2].time, 300);
    EXPECT_EQ(copy.m_cueList[2].kind, 3);
}

TEST(VideoSourcePlace, SourceKindFromTypeAndPath)
{
    const struct {
        uint32_t type;
        const wchar_t* item;
        const wchar_t* kind;
    } cases[] = {
        {2, L"@device:pnp:\\\\?\\usb#vid_046d", L"moniker"},
        {2, L"@device:cm:{33D9A762-90C8-11D0-BD43-00A0C911CE86}\\x", L"moniker"},
        {2, L"@device:sw:{860bb310-5d01-11d0-bd3b-00a0c911ce86}\\{3403512d-fe5d-4d68-b053-e86d662e4d58}", L"moniker"},
        {2, L"clsid:{39f50f4c-99e1-464a-b6f9-d605b4fb5918}", L"moniker"},
        {2, L"@device:sw:{860bb310-5d01-11d0-bd3b-00a0c911ce86}\\{00000000-0000-0000-0000-000000000000}", L""},
        {1, L"C:\\feeds\\Camera.cMx", L"extsrc"},
        {4, L"C:\\feeds\\Camera.cmx", L""},
        {1, L"@device:pnp:x", L""},
    };
    for (const auto& row : cases) {
        CVideoSourcePlace source;
        source.m_type = row.type;
        source.m_item = row.item;
        EXPECT_STREQ(source.GetSourceKind(), row.kind) << row.item;
    }
    const KnownCaptureDeviceMap& map = GetKnownCaptureDeviceMap();
    EXPECT_EQ(map.size(), 26u);
    const auto fifth = map.find(L"@DEVICE:SW:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\{929CE8E6-96DB-4FE0-980A-83DAB2D2AF31}");
    ASSERT_NE(fifth, map.end());
    EXPECT_EQ(fifth->second.audioClsid, L"{DE6DB48D-66EE-477A-BE4B-522B2253CD95}");
    EXPECT_EQ(fifth->second.flags, 1u);
}

TEST(VideoSourcePlace, GameSourceFixValuesWriteOnlyWhatIsSet)
{
    struct Case {
        const wchar_t* replace;
        const wchar_t* renderFix;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"", L"1", L"<src pid=\"1\" replace=\"old\" gsrenderfix=\"1\"/>"},
        {L"", L"", L"<src pid=\"1\" replace=\"old\"/>"},
        {L"x", L"", L"<src pid=\"1\" replace=\"x\"/>"},
        {L"logo.png", L"3", L"<src pid=\"1\" replace=\"logo.png\" gsrenderfix=\"3\"/>"},
    };
    for (const Case& c : cases) {
        CKRXMLParser2 xml;
        ASSERT_EQ(xml.LoadXml(L"<src pid=\"1\" replace=\"old\"/>"), S_OK);
        EXPECT_EQ(WriteGameSourceFixAttributes({c.replace, c.renderFix}, xml), S_OK) << c.replace << c.renderFix;
        CString text;
        ASSERT_EQ(xml.GetXml(text), S_OK);
        text.Trim();
        EXPECT_EQ(text, c.expected);
    }
    // A failing "replace" is the result; nothing else is tried.
    CKRXMLParser2 empty;
    const HRESULT failure = empty.SetAttribute(L"replace", L"x");
    ASSERT_TRUE(FAILED(failure));
    EXPECT_EQ(WriteGameSourceFixAttributes({L"x", L"1"}, empty), failure);
}
