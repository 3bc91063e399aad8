#include "common/Test.h"

#include <cstdint>
#include <limits>

#include "ModelTestXml.h"
#include "core/StringHelpers.h"
#include "model/CorvixGameSourceXML.h"
#include "model/CorvixMavrenExtSrcXML.h"
#include "model/CorvixMavrenSwfXML.h"
#include "model/CorvixMavrenSyncXML.h"
#include "model/ExtSourceEntry.h"
#include "model/KRRenderEngineObj2XML_render.h"
#include "model/ScreenSourceXML.h"
#include "model/ShaderEntry.h"

namespace {

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Counts its references; never deletes itself (it lives on the test's stack).
class CountedObject : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { ++adds; return ULONG(adds - releases); }
    ULONG STDMETHODCALLTYPE Release() override { ++releases; return ULONG(adds - releases); }
    int adds = 0;
    int releases = 0;
};

} // namespace

TEST(ScreenSourceXML, RegionIsOriginAndSizeAndEmptyAreasBecomeZero)
{
    struct Case {
        const wchar_t* xml;
        RECT region;
    };
    const Case cases[] = {
        {L"<screen left='10' top='20' width='300' height='200'/>", {10, 20, 310, 220}},
        {L"<screen left='10' top='20' width='0' height='200'/>", {}},
        {L"<screen left='10' top='20' height='200'/>", {}},
        {L"<screen left='10' top='20' width='-300' height='200'/>", {}},
        {L"<screen left='-1920' top='0' width='1920' height='1080'/>", {-1920, 0, 0, 1080}},
    };
    for (const Case& row : cases) {
        CScreenSourceXML screen;
        screen.m_region = RECT{1, 2, 3, 4};
        EXPECT_TRUE(LoadElement(row.xml, L"screen").ExchangeObject(screen));
        EXPECT_TRUE(SameRect(screen.m_region, row.region)) << CString(row.xml).GetString();
    }
}

TEST(ScreenSourceXML, LoadsTextsAndHandleAndWritesThemBack)
{
    CScreenSourceXML screen;
    screen.m_hwnd = 99;
    EXPECT_TRUE(LoadElement(L"<screen left='10' top='20' width='300' height='200' hwnd='abc' module='C:\\Games\\Game.EXE' "
                            L"window='Main Window' class='GameWnd' wclient='1'/>",
                            L"screen")
                    .ExchangeObject(screen));
    EXPECT_EQ(screen.m_hwnd, 0);
    EXPECT_EQ(screen.m_module, CString(L"c:\\games\\game.exe"));
    EXPECT_EQ(screen.m_window, CString(L"Main Window"));
    EXPECT_EQ(screen.m_class, CString(L"GameWnd"));
    EXPECT_EQ(screen.m_wclient, 1);

    screen.m_hwnd = 4660;
    CXMLSerializeContext out = NewElement(0, L"screen");
    EXPECT_TRUE(out.ExchangeObject(screen));
    EXPECT_EQ(WithoutLayout(out.GetXml()), CString(L"<screen left=\"10\" top=\"20\" width=\"300\" height=\"200\" hwnd=\"4660\" "
                                    L"module=\"c:\\games\\game.exe\" window=\"Main Window\" class=\"GameWnd\" "
                                    L"wclient=\"1\" desktop=\"\"/>"));
    CScreenSourceXML blank;
    CXMLSerializeContext zero = NewElement(0, L"screen");
    EXPECT_TRUE(zero.ExchangeObject(blank));
    EXPECT_NE(zero.GetXml().Find(L"left=\"0\" top=\"0\" width=\"0\" height=\"0\" hwnd=\"0\""), -1);
}

TEST(CorvixGameSourceXML, LoadsTheListAndWritesModsAfterTheAdapter)
{
    CCorvixGameSourceXML games;
    ASSERT_TRUE(LoadRecordXml(games, ReadFixture(L"games.xml"), false));
    ASSERT_EQ(games.m_sources.size(), 2u);
    const CCorvixGameSourceXML_src& bare = games.m_sources[0];
    EXPECT_EQ(bare.m_pid, 4294967295u);
    EXPECT_EQ(bare.m_handle, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(bare.m_hwnd, 0u);
    EXPECT_EQ(bare.m_gapiType, CString());
    EXPECT_EQ(bare.m_fpsRender, 0.0f);
    EXPECT_TRUE(bare.m_params.empty());
    const CCorvixGameSourceXML_src& game = games.m_sources[1];
    EXPECT_EQ(game.m_gpuLuid, -5);
    EXPECT_EQ(game.m_gpuDeviceId, 7170u);
    ASSERT_EQ(game.m_params.size(), 2u);
    EXPECT_EQ(game.m_params.back().m_name, CString(L"b"));
    EXPECT_EQ(game.m_params.back().m_value, CString());

    CXMLSerializeContext out = NewElement(0, L"src");
    CCorvixGameSourceXML_src copy(game);
    EXPECT_TRUE(out.ExchangeObject(copy));
    EXPECT_EQ(WithoutLayout(out.GetXml()),
              CString(L"<src pid=\"4120\" handle=\"77\" hwnd=\"396032\" GapiType=\"D3D11\" width=\"1920\" height=\"1080\" "
                      L"flags=\"3\" wndname=\"Arena\" lastframets=\"123456\" fpsRender=\"5.993999863e+01\" "
                      L"fpsCapture=\"3.000000000e+01\" GPU_VendorId=\"4318\" GPU_DeviceId=\"7170\" GPU_Luid=\"-5\" "
                      L"mods=\"m1\"><param name=\"a\" value=\"1\"/><param name=\"b\" value=\"\"/></src>"));

    CXMLSerializeContext largest = NewElement(0, L"src");
    CCorvixGameSourceXML_src first(bare);
    largest.ExchangeObject(first);
    EXPECT_NE(largest.GetXml().Find(L"handle=\"18446744073709551615\""), -1);

    copy.m_params.clear();
    EXPECT_EQ(games.m_sources[1].m_params.size(), 2u);
}

TEST(CorvixMavrenExtSrcXML, DescriptionWithoutServerUsesTheLocalMachine)
{
    CCorvixMavrenExtSrcXML description;
    ASSERT_TRUE(LoadRecordXml(description, ReadFixture(L"local-producer.cmx"), false));
    EXPECT_EQ(description.m_server, CString(L"."));
    EXPECT_EQ(description.m_name, CString(L"Producer"));
    CString pipe;
    EXPECT_TRUE(description.GetPipeName(pipe));
    EXPECT_EQ(pipe, CString(L"\\\\.\\pipe\\CorvixMavren_ext_cam7"));
    ASSERT_EQ(description.m_apps.size(), 1u);
    EXPECT_EQ(description.m_apps[0].m_imageName, CString(L"producer.exe"));
    ASSERT_EQ(description.m_events.size(), 2u);
    EXPECT_EQ(description.m_events[0].m_noSignal, CString(L"n3"));
    EXPECT_EQ(description.GetNoSignalTimeout(), 2500u);

    CCorvixMavrenExtSrcXML bare;
    EXPECT_TRUE(LoadElement(L"<configuration id='' server='host'/>", L"configuration").ExchangeObject(bare));
    EXPECT_EQ(bare.m_id, CString());
    EXPECT_EQ(bare.m_server, CString(L"host"));
    EXPECT_EQ(bare.GetNoSignalTimeout(), 0u);
    EXPECT_TRUE(bare.m_apps.empty());
}

TEST(CorvixMavrenExtSrcXML, PipeNameRefusesPathSeparators)
{
    for (const wchar_t* id : {L"..\\..\\c:", L"a/b"}) {
        CCorvixMavrenExtSrcXML description;
        description.m_server = L".";
        description.m_id = id;
        CString pipe = L"old";
        EXPECT_FALSE(description.GetPipeName(pipe)) << ToUtf8(id);
        EXPECT_TRUE(pipe.IsEmpty());
    }
    CCorvixMavrenExtSrcXML remote;
    remote.m_server = L"host\\share";
    remote.m_id = L"x";
    CString pipe;
    EXPECT_FALSE(remote.GetPipeName(pipe));
}

TEST(ExtSourceEntry, CopiesTakeTheirOwnReferencesAndSelfAssignmentChangesNothing)
{
    CountedObject graph, other;
    {
        ExtSourceEntry entry;
        entry.m_objects[0] = &graph;
        entry.m_objects[6] = &other;
        entry.m_kind = L"extsrc";
        entry.m_description.m_apps.resize(2);
        ExtSourceEntry& alias = entry;
        entry = alias;
        EXPECT_EQ(graph.adds - graph.releases, 1);
        EXPECT_EQ(entry.m_description.m_apps.size(), 2u);

        ExtSourceEntry copy;
        copy.m_objects[0] = &other;
        copy = entry;
        EXPECT_EQ(copy.m_objects[0].Get(), &graph);
        EXPECT_EQ(copy.m_kind, CString(L"extsrc"));
        EXPECT_EQ(graph.adds - graph.releases, 2);
        EXPECT_EQ(other.adds - other.releases, 2);
    }
    EXPECT_EQ(graph.adds, graph.releases);
    EXPECT_EQ(other.adds, other.releases);
}

TEST(CorvixMavrenSwfXML, CompanionFileParametersAndPath)
{
    CCorvixMavrenSwfXML params;
    ASSERT_TRUE(LoadRecordXml(params, ReadFixture(L"swf-params.xml"), false, L"config"));
    ASSERT_EQ(params.m_params.size(), 2u);
    EXPECT_EQ(params.m_params[0].m_value, CString(L"a=1&b=2"));
    EXPECT_EQ(params.m_params[1].m_value, CString());

    CCorvixMavrenSwfXML none;
    EXPECT_TRUE(LoadElement(L"<config/>", L"config").ExchangeObject(none));
    EXPECT_TRUE(none.m_params.empty());

    CString companion;
    EXPECT_TRUE(GetSwfCompanionPath(L"C:\\media\\Intro.SWF", companion));
    EXPECT_EQ(companion, CString(L"C:\\media\\Intro.xml"));
    for (const wchar_t* path : {L"C:\\media\\intro.swf2", L"swf", L"C:\\media\\intro.flv"})
        EXPECT_FALSE(GetSwfCompanionPath(path, companion)) << ToUtf8(path);
}

TEST(CorvixMavrenSyncXML, WrittenText)
{
    CCorvixMavrenSyncXML sync;
    CXMLSerializeContext empty = SaveRecordXml(sync, 0, L"objects");
    EXPECT_EQ(WithoutLayout(empty.Child(L"objects", CXMLSerializeContext::kElement, true).GetXml()), CString(L"<objects/>"));

    sync.m_groups.emplace_back(L"{0E984725-1F6A-4D3B-9B5C-000000000001}", L"Camera 1");
    sync.m_groups.emplace_back(L"{0E984725-1F6A-4D3B-9B5C-000000000002}", L"");
    CXMLSerializeContext document = SaveRecordXml(sync, 0, L"objects");
    EXPECT_EQ(WithoutLayout(document.Child(L"objects", CXMLSerializeContext::kElement, true).GetXml()),
              CString(L"<objects><sync id=\"{0E984725-1F6A-4D3B-9B5C-000000000001}\" owner=\"Camera 1\"/>"
                      L"<sync id=\"{0E984725-1F6A-4D3B-9B5C-000000000002}\" owner=\"\"/></objects>"));
}

TEST(KRRenderEngineObj2XML_render, RoundTripAndMissingHandle)
{
    CKRRenderEngineObj2XML_render render;
    EXPECT_TRUE(LoadElement(L"<render left=\"0\" top=\"0\" right=\"640\" bottom=\"360\" hwnd=\"1234\" mode=\"1\" fit=\"1\" />\r\n",
                            L"render")
                    .ExchangeObject(render));
    EXPECT_TRUE(SameRect(render.m_rect, RECT{0, 0, 640, 360}));
    EXPECT_EQ(render.m_hwnd, 1234);
    CXMLSerializeContext out = NewElement(0, L"render");
    EXPECT_TRUE(out.ExchangeObject(render));
    EXPECT_EQ(WithoutLayout(out.GetXml()),
              CString(L"<render left=\"0\" top=\"0\" right=\"640\" bottom=\"360\" hwnd=\"1234\" mode=\"1\" fit=\"1\"/>"));

    EXPECT_TRUE(LoadElement(L"<render right='5'/>", L"render").ExchangeObject(render));
    EXPECT_EQ(render.m_hwnd, 0);
    EXPECT_EQ(render.m_mode, 0);
}

TEST(ShaderEntry, MissingTextsAreEmpty)
{
    const ShaderEntry entry = MakeShaderEntry(L"{pixshader-effect-blur}");
    EXPECT_EQ(entry.shader, CString(L"{pixshader-effect-blur}"));
    EXPECT_TRUE(entry.registers.IsEmpty());
    EXPECT_TRUE(entry.resources.IsEmpty());
}
