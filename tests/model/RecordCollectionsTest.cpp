#include "common/Test.h"

#include "ModelTestXml.h"
#include "model/RecordCollections.h"
#include "model/VideoItemEffectsPlace.h"
#include "model/VideoItemPreset.h"

namespace {

// A small entry record: "v" with the load default -1; "fail" makes its exchange fail.
struct Entry {
    int32_t v = 100;
    bool Serialize(CXMLSerializeContext& context)
    {
        context.ExchangeField(L"v", v, -1);
        return !context.IsLoading() || context.Child(L"fail", CXMLSerializeContext::kAttribute).GetNode() == nullptr;
    }
};

struct Owner {
    std::vector<Entry> vector;
    std::list<Entry> list;
    std::map<CString, Entry> map;
    CStringMap texts;
    bool Serialize(CXMLSerializeContext& context)
    {
        bool ok = ExchangeRecordVector(vector, context, L"v");
        ok = ExchangeRecordList(list, context, L"l") && ok;
        ok = ExchangeRecordMap(map, context, L"m") && ok;
        return ExchangeStringMap(texts, context, L"presproperty") && ok;
    }
};

std::vector<int32_t> Values(const std::vector<Entry>& entries)
{
    std::vector<int32_t> values;
    for (const Entry& entry : entries) values.push_back(entry.v);
    return values;
}

} // namespace

TEST(RecordCollections, LoadPreparesEachKindOfContainer)
{
    Owner owner;
    owner.vector = {Entry{1}, Entry{2}, Entry{3}, Entry{4}};
    owner.list = {Entry{1}, Entry{2}, Entry{3}};
    owner.map[L"old"] = Entry{1};
    owner.texts[L"old"] = L"x";
    CXMLSerializeContext element = LoadElement(L"<item><v v='10'/><l/><v/><l v='7'/></item>");
    EXPECT_TRUE(element.ExchangeObject(owner));
    // The vector keeps its first two entries loaded over and drops the rest; the list is rebuilt.
    EXPECT_EQ(Values(owner.vector), (std::vector<int32_t>{10, -1}));
    ASSERT_EQ(owner.list.size(), 2u);
    EXPECT_EQ(owner.list.front().v, -1);
    EXPECT_EQ(owner.list.back().v, 7);
    EXPECT_TRUE(owner.map.empty());
    EXPECT_TRUE(owner.texts.empty());

    // No elements at all empties every container.
    EXPECT_TRUE(LoadElement(L"<item/>").ExchangeObject(owner));
    EXPECT_TRUE(owner.vector.empty() && owner.list.empty());
}

TEST(RecordCollections, FailingEntryStopsTheExchange)
{
    std::vector<Entry> entries(3, Entry{5});
    CXMLSerializeContext element = LoadElement(L"<item><v v='1'/><v v='2' fail=''/><v v='3'/><v v='4'/></item>");
    EXPECT_FALSE(ExchangeRecordVector(entries, element, L"v"));
    // Loaded up to the failing one; the rest stay as prepared (kept, or default-constructed).
    EXPECT_EQ(Values(entries), (std::vector<int32_t>{1, 2, 5, 100}));
}

TEST(RecordCollections, SavingWritesEntriesInOrderAndNothingForEmptyContainers)
{
    Owner owner;
    owner.list = {Entry{3}, Entry{1}};
    CXMLSerializeContext element = NewElement(0);
    EXPECT_TRUE(element.ExchangeObject(owner));
    EXPECT_EQ(WithoutLayout(element.GetXml()), L"<item><l v=\"3\"/><l v=\"1\"/></item>");
}

TEST(RecordCollections, MapsAreKeyedByMapIdAndSavedInKeyOrder)
{
    Owner owner;
    CXMLSerializeContext element = LoadElement(
        L"<item><presproperty __map_id='b'>2</presproperty><presproperty __map_id='a'>1</presproperty>"
        L"<presproperty __map_id='B'/><presproperty>none</presproperty><presproperty __map_id='a'>again</presproperty>"
        L"<m __map_id='z' v='26'/><m __map_id='y'/></item>");
    EXPECT_TRUE(element.ExchangeObject(owner));
    // Duplicates: the last one wins; no key is the empty key; no text is an empty value.
    CStringMap expected{{L"B", CString()}, {L"a", L"again"}, {L"b", L"2"}};
    expected[CString()] = L"none";
    EXPECT_EQ(owner.texts, expected);
    ASSERT_EQ(owner.map.size(), 2u);
    EXPECT_EQ(owner.map[L"z"].v, 26);
    EXPECT_EQ(owner.map[L"y"].v, -1);

    CXMLSerializeContext saved = NewElement(1);
    EXPECT_TRUE(saved.ExchangeObject(owner));
    EXPECT_EQ(WithoutLayout(saved.GetXml()),
              L"<item><m __map_id=\"y\" v=\"-1\"/><m __map_id=\"z\" v=\"26\"/>"
              L"<presproperty __map_id=\"\">none</presproperty><presproperty __map_id=\"B\"></presproperty>"
              L"<presproperty __map_id=\"a\">again</presproperty><presproperty __map_id=\"b\">2</presproperty></item>");

    Owner reloaded;
    EXPECT_TRUE(LoadElement(saved.GetXml()).ExchangeObject(reloaded));
    EXPECT_EQ(reloaded.texts, owner.texts);
}

TEST(RecordCollections, EffectsNestTheirResources)
{
    CVideoItemEffectsPlace effects;
    CXMLSerializeContext element = LoadElement(
        L"<effects><effect id='blur' cfg='r=2'><resource file='a.png'/><resource/></effect><effect/></effects>", L"effects");
    EXPECT_TRUE(element.ExchangeObject(effects));
    ASSERT_EQ(effects.m_effects.size(), 2u);
    const CVideoItemEffectPlace& first = effects.m_effects.front();
    EXPECT_EQ(first.m_id, L"blur");
    EXPECT_EQ(first.m_cfg, L"r=2");
    ASSERT_EQ(first.m_resources.size(), 2u);
    EXPECT_EQ(first.m_resources.front().m_file, L"a.png");
    EXPECT_EQ(first.m_resources.back().m_file, L"");
    EXPECT_TRUE(effects.m_effects.back().m_resources.empty());
}

TEST(ItemPresets, CreateInstanceReplacesWhatThePlaceHeld)
{
    ComPtr<CVideoItemPreset> place;
    ASSERT_EQ(CVideoItemPreset::CreateInstance(place), S_OK);
    ComPtr<CVideoItemPreset> first = place;  // a reference held elsewhere
    first->m_visible = 0;
    ASSERT_EQ(CVideoItemPreset::CreateInstance(place), S_OK);
    ASSERT_NE(place.Get(), first.Get());
    EXPECT_EQ(place->m_visible, 1);
    EXPECT_EQ(place->m_alpha, 255);
    EXPECT_NE(place->m_id, first->m_id);
    EXPECT_NE(place->m_id, GUID_NULL);
    EXPECT_EQ(first->AddRef(), 2u);  // only 'first' and this call hold the old one
    first->Release();
    place->AddRef();
    EXPECT_EQ(place->Release(), 1u);  // the caller's one reference
}

TEST(ItemPresets, ListLoadCreatesNewPresetsWithDefaultsAndKeepsUnknownIds)
{
    CVideoItemPresetList presets;
    ComPtr<CVideoItemPreset> old;
    CVideoItemPreset::CreateInstance(old);
    presets.push_back(old);
    CXMLSerializeContext element =
        LoadElement(L"<item><preset/><preset pos='l:0.5' visible='x' id='{00000000-0000-0000-0000-0000000000AB}'/></item>");
    EXPECT_TRUE(ExchangeItemPresetList(presets, element, L"preset"));
    ASSERT_EQ(presets.size(), 2u);
    for (const auto& preset : presets) EXPECT_NE(preset.Get(), old.Get());

    const CVideoItemPreset& bare = *presets.front();
    EXPECT_EQ(bare.m_visible, 1);
    EXPECT_EQ(bare.m_alpha, 255);
    EXPECT_EQ(bare.m_position[2], 0.0f);
    EXPECT_NE(bare.m_id, GUID_NULL);  // the fresh id it was created with
    const CVideoItemPreset& second = *presets.back();
    EXPECT_EQ(second.m_position[0], 0.5f);
    EXPECT_EQ(second.m_position[1], 0.0f);
    EXPECT_EQ(second.m_visible, 0);  // present but not a number
    EXPECT_EQ(second.m_id.Data4[7], 0xAB);

    // Saving ignores the format: compact position and crop, attributes in record order.
    CXMLSerializeContext saved = NewElement(0);
    EXPECT_TRUE(ExchangeItemPresetList(presets, saved, L"preset"));
    const CString xml = WithoutLayout(saved.GetXml());
    EXPECT_NE(xml.Find(L"<preset pos=\"l:5.000000000e-01|t:0.000000000e+00|r:0.000000000e+00|b:0.000000000e+00\" "
                       L"crop=\"l:0.000000000e+00|t:0.000000000e+00|r:0.000000000e+00|b:0.000000000e+00\" visible=\"0\" "
                       L"alpha=\"255\" cc_brightness=\"0\" cc_contrast=\"0\" cc_hue=\"0\" cc_saturation=\"0\" rotate_x=\"0\" "
                       L"rotate_y=\"0\" id=\"{00000000-0000-0000-0000-0000000000AB}\"/>"),
              -1)
        << xml.GetString();
    EXPECT_EQ(xml.Find(L"pos_left"), -1);
}
