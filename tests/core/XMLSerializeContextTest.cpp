#include "common/Test.h"

#include <cfloat>

#include "common/TestFiles.h"
#include "core/XMLSerializeContext.h"

namespace {

// A record of every field type, with a nested record and a repeated child.
struct Position {
    float x = 0, y = 0;
    bool Serialize(CXMLSerializeContext& context)
    {
        context.ExchangeField(L"x", x, 0.5f);
        context.ExchangeField(L"y", y, 0.5f);
        return true;
    }
};

struct Record {
    uint8_t visible = 1;
    int32_t count = 0;
    uint32_t color = 0;
    int64_t frames = 0;
    uint64_t bytes = 0;
    double rate = 0;
    GUID id = GUID_NULL;
    CString name;
    Position position;
    std::vector<CString> tags;

    bool Serialize(CXMLSerializeContext& context)
    {
        context.ExchangeField(L"visible", visible, 1);
        context.ExchangeField(L"count", count, -1);
        context.ExchangeField(L"color", color, 0xFFFFFFFFu);
        context.ExchangeField(L"frames", frames, 0);
        context.ExchangeField(L"bytes", bytes, 0);
        context.ExchangeField(L"rate", rate, 29.97);
        context.ExchangeField(L"id", id, GUID_NULL);
        context.ExchangeField(L"name", name, L"unnamed");
        CXMLSerializeContext pos = context.Child(L"pos");
        if (!pos.ExchangeObject(position)) position = Position{0.5f, 0.5f};
        if (context.IsLoading()) tags.resize(size_t(context.CountChildren(L"tag")));
        for (size_t i = 0; i < tags.size(); ++i) {
            CString name;
            name.Format(L"tag:%u", unsigned(i));
            CXMLSerializeContext tag = context.Child(name);
            tag.ExchangeField(L"", tags[i], L"");
        }
        return true;
    }
};

CXMLSerializeContext LoadText(const wchar_t* xml)
{
    CXMLSerializeContext context(1, 0);
    EXPECT_TRUE(context.Load(xml, false));
    return context.Child(L"configuration");
}

TEST(XMLSerializeContext, RecordRoundTripsWithExactTexts)
{
    Record record;
    record.visible = 0;
    record.count = -7;
    record.color = 4294967295u;
    record.frames = INT64_MIN;
    record.bytes = UINT64_MAX;
    record.rate = 0.1;
    record.id = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
    record.name = L"Camera <1> & \"mic\"";
    record.position = {0.1f, 1920.0f};
    record.tags = {L"a", L"", L"c"};

    CXMLSerializeContext saved = SaveRecordXml(record, 0);
    const CString xml = saved.GetDocumentXml();
    for (const wchar_t* expected : {L"visible=\"0\"", L"count=\"-7\"", L"color=\"4294967295\"",
                                    L"frames=\"-9223372036854775808\"", L"bytes=\"18446744073709551615\"",
                                    L"rate=\"1.000000000e-01\"", L"id=\"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}\"",
                                    L"x=\"1.000000015e-01\"", L"y=\"1.920000000e+03\"", L"<tag>a</tag>"})
        EXPECT_NE(xml.Find(expected), -1) << expected << L" in " << xml.GetString();

    Record loaded;
    ASSERT_TRUE(LoadRecordXml(loaded, xml, false));
    EXPECT_EQ(loaded.visible, 0);
    EXPECT_EQ(loaded.count, -7);
    EXPECT_EQ(loaded.color, 4294967295u);
    EXPECT_EQ(loaded.frames, INT64_MIN);
    EXPECT_EQ(loaded.bytes, UINT64_MAX);
    EXPECT_EQ(loaded.rate, 0.1);
    EXPECT_TRUE(IsEqualGUID(loaded.id, record.id));
    EXPECT_EQ(loaded.name, record.name);
    EXPECT_EQ(loaded.position.x, 0.1f);
    EXPECT_EQ(loaded.position.y, 1920.0f);
    EXPECT_EQ(loaded.tags, record.tags);
}

TEST(XMLSerializeContext, MissingEmptyAndMalformedFieldsOnLoad)
{
    Record record;
    ASSERT_TRUE(LoadRecordXml(record, L"<configuration count='' color='abc' frames=' 42x' name='' id='0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9'/>", false));
    EXPECT_EQ(record.visible, 1);         // missing: default
    EXPECT_EQ(record.count, -1);          // empty number: default
    EXPECT_EQ(record.color, 0u);          // not a number: 0
    EXPECT_EQ(record.frames, 42);         // leading blank, trailing junk
    EXPECT_EQ(record.rate, 29.97);
    EXPECT_EQ(record.name, L"");          // present but empty: kept
    EXPECT_TRUE(IsEqualGUID(record.id, GUID_NULL));  // no braces: default
    EXPECT_EQ(record.position.x, 0.5f);   // missing nested record: defaults
    EXPECT_TRUE(record.tags.empty());
}

TEST(XMLSerializeContext, PrimitiveReadingRules)
{
    struct Case { const wchar_t* text; uint8_t asBool; uint32_t asUInt32; int32_t asInt; };
    const Case cases[] = {
        {L"1", 1, 1, 1},
        {L"0", 0, 0, 0},
        {L"256", 0, 256, 256},
        {L"2", 2, 2, 2},
        {L"-1", 255, 4294967295u, -1},
        {L"4294967295", 255, 4294967295u, INT32_MAX},   // the 32-bit conversion saturates
        {L"-99999999999", 0, 0xB7891801u, INT32_MIN},
    };
    for (const Case& c : cases) {
        CString xml;
        xml.Format(L"<configuration v='%s'/>", c.text);
        CXMLSerializeContext field = LoadText(xml).Child(L"v", CXMLSerializeContext::kAttribute);
        uint8_t b = 9;
        uint32_t u = 9;
        int32_t i = 9;
        EXPECT_TRUE(field.ExchangeBool(b));
        EXPECT_TRUE(field.ExchangeUInt32(u));
        EXPECT_TRUE(field.ExchangeInt(i));
        EXPECT_EQ(b, c.asBool) << c.text;
        EXPECT_EQ(u, c.asUInt32) << c.text;
        EXPECT_EQ(i, c.asInt) << c.text;
    }

    CXMLSerializeContext root = LoadText(L"<configuration e='' s=''/>");
    int32_t value = 5;
    EXPECT_FALSE(root.Child(L"e", 2).ExchangeInt(value));
    EXPECT_EQ(value, 0);                  // an empty text still stores 0
    value = 5;
    EXPECT_FALSE(root.Child(L"missing", 2).ExchangeInt(value));
    EXPECT_EQ(value, 5);                  // a missing node leaves the value
    CString text(L"old");
    EXPECT_TRUE(root.Child(L"s", 2).ExchangeString(text));
    EXPECT_EQ(text, L"");
}

TEST(XMLSerializeContext, IndexedChildrenWhenLoadingAndSaving)
{
    CXMLSerializeContext root = LoadText(L"<configuration><item n='0'/><other/><item n='1'/><item n='2'/><item n='3'/></configuration>");
    EXPECT_EQ(root.CountChildren(L"item"), 4);
    EXPECT_EQ(root.CountChildren(L""), 5);
    int32_t n = -1;
    EXPECT_TRUE(root.Child(L"item:2").Child(L"n", 2).ExchangeInt(n));
    EXPECT_EQ(n, 2);
    CXMLSerializeContext beyond = root.Child(L"item:7");
    EXPECT_EQ(beyond.GetNode(), nullptr);
    EXPECT_FALSE(beyond.ExchangeInt(n));
    EXPECT_EQ(beyond.Child(L"n", 2).GetNode(), nullptr);
    EXPECT_EQ(beyond.CountChildren(L"item"), 0);

    CXMLSerializeContext saving(0, 0);
    ASSERT_EQ(saving.NewDocument(), S_OK);
    CXMLSerializeContext config = saving.Child(L"configuration", 1, true);
    CXMLSerializeContext again = saving.Child(L"configuration", 1, true);
    EXPECT_EQ(saving.CountChildren(L"configuration"), 1);
    for (int32_t i = 0; i < 3; ++i) {
        CString name;
        name.Format(L"item:%d", i);
        CXMLSerializeContext item = again.Child(name, 1, true);  // indexed names are never reused
        item.ExchangeField(L"n", i, 0);
    }
    EXPECT_EQ(config.CountChildren(L"item"), 3);
    EXPECT_NE(saving.GetDocumentXml().Find(L"<item n=\"2\"/>"), -1);
}

TEST(XMLSerializeContext, IndexedLookupsInAnyOrderFindTheSameElements)
{
    // Sequential lookups continue from the last one found; others must not be misled by that.
    CXMLSerializeContext root =
        LoadText(L"<configuration><item n='0'/><x n='10'/><item n='1'/><x n='11'/><item n='2'/><item n='3'/></configuration>");
    const struct {
        const wchar_t* name;
        int32_t expected;  // -1: no element
    } lookups[] = {{L"item:0", 0}, {L"item:1", 1}, {L"x:1", 11}, {L"item:2", 2}, {L"item:1", 1},
                   {L"item:3", 3}, {L"item:4", -1}, {L"item:3", 3}, {L"x:0", 10}, {L"item:0", 0}};
    for (const auto& lookup : lookups) {
        int32_t n = -1;
        root.Child(lookup.name).Child(L"n", 2).ExchangeInt(n);
        EXPECT_EQ(n, lookup.expected) << lookup.name;
    }
}

TEST(XMLSerializeContext, AttributeWrittenTwiceKeepsTheLastValue)
{
    CXMLSerializeContext saving(0, 1);
    ASSERT_EQ(saving.NewDocument(), S_OK);
    CXMLSerializeContext root = saving.Child(L"configuration");
    int32_t first = 1, second = 2;
    root.Child(L"a", 2).ExchangeInt(first);
    root.Child(L"a", 2).ExchangeInt(second);
    EXPECT_NE(root.GetXml().Find(L"a=\"2\""), -1) << root.GetXml().GetString();
    // Writing twice into one node appends
    CXMLSerializeContext same = root.Child(L"b", 2);
    same.ExchangeInt(first);
    same.ExchangeInt(second);
    EXPECT_NE(root.GetXml().Find(L"b=\"12\""), -1);
}

TEST(XMLSerializeContext, ContextWithoutNodeExchangesNothing)
{
    CXMLSerializeContext empty(1, 0);
    double d = 1.5;
    CString s(L"kept");
    GUID g = GUID_NULL;
    EXPECT_FALSE(empty.ExchangeDouble(d));
    EXPECT_FALSE(empty.ExchangeString(s));
    EXPECT_FALSE(empty.ExchangeGuid(g));
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(s, L"kept");
    EXPECT_EQ(empty.Child(L"x").GetNode(), nullptr);
    EXPECT_EQ(empty.CountChildren(L""), 0);
    EXPECT_EQ(empty.GetXml(), L"");
    Position p;
    EXPECT_FALSE(empty.ExchangeObject(p));
}

TEST(XMLSerializeContext, OptionsAndFormatAreInherited)
{
    CXMLSerializeContext saving(0, 1);
    saving.GetOptions()[L"stats"] = L"";
    ASSERT_EQ(saving.NewDocument(), S_OK);
    CXMLSerializeContext grandchild = saving.Child(L"configuration").Child(L"scene");
    EXPECT_TRUE(grandchild.HasOption(L"stats"));
    EXPECT_FALSE(grandchild.HasOption(L"other"));
    EXPECT_EQ(grandchild.GetFormat(), 1);
    EXPECT_FALSE(grandchild.IsLoading());
}

TEST(XMLSerializeContext, SaveReportsFailureAndKeepsTheOldFile)
{
    ScratchFolder folder;
    Record record;
    record.name = L"first";
    const CString path = folder.File(L"presentation.xml");
    ASSERT_EQ(SaveRecordXml(record, 0).Save(path), S_OK);
    Record loaded;
    ASSERT_TRUE(LoadRecordXml(loaded, path, true));
    EXPECT_EQ(loaded.name, L"first");

    EXPECT_TRUE(FAILED(SaveRecordXml(record, 0).Save(folder.File(L"no-such-folder\\x.xml"))));
    EXPECT_TRUE(FAILED(CXMLSerializeContext(0, 0).Save(path)));  // no document
    ASSERT_TRUE(LoadRecordXml(loaded, path, true));
    EXPECT_FALSE(LoadRecordXml(loaded, folder.File(L"missing.xml"), true));
}

} // namespace

// A text document is written as the platform's document writes the same steps
// of a saving pass, character for character: nesting and indent (deeper than
// the indent goes too), empty elements, texts (which stop the indent inside
// their element), attributes set twice or replaced, and every character a
// value may hold.
TEST(XMLSerializeContext, ATextDocumentIsWrittenAsThePlatformsDocument)
{
    using Steps = void (*)(CXMLSerializeContext& root);
    const struct {
        const char* what;
        Steps steps;
    } cases[] = {
        {"attributes of every value, children and empty ones",
         [](CXMLSerializeContext& root) {
             int index = 0;
             for (const wchar_t* value : {L"plain", L"", L"<a href=\"x\">&amp;</a> 'q'", L"tab\there",
                                          L"line\nbreak\r\nand\rreturn", L"caf\u00e9 \u4e2d \U0001F600 \u00a0",
                                          L"control\x01\x1f\xfffe\xffff\xfdd0 end", L"lone \xd800 surrogate"}) {
                 CString name, text(value);
                 name.Format(L"a%d", index++);
                 root.ExchangeField(name, text, L"");
                 CXMLSerializeContext child = root.Child(L"child");
                 child.ExchangeField(L"v", text, L"");
             }
             root.Child(L"empty");
         }},
        {"texts, mixed with elements, and empty ones",
         [](CXMLSerializeContext& root) {
             for (const wchar_t* value : {L"plain", L"", L"<a href=\"x\">&amp;</a> 'q'", L"tab\there",
                                          L"line\nbreak\r\nand\rreturn", L"caf\u00e9 \u4e2d \U0001F600",
                                          L"control\x01 end"}) {
                 CString text(value);
                 CXMLSerializeContext holder = root.Child(L"holder");
                 holder.ExchangeField(L"", text, L"");
             }
             CXMLSerializeContext mixed = root.Child(L"mixed");
             CString text(L"before");
             mixed.ExchangeField(L"", text, L"");
             CXMLSerializeContext inner = mixed.Child(L"inner");
             inner.Child(L"deeper").ExchangeField(L"x", text, L"");
             mixed.ExchangeField(L"", text, L"");
             CXMLSerializeContext after = root.Child(L"after");
             after.Child(L"formatted");
         }},
        {"attributes set twice, replaced, appended to, and after children",
         [](CXMLSerializeContext& root) {
             int32_t one = 1, two = 2;
             root.ExchangeField(L"first", one, 0);
             root.ExchangeField(L"second", one, 0);
             root.ExchangeField(L"first", two, 0);  // set again
             CXMLSerializeContext replaced = root.Child(L"first", CXMLSerializeContext::kAttribute);
             replaced.ExchangeInt(two);  // a new node takes the name's place
             CXMLSerializeContext appended = root.Child(L"third:2", CXMLSerializeContext::kAttribute);
             CString text(L"a&b");
             appended.ExchangeString(text);
             appended.ExchangeString(text);
             root.Child(L"kid");
             root.ExchangeField(L"late:1", one, 0);
             GUID id = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
             root.Child(L"id", CXMLSerializeContext::kAttribute).ExchangeGuid(id);
         }},
        {"children reused, indexed, and nested deeper than the indent goes",
         [](CXMLSerializeContext& root) {
             root.Child(L"list:0");
             root.Child(L"list:1").Child(L"x");
             root.Child(L"list", CXMLSerializeContext::kElement, true).Child(L"reused");
             root.Child(L"list:0", CXMLSerializeContext::kElement, true);
             CXMLSerializeContext deep = root.Child(L"deep");
             for (int level = 0; level < 64; ++level) deep = deep.Child(L"level");
             int32_t value = 7;
             deep.ExchangeField(L"v", value, 0);
             deep.Child(L"last");
         }},
    };
    for (const auto& each : cases) {
        CXMLSerializeContext platform(0, 0), text(0, 0);
        ASSERT_EQ(platform.NewDocument(), S_OK);
        text.NewTextDocument();
        CXMLSerializeContext platformRoot = platform.Child(L"configuration", CXMLSerializeContext::kElement, true);
        CXMLSerializeContext textRoot = text.Child(L"configuration", CXMLSerializeContext::kElement, true);
        each.steps(platformRoot);
        each.steps(textRoot);
        EXPECT_EQ(text.GetDocumentXml(), platform.GetDocumentXml()) << each.what;
        EXPECT_FALSE(platform.GetDocumentXml().IsEmpty()) << each.what;

        // An element's own text, a level in, is the document's between its root's tags.
        CXMLSerializeContext platformOuter(0, 0), textOuter(0, 0);
        ASSERT_EQ(platformOuter.NewDocument(), S_OK);
        textOuter.NewTextDocument();
        CXMLSerializeContext platformInner = platformOuter.Child(L"configuration").Child(L"placement");
        CXMLSerializeContext textInner = textOuter.Child(L"configuration").Child(L"placement");
        each.steps(platformInner);
        each.steps(textInner);
        std::wstring inner = L"<configuration>\r\n\t";
        EXPECT_TRUE(textInner.AppendTextElementXml(inner)) << each.what;
        EXPECT_EQ(CString(inner + L"\r\n</configuration>\r\n"), platformOuter.GetDocumentXml()) << each.what;
    }
}
