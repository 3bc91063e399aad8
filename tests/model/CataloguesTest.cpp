#include "common/Test.h"

#include "ModelTestXml.h"
#include "model/CorvixMavrenData.h"
#include "model/KREffectTransitionList.h"

TEST(KREffectTransitionList, TrimmedIdsAndTheLastDuplicateWin)
{
    CKREffectTransitionList transitions(L"transition");
    const CString text = ReadFixture(L"transitions.re3");
    ASSERT_TRUE(LoadRecordXml(transitions, text, false));
    ASSERT_EQ(transitions.m_entriesAsRead.size(), 4u);
    EXPECT_EQ(transitions.m_entriesAsRead[1].m_name, CString(L"Wipe 1"));
    EXPECT_EQ(transitions.m_entriesAsRead[3].m_name, CString(L"Wipe 2"));
    ASSERT_EQ(transitions.m_entries.size(), 3u);
    const CKREffectTransition& fade = transitions.m_entries.at(L"fade");
    EXPECT_EQ(fade.m_name, CString(L"Fade"));
    EXPECT_EQ(fade.m_pixelShader, CString(L"float4 fade;"));
    EXPECT_EQ(fade.m_vertexShader, CString(L"vs fade"));
    EXPECT_EQ(transitions.m_entries.count(L"\ttab\t"), 1u);
    EXPECT_TRUE(transitions.m_entries.at(L"\ttab\t").m_pixelShader.IsEmpty());
    const CKREffectTransition& wipe = transitions.m_entries.at(L"wipe");
    EXPECT_EQ(wipe.m_name, CString(L"Wipe 2"));
    EXPECT_EQ(wipe.m_pixelShader, CString(L"wipe two"));
    EXPECT_TRUE(wipe.m_vertexShader.IsEmpty());

    // A second load rebuilds rather than appends.
    ASSERT_TRUE(LoadRecordXml(transitions, text, false));
    EXPECT_EQ(transitions.m_entriesAsRead.size(), 4u);
    EXPECT_EQ(transitions.m_entries.size(), 3u);
}

TEST(KREffectTransitionList, SavesAttributesThenShaderElements)
{
    CKREffectTransitionList effects(L"effect");
    CKREffectTransition entry;
    entry.m_id = L"blur";
    entry.m_name = L"Blur";
    entry.m_pixelShader = L"ps<1>";
    effects.m_entriesAsRead.push_back(entry);
    CXMLSerializeContext document = SaveRecordXml(effects, 0);
    EXPECT_EQ(WithoutLayout(document.Child(L"configuration", CXMLSerializeContext::kElement, true).GetXml()),
              CString(L"<configuration><effect id=\"blur\" name=\"Blur\"><pixelshader>ps&lt;1&gt;</pixelshader>"
                      L"<vertexshader></vertexshader></effect></configuration>"));
}

TEST(CorvixMavrenData, ResolutionsAndFrameRatesWithoutAFrameTimeDropped)
{
    CCorvixMavrenData data;
    ASSERT_TRUE(LoadRecordXml(data, ReadFixture(L"CorvixMavrenData.xml"), false));
    ASSERT_EQ(data.m_resolutions.size(), 2u);
    EXPECT_EQ(data.m_resolutions[0].GetMenuText(), CString(L"1920x1080 - Full HD"));
    EXPECT_EQ(data.m_resolutions[1].GetMenuText(), CString(L"1280x720 - "));
    ASSERT_EQ(data.m_frameRates.size(), 2u);
    EXPECT_EQ(data.m_frameRates[0].GetMenuText(), CString(L"30.00 fps"));
    EXPECT_EQ(data.m_frameRates[1].GetMenuText(), CString(L"59.94 fps"));
    EXPECT_EQ(data.m_frameRates[1].m_desc, CString(L"59.94"));

    CCorvixMavrenData noRates;
    EXPECT_TRUE(LoadElement(L"<configuration><resolution width='640' height='480'/></configuration>", L"configuration")
                    .ExchangeObject(noRates));
    EXPECT_EQ(noRates.m_resolutions.size(), 1u);
    EXPECT_TRUE(noRates.m_frameRates.empty());

    CCorvixMavrenData missing;
    EXPECT_FALSE(LoadRecordXml(missing, L"C:\\no such folder\\CorvixMavrenData.xml", true));
    EXPECT_TRUE(missing.m_resolutions.empty());
    EXPECT_TRUE(missing.m_frameRates.empty());
}

TEST(CorvixMavrenData, SavesResolutionsBeforeFrameRates)
{
    CCorvixMavrenData data;
    data.m_frameRates.resize(1);
    data.m_frameRates[0].m_frameTime = 400000;
    data.m_resolutions.resize(1);
    data.m_resolutions[0].m_width = 720;
    CXMLSerializeContext document = SaveRecordXml(data, 0);
    EXPECT_EQ(WithoutLayout(document.Child(L"configuration", CXMLSerializeContext::kElement, true).GetXml()),
              CString(L"<configuration><resolution width=\"720\" height=\"0\" desc=\"\"/>"
                      L"<framerate frametime=\"400000\" desc=\"\"/></configuration>"));
}
