// Graphs of media-file sources and the known-device checks.
#include <strmif.h>

#include "common/LogCapture.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "model/KnownCaptureDevices.h"
#include "model/VideoPlaceGlobal.h"
#include "sources/KnownDeviceChecks.h"
#include "standins/DeviceFakes.h"
#include "SourceWorld.h"

namespace {

class SourceGraphs : public StandinTest {
protected:
    static void ScriptGraphs(const wchar_t* key, const wchar_t* value)
    {
        StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(key), BStr(value));
    }
};

TEST_F(SourceGraphs, AFileWhoseSystemGraphFindsMoreDecodersPlaysThroughIt)
{
    SourceWorld world;
    ScriptGraphs(L"streams", L"1");
    ScriptGraphs(L"answer:videostream\\decoders", L"a,b");
    world.source->m_type = kSourceMediaFile;
    world.source->m_item = L"C:\\clip.mp4*extra";
    LogCapture log;
    ASSERT_EQ(S_OK, world.source->BuildEngineObject(kSourceMediaFile, world.source->m_item, nullptr));
    // Graph I (engine reader) and E both configure; E is asked later and wins a tie.
    EXPECT_NE(log.Text().find(L"Graph mode: e"), std::wstring::npos);
    const auto chosen = ControlOf(world.source->m_sourceGraph.Get());
    EXPECT_EQ(StandinDocumentValue(chosen.Get(), -1, L"source\\extreader"), L"0");
    EXPECT_TRUE(world.source->m_positionTracking);
}

TEST_F(SourceGraphs, StreamsAndPicturesChooseTheEnginesReader)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* firstStream;  // subtype of the system graph's first stream, or null
        const wchar_t* mode;         // the graph taken: the engine's reader or system filters
        int graphs;                  // graph builders created
        bool running;                // started at once (no sync group)
    } cases[] = {
        {L"rtsp://host/live", nullptr, L"i", 1, true},
        {L"C:\\picture.mp4", L"{20676E70-0000-0010-8000-00AA00389B71}", L"i", 2, false},
        {L"http://host/clip.mp4", nullptr, L"e", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        StandinRegistry()->Reset();
        SourceWorld world;
        ScriptGraphs(L"streams", L"1");
        if (c.firstStream) ScriptGraphs(L"pin:0", c.firstStream);
        world.source->m_type = kSourceMediaFile;
        world.source->m_item = c.path;
        LogCapture log;
        ASSERT_EQ(S_OK, world.source->BuildEngineObject(kSourceMediaFile, c.path, nullptr));
        EXPECT_NE(log.Text().find(CString(L"Graph mode: ") + c.mode), std::wstring::npos);
        LONG graphs = 0;
        StandinRegistry()->GetCount(BStr(L"graph"), &graphs);
        EXPECT_EQ(graphs, c.graphs);
        const auto chosen = ControlOf(world.source->m_sourceGraph.Get());
        EXPECT_EQ(StandinDocumentValue(chosen.Get(), -1, L"source\\extreader"), *c.mode == L'i' ? L"1" : L"0");
        EXPECT_EQ(world.source->m_positionTracking, !c.running);
        bool started = false;
        for (const CString& line : JournalOf(chosen.Get())) started |= line == L"SetParameter(state\\state, running)";
        EXPECT_EQ(started, c.running);
        EXPECT_EQ(world.source->m_syncGroup.Get(), nullptr);
    }
}

TEST_F(SourceGraphs, AFileWithoutStreamsFails)
{
    SourceWorld world;
    EXPECT_EQ(E_FAIL, world.source->BuildEngineObject(kSourceMediaFile, L"C:\\clip.mp4", nullptr));
    EXPECT_FALSE(world.source->m_sourceGraph);
}

// A card's property set and name, as the timer's checks read them.
class FakeCard final : public IKsPropertySet, public FakeFilterBase {
public:
    FakeCard(const wchar_t* name, uint32_t width, uint32_t height) : m_name(name), m_width(width), m_height(height) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IBaseFilter)) *object = static_cast<IBaseFilter*>(this);
        else if (iid == __uuidof(IKsPropertySet) || iid == IID_IUnknown) *object = static_cast<IKsPropertySet*>(this);
        else return E_NOINTERFACE;
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP Set(REFGUID, DWORD, void*, DWORD, void*, DWORD) override { return S_OK; }
    STDMETHODIMP Get(REFGUID set, DWORD, void*, DWORD, void* data, DWORD, DWORD*) override
    {
        if (set != kCardOutputFormatSet) return E_FAIL;
        uint32_t* words = static_cast<uint32_t*>(data);
        words[1] = m_width, words[2] = m_height;
        return S_OK;
    }
    STDMETHODIMP QuerySupported(REFGUID, DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override
    {
        wcscpy(info->achName, m_name);
        info->pGraph = nullptr;
        return S_OK;
    }
    STDMETHODIMP EnumPins(IEnumPins**) override { return E_NOTIMPL; }

private:
    const wchar_t* m_name;
    uint32_t m_width, m_height;
};

TEST(KnownDevices, ClassicHdPvrAndMapFlags)
{
    EXPECT_TRUE(IsNotClassicHdPvr(L"@device:pnp:\\\\?\\usb#vid_2040&pid_f810#x"));
    EXPECT_FALSE(IsNotClassicHdPvr(L"@device:pnp:\\\\?\\usb#vid_2040&pid_e50a#x"));
    EXPECT_FALSE(IsNotClassicHdPvr(L"@device:pnp:\\\\?\\ROOT#HCWD1CAP#0000"));
    EXPECT_TRUE(IsNotClassicHdPvr(L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825#x"));
    const KnownCaptureDeviceMap& map = GetKnownCaptureDeviceMap();
    for (const auto& [key, device] : map) EXPECT_TRUE(DeviceMonikerHasFlags(map, key, 0)) << key;
    EXPECT_FALSE(DeviceMonikerHasFlags(map, nullptr, 0));
    EXPECT_TRUE(DeviceMonikerHasFlags(
        map, L"@DEVICE:SW:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\{3403512D-FE5D-4D68-B053-E86D662E4D58}", kDeviceOwnProcess));
}

TEST(KnownDevices, TheC985ReportsItsSmallerOutputSize)
{
    struct Case {
        SIZE output;
        const wchar_t* name;
        HRESULT result;
        int32_t width;  // stored in the record when it changed
    } cases[] = {
        {{1920, 1080}, L"AVerMedia C985 Live", 1, 0},
        {{1280, 720}, L"AVerMedia C985 Live", 1, 0},  // compared as 1280x720: unchanged
        {{1280, 720}, L"Other card", 0, 1920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCorvixMavrenDlg dlg;
        dlg.m_mixerSize = c.output;
        FakeCard card(c.name, 1920, 1080);
        CVideoPlaceGlobalCam record;
        const SIZE current = c.output;
        EXPECT_EQ(CheckCaptureInputResolution(&dlg, record, &card, current.cx, current.cy), c.result);
        EXPECT_EQ(record.m_width, c.width);
    }
}

} // namespace
