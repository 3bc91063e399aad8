#include "scenes/VideoPlaceConfig.h"

#include "common/LogCapture.h"
#include "common/Test.h"
#include "core/XMLSerializeContext.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

bool LoadScene(CVideoPlaceConfig& scene, const wchar_t* xml)
{
    CXMLSerializeContext context(1, 0);
    if (!context.Load(xml, false)) return false;
    return context.Child(L"placement").ExchangeComObject(&scene);
}

TEST(VideoPlaceConfig, AnEmptyElementGivesANewSceneWithDefaults)
{
    ComPtr<CVideoPlaceConfig> first, second;
    CVideoPlaceConfig::CreateInstance(first);
    CVideoPlaceConfig::CreateInstance(second);
    first->m_name = L"old";
    first->m_defaultPosition = 3;
    const GUID before = first->m_id;
    ASSERT_TRUE(LoadScene(*first, L"<placement/>"));
    ASSERT_TRUE(LoadScene(*second, L"<placement><preset name='p'/></placement>"));
    EXPECT_NE(first->m_id, before);
    EXPECT_NE(first->m_id, second->m_id);
    EXPECT_EQ(first->m_name, CString());
    EXPECT_EQ(first->m_presetId, GUID_NULL);
    EXPECT_EQ(first->m_defaultPosition, 0);
    EXPECT_TRUE(first->m_items.empty());
    ASSERT_EQ(second->m_presets.size(), 1u);
    EXPECT_EQ(second->m_presets.front()->m_id, GUID_NULL);
}

TEST(VideoPlaceConfig, StatisticsAreExchangedOnlyWhenAskedFor)
{
    ComPtr<CVideoPlaceConfig> scene;
    CVideoPlaceConfig::CreateInstance(scene);
    scene->m_id = GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    scene->m_name = L"Main";
    scene->m_framesRendered = 12;
    scene->m_transitionId = L"fade";
    for (bool stats : {false, true}) {
        CXMLSerializeContext::Options options;
        if (stats) options[L"stats"] = L"";
        CXMLSerializeContext out = SaveRecordXml(*scene, 0, L"placement", options);
        EXPECT_EQ(out.Child(L"placement", CXMLSerializeContext::kElement, true).GetXml(),
                  CString(L"<placement name=\"Main\" id=\"{00000001-0002-0003-0405-060708090A0B}\" "
                          L"preset_id=\"{00000000-0000-0000-0000-000000000000}\" preset_trtime=\"0\" preset_trfunc=\"\" "
                          L"defpos=\"0\"") +
                      (stats ? L" FramesRendered=\"12\" FramesPresented=\"0\"" : L"") + L" trid=\"fade\" trtime=\"0\"/>");
    }
    ASSERT_TRUE(LoadScene(*scene, L"<placement FramesRendered='99'/>"));
    EXPECT_EQ(scene->m_framesRendered, 12);
}

// Nothing of the document is lost, but the load says it was not whole, and the
// log names the item.
TEST(VideoPlaceConfig, AnItemNotReadWholeKeepsWhatWasReadAndTheNextLoadButTheSceneIsNotWhole)
{
    ComPtr<CVideoPlaceConfig> scene;
    CVideoPlaceConfig::CreateInstance(scene);
    LogCapture log;
    // A group source without its nested scene cannot be read whole.
    EXPECT_FALSE(LoadScene(*scene, L"<placement>"
                                   L"<item type='1' item='a.mp4' alpha='10'/>"
                                   L"<item id='{17E40000-0000-0000-0000-0000000000BD}' type='12' alpha='20'/>"
                                   L"<item type='4' item='b.png' alpha='30'/>"
                                   L"<item type='12'><placement name='inner'><item alpha='40'/></placement></item>"
                                   L"</placement>"));
    ASSERT_EQ(scene->m_items.size(), 4u);
    auto item = scene->m_items.begin();
    EXPECT_EQ((*item)->m_alpha, 10);
    ++item;
    EXPECT_EQ((*item)->m_alpha, 20);
    ++item;
    EXPECT_EQ((*item)->m_alpha, 30);
    EXPECT_EQ((*item)->GetSource()->m_item, CString(L"b.png"));
    ++item;
    EXPECT_EQ((*item)->GetSource()->m_nestedScene->m_name, CString(L"inner"));
    EXPECT_EQ((*item)->GetSource()->m_nestedScene->m_items.front()->m_alpha, 40);
    EXPECT_EQ((*item)->m_scene, scene.Get());
    EXPECT_NE(log.Text().find(L"{17E40000-0000-0000-0000-0000000000BD}"), std::wstring::npos);
}

} // namespace
