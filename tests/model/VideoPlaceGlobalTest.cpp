#include "common/Test.h"

#include "ModelTestXml.h"
#include "model/VideoPlaceGlobal.h"

namespace {

CString SavedXml(CVideoPlaceGlobal& global)
{
    CXMLSerializeContext out = SaveRecordXml(global, 0, L"global");
    return WithoutLayout(out.Child(L"global", CXMLSerializeContext::kElement, true).GetXml());
}

} // namespace

TEST(VideoPlaceGlobal, RepeatedCameraIdKeepsTheLaterElementAndMissingValuesTakeDefaults)
{
    CVideoPlaceGlobal global;
    global.m_cameras[L"stale"] = CVideoPlaceGlobalCam();
    EXPECT_TRUE(LoadElement(L"<global>"
                            L"<camera id='cam' width='640' frametime='333333' videosubtype='{32595559-0000-0010-8000-00AA00389B71}'/>"
                            L"<camera id='cam' width='1920' height='1080' camctrl='0,5,1;3,-2,2' apersist='QUJD'/>"
                            L"</global>",
                            L"global")
                    .ExchangeObject(global));
    ASSERT_EQ(global.m_cameras.size(), 1u);
    const CVideoPlaceGlobalCam& camera = global.m_cameras.at(L"cam");
    EXPECT_EQ(camera.m_width, 1920);
    EXPECT_EQ(camera.m_height, 1080);
    EXPECT_EQ(camera.m_frameTime, 0);
    EXPECT_EQ(camera.m_videoSubtype, GUID_NULL);
    EXPECT_EQ(camera.m_camCtrl, CString(L"0,5,1;3,-2,2"));
    EXPECT_EQ(camera.m_aPersist, CString(L"QUJD"));
}

TEST(VideoPlaceGlobal, CamerasAreWrittenInOrdinalIdOrderWithEveryField)
{
    CVideoPlaceGlobal global;
    CVideoPlaceGlobalCam camera;
    camera.m_id = L"b";
    camera.m_frameTime = 400000;
    camera.m_videoSubtype = GUID{0x32595559, 0, 0x10, {0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}};
    camera.m_videoInterlaceFlags = 4000000000u;
    camera.m_xbarRoute1 = L"1,0";
    global.m_cameras[L"b"] = camera;
    camera = CVideoPlaceGlobalCam();
    camera.m_id = L"B";  // upper case sorts first
    global.m_cameras[L"B"] = camera;

    EXPECT_EQ(SavedXml(global),
              CString(L"<global>"
                      L"<camera id=\"B\" width=\"0\" height=\"0\" frametime=\"0\" videosubtype=\"{00000000-0000-0000-0000-000000000000}\" "
                      L"videointerlaceflags=\"0\" xbarroute1=\"\" xbarroute2=\"\" vpersist=\"\" camctrl=\"\" vprocamp=\"\" apersist=\"\"/>"
                      L"<camera id=\"b\" width=\"0\" height=\"0\" frametime=\"400000\" videosubtype=\"{32595559-0000-0010-8000-00AA00389B71}\" "
                      L"videointerlaceflags=\"4000000000\" xbarroute1=\"1,0\" xbarroute2=\"\" vpersist=\"\" camctrl=\"\" vprocamp=\"\" "
                      L"apersist=\"\"/>"
                      L"</global>"));
}

TEST(GlobalScriptProperties, SetsAndTheirValuesTravelByKey)
{
    CGlobalScriptPropertyMap sets;
    sets[L"page2"].m_properties[L"volume"] = L"7";
    sets[L"page1"].m_properties[L"title"] = L"It's <live>";
    struct Holder {
        CGlobalScriptPropertyMap* sets;
        bool Serialize(CXMLSerializeContext& context) { return ExchangeScriptPropertyMap(*sets, context, L"scriptproperty"); }
    } holder{&sets};
    CXMLSerializeContext out = SaveRecordXml(holder, 0);
    const CString xml = WithoutLayout(out.Child(L"configuration", CXMLSerializeContext::kElement, true).GetXml());
    EXPECT_EQ(xml, CString(L"<configuration><scriptproperty __map_id=\"page1\"><presproperty __map_id=\"title\">It's &lt;live&gt;"
                           L"</presproperty></scriptproperty><scriptproperty __map_id=\"page2\"><presproperty "
                           L"__map_id=\"volume\">7</presproperty></scriptproperty></configuration>"));

    CGlobalScriptPropertyMap loaded;
    holder.sets = &loaded;
    EXPECT_TRUE(LoadElement(xml, L"configuration").ExchangeObject(holder));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded.at(L"page1").m_properties.at(L"title"), CString(L"It's <live>"));
    EXPECT_EQ(loaded.at(L"page2").m_properties.at(L"volume"), CString(L"7"));
}
