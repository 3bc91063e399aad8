#include "common/Test.h"

#include "ModelTestXml.h"
#include "model/VideoItemPlace.h"
#include "model/VideoSourcePlace.h"

namespace {

// An item element carries the item's attributes and then its source's.
void ExchangeItemElement(CXMLSerializeContext& element, CVideoItemPlace& item, CVideoSourcePlace& source)
{
    EXPECT_TRUE(element.ExchangeObject(item));
    EXPECT_TRUE(element.ExchangeObject(source));
}

CString SaveItemElement(CVideoItemPlace& item, CVideoSourcePlace& source, int format)
{
    CXMLSerializeContext element = NewElement(format);
    ExchangeItemElement(element, item, source);
    return WithoutLayout(element.GetXml());
}

} // namespace

// The compact attributes decide their groups over the separate ones they disagree with.
TEST(VideoItemPlace, DisagreeingLayoutsLoadAndSaveAsGolden)
{
    CVideoItemPlace item;
    CVideoSourcePlace source;
    CXMLSerializeContext element = LoadElement(ReadFixture(L"item-both-layouts.xml"));
    ExchangeItemElement(element, item, source);

    EXPECT_EQ(item.m_position[0], 0.1f);      // "pos" over "pos_left" 0.5
    EXPECT_EQ(item.m_crop[3], 0.0f);          // "crop" without b over "crop_bottom"
    EXPECT_EQ(item.m_keyChromaBr, 50);        // "key_chromacfg" without br
    EXPECT_EQ(item.m_showPosition, 1);        // "shwpos:1" in "File" over "ShowPosition" 0
    EXPECT_EQ(source.m_scrCapMethod, 3);      // "ScrCap" without method over "ScrCapMethod" 5
    EXPECT_EQ(source.m_gameCapFrameTimeLimit, 7);  // "GameCap" without gfrt keeps the separate value
    EXPECT_EQ(source.m_browserSizeX, 0);
    EXPECT_EQ(source.m_browserZoom, 1.5f);

    EXPECT_EQ(SaveItemElement(item, source, 0), WithoutLayout(ReadFixture(L"item-format0.xml")));
    const CString compact = WithoutLayout(ReadFixture(L"item-format1.xml"));
    EXPECT_EQ(SaveItemElement(item, source, 1), compact);
    // Any other format number writes the compact layout, so nothing is lost.
    EXPECT_EQ(SaveItemElement(item, source, 7), compact);

    // Each layout loads back to the same record.
    for (int format : {0, 1}) {
        CVideoItemPlace reloadedItem;
        CVideoSourcePlace reloadedSource;
        CXMLSerializeContext saved = LoadElement(SaveItemElement(item, source, format));
        ExchangeItemElement(saved, reloadedItem, reloadedSource);
        EXPECT_EQ(SaveItemElement(reloadedItem, reloadedSource, 1), compact) << format;
    }
}

TEST(VideoItemPlace, MissingAndMalformedAttributesFollowTheFieldRule)
{
    struct Case {
        const wchar_t* xml;
        int32_t CVideoItemPlace::*member;
        int32_t expected;
    };
    const Case cases[] = {
        {L"<item/>", &CVideoItemPlace::m_keyChromaBr, 50},         // load default, not the new item's 25
        {L"<item/>", &CVideoItemPlace::m_keyChromaSat, 50},
        {L"<item/>", &CVideoItemPlace::m_transitionTime, 300},
        {L"<item/>", &CVideoItemPlace::m_alpha, 255},
        {L"<item/>", &CVideoItemPlace::m_keyAntialiasing, 2},
        {L"<item alpha=''/>", &CVideoItemPlace::m_alpha, 255},      // empty number: default
        {L"<item alpha='abc'/>", &CVideoItemPlace::m_alpha, 0},     // not a number: 0
        {L"<item alpha=' 42x'/>", &CVideoItemPlace::m_alpha, 42},
        {L"<item border='-16777216'/>", &CVideoItemPlace::m_border, -16777216},
        {L"<item key_chromacfg='hue:5'/>", &CVideoItemPlace::m_keyChromaRang, 25},
        {L"<item rotate_z='30' rotate='x:1'/>", &CVideoItemPlace::m_rotateZ, 0},
        {L"<item rotate_z='30'/>", &CVideoItemPlace::m_rotateZ, 30},
        {L"<item ShowPosition='1' File='a|shwpos:0|b'/>", &CVideoItemPlace::m_showPosition, 0},
        {L"<item ShowPosition='1' File='shwpos:2|shwpos:x'/>", &CVideoItemPlace::m_showPosition, 0},
        {L"<item ShowPosition='1' File='shwpos2'/>", &CVideoItemPlace::m_showPosition, 1},
    };
    for (const Case& row : cases) {
        CVideoItemPlace item;
        item.m_alpha = item.m_transitionTime = item.m_keyAntialiasing = 9;
        CXMLSerializeContext element = LoadElement(row.xml);
        EXPECT_TRUE(element.ExchangeObject(item));
        EXPECT_EQ(item.*row.member, row.expected) << CString(row.xml).GetString();
    }
}

TEST(VideoItemPlace, CompactOnlyValuesAndOptionalParts)
{
    CVideoItemPlace item;
    item.m_panConfig[0] = 5;
    item.m_posBounds[1] = 3;
    item.m_effects.m_effects.resize(1);
    const GUID id = item.m_id;
    CXMLSerializeContext element = LoadElement(L"<item pos_left='0.25' offset_y='0.5' id='{1234}'/>");
    EXPECT_TRUE(element.ExchangeObject(item));
    EXPECT_EQ(item.m_position[0], 0.25f);
    EXPECT_EQ(item.m_position[2], 1.0f);
    EXPECT_EQ(item.m_offsetY, 0.5f);
    EXPECT_EQ(item.m_panConfig[0], 1.0f);  // missing "pan_config": parser resets
    EXPECT_EQ(item.m_posBounds[1], 0.0f);
    EXPECT_TRUE(item.m_effects.IsEmpty());   // missing "effects" empties the list
    EXPECT_EQ(item.m_id, id);                // a malformed id keeps the item's own
    EXPECT_NE(CVideoItemPlace().m_id, id);

    // Bounds are written only when set; effects only when there are some.
    CVideoItemPlace fresh;
    fresh.m_sizeBounds[1] = 2;
    CXMLSerializeContext saved = NewElement(0);
    EXPECT_TRUE(saved.ExchangeObject(fresh));
    const CString xml = saved.GetXml();
    EXPECT_EQ(xml.Find(L"pos_bounds"), -1);
    EXPECT_NE(xml.Find(L"size_bounds=\"x:0.000000000e+00|y:2.000000000e+00\""), -1);
    EXPECT_EQ(xml.Find(L"<effects"), -1);
}
