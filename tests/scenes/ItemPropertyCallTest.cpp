#include "common/StandinAccess.h"
#include "common/Test.h"
#include "scenes/PropertyTable.h"
#include "scenes/TestSubscriber.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

using ItemPropertyCall = StandinTest;

ComPtr<CVideoItem> NewItem(uint32_t idTail)
{
    ComPtr<CVideoItem> item;
    EXPECT_EQ(CreateVideoItem(item), S_OK);
    item->m_id = GUID{0x1A000000, 0, 0, {0, 0, 0, 0, 0, 0, 0, uint8_t(idTail)}};
    return item;
}

ComPtr<CTestSubscriber> Subscribe(CVideoItem& item)
{
    ComPtr<CTestSubscriber> page(new CTestSubscriber(true));
    item.AddEventHandler(page, BStr(L"main"), L"");
    return page;
}

// The scripts the page ran, without the cookie part of the journal line.
std::vector<CString> Events(CTestSubscriber* page)
{
    std::vector<CString> scripts;
    for (const CString& line : JournalOf(ControlOf(page->m_page)))
        if (line.Find(L"ExecuteScriptInFrame(") == 0)
            scripts.push_back(line.Mid(21, line.GetLength() - 21 - int(wcslen(L", main)"))));
    return scripts;
}

TEST_F(ItemPropertyCall, TheSourceAnswersFirstAndTheItemOnTheNotFoundCode)
{
    ComPtr<CVideoItem> item = NewItem(1);
    item->GetSource()->CVideoSourcePlace::m_name = L"camera";
    struct Case {
        const wchar_t* name;
        HRESULT result;
        const wchar_t* value;
    } cases[] = {
        {L"prop:name", S_OK, L"camera"},  // the source's name, not an item field
        {L"prop:pos", S_OK, L"0.000000000e+00,0.000000000e+00,1.000000000e+00,1.000000000e+00"},
        {L"prop:pos_an", S_OK, L"1"},
        {L"prop:nosuchname", kPropertyNotFound, L"untouched"},
        {L"nosuchcommand", kPropertyNotFound, L"untouched"},
    };
    for (const Case& c : cases) {
        CString value(L"untouched");
        EXPECT_EQ(item->PropertyCall(c.name, value, 1, 255), c.result) << testing::PrintToString(CString(c.name));
        EXPECT_EQ(value, c.value) << testing::PrintToString(CString(c.name));
    }
}

TEST_F(ItemPropertyCall, AnItemSetStoresTheValueAndTellsTheItemsPagesOnce)
{
    ComPtr<CVideoItem> item = NewItem(2);
    auto page = Subscribe(*item);

    CString value(L"0.25,0.5,0.75,1,ignored");
    EXPECT_EQ(item->PropertyCall(L"prop:pos", value, 0, 20), S_OK);
    EXPECT_FLOAT_EQ(item->m_position[1], 0.5f);
    EXPECT_EQ(item->PropertySet(L"prop:pos", L"0.1,0.2,0.3", 255), E_INVALIDARG);  // three values are too few
    EXPECT_FLOAT_EQ(item->m_position[0], 0.25f);
    CString answer;
    EXPECT_EQ(item->PropertyCall(L"prop:pos", answer, 1, 20), S_OK);  // a get tells nobody

    EXPECT_EQ(Events(page), std::vector<CString>{
                                L"OnEvent('itempropchange', '{1A000000-0000-0000-0000-000000000002}', 'prop:pos', "
                                L"'0.000000000e+00,0.000000000e+00,1.000000000e+00,1.000000000e+00', "
                                L"'2.500000000e-01,5.000000000e-01,7.500000000e-01,1.000000000e+00');"});
}

TEST_F(ItemPropertyCall, ASourceSetTellsEveryItemWithSubscribersWithItsOwnIdAndEscapedTexts)
{
    ComPtr<CVideoItem> first = NewItem(1), second = NewItem(2), third = NewItem(3);
    ComPtr<CVideoSource> source = first->GetSource();
    second->AttachSource(source);
    third->AttachSource(source);
    source->CVideoSourcePlace::m_name = L"it's";
    auto firstPage = Subscribe(*first);
    auto thirdPage = Subscribe(*third);

    EXPECT_EQ(source->SetProperty(L"prop:name", L"line\r\nbreak\\", 10), S_OK);
    EXPECT_EQ(source->CVideoSourcePlace::m_name, L"line\r\nbreak\\");
    const wchar_t* tail = L"', 'prop:name', 'it\\'s', 'line\\r\\nbreak\\\\');";
    EXPECT_EQ(Events(firstPage),
              std::vector<CString>{CString(L"OnEvent('itempropchange', '{1A000000-0000-0000-0000-000000000001}") + tail});
    EXPECT_EQ(Events(thirdPage),
              std::vector<CString>{CString(L"OnEvent('itempropchange', '{1A000000-0000-0000-0000-000000000003}") + tail});
}

TEST(SourceRebuildingProperty, OnlyTheListedFullNames)
{
    EXPECT_TRUE(IsSourceRebuildingProperty(L"refresh"));
    EXPECT_TRUE(IsSourceRebuildingProperty(L"prop:SwfWrapper"));
    EXPECT_FALSE(IsSourceRebuildingProperty(L"prop:refresh"));
    EXPECT_FALSE(IsSourceRebuildingProperty(L"prop:swfwrapper"));
    EXPECT_FALSE(IsSourceRebuildingProperty(nullptr));
}

} // namespace
