// The view group through the control surface: the resolution, the views' sizes,
// the number of views, the view addressing and the free-control mode.
#include "mainwindow/PropertyFixture.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"
#include "scenes/VideoItem.h"

namespace {

class ViewProperties : public MainDlgPropertyFixture {
protected:
    ViewProperties() : MainDlgPropertyFixture(L"views") {}
};

TEST_F(ViewProperties, ResolutionStaysWithinTheSizesTheEngineComposes)
{
    // A width of 0 would leave the items' placement dividing by it; a side past
    // the engine's largest would ask it for a frame of gigabytes.
    EXPECT_EQ(Set(L"resolution", L"0,0"), S_OK);
    EXPECT_EQ(Read(L"resolution"), L"80,60");
    EXPECT_EQ(Set(L"resolution", L"-5,1080"), S_OK);
    EXPECT_EQ(Read(L"resolution"), L"80,1080");
    EXPECT_EQ(Set(L"resolution", L"100000,100000"), S_OK);
    EXPECT_EQ(Read(L"resolution"), L"16384,16384");
    EXPECT_EQ(Set(L"resolution", L"16384,16385"), S_OK);
    EXPECT_EQ(Read(L"resolution"), L"16384,16384");
    EXPECT_EQ(Set(L"resolution", L"1280,720"), S_OK);
    EXPECT_EQ(Read(L"resolution"), L"1280,720");
    EXPECT_EQ(Set(L"resolution", L"1280"), E_INVALIDARG);
    EXPECT_EQ(Set(L"resolution", L"640,480", 10), E_ACCESSDENIED);
    CString value;
    EXPECT_EQ(Get(L"resolution", value, 10), S_OK);
    EXPECT_EQ(value, L"1280,720");
}

// The sizes of a view that has no windows yet: a client size of its own stays
// as given; otherwise the layout makes it from the video (the viewport, or the
// output size once a zero side cleared it) and the panel.
TEST_F(ViewProperties, AZeroSideClearsViewportAndClient)
{
    ASSERT_EQ(Set(L"resolution", L"800,600"), S_OK);
    ASSERT_EQ(Set(L"client:1", L"640,360"), S_OK);
    EXPECT_EQ(Read(L"client:1"), L"640,360");
    ASSERT_EQ(Set(L"viewport:1", L"1280,720"), S_OK);
    EXPECT_EQ(Read(L"viewport:1"), L"1280,720");
    EXPECT_EQ(Read(L"client:1"), L"1280,720");

    const CString output = L"800,600";
    ASSERT_EQ(Set(L"viewport:1", L"0,720"), S_OK);
    EXPECT_EQ(Read(L"viewport:1"), L"0,0");
    EXPECT_EQ(Read(L"client:1"), output);
    EXPECT_EQ(Read(L"viewport"), L"0,0");  // view 0 untouched

    ASSERT_EQ(Set(L"viewport", L"-2147483648,7"), S_OK);
    EXPECT_EQ(Read(L"viewport"), L"-2147483648,7");

    ASSERT_EQ(Set(L"client:1", L"640,360"), S_OK);
    EXPECT_EQ(Set(L"client:1", L"640,0"), S_OK);
    EXPECT_EQ(Read(L"viewport:1"), L"0,0");
    EXPECT_EQ(Read(L"client:1"), output);
    // Parsed unsigned, read back signed.
    ASSERT_EQ(Set(L"client:1", L"4294967295,5"), S_OK);
    EXPECT_EQ(Read(L"client:1"), L"-1,5");
    EXPECT_EQ(Set(L"viewport:1", L"1280"), E_INVALIDARG);
    EXPECT_EQ(Set(L"viewport:2", L"1,1"), E_INVALIDARG);
}

TEST_F(ViewProperties, TheViewCountMakesAndReleasesViews)
{
    ASSERT_EQ(Set(L"viewscount", L"3"), S_OK);
    ASSERT_EQ(dlg.m_views.size(), 3u);
    EXPECT_EQ(dlg.m_views[2]->m_index, 2);
    EXPECT_EQ(dlg.m_views[2]->m_owner, &dlg);
    const ComPtr<CCorvixMavrenView> first = dlg.m_views[0];
    const ComPtr<CCorvixMavrenView> last = dlg.m_views[2];

    ASSERT_EQ(Set(L"viewscount", L"1"), S_OK);
    ASSERT_EQ(dlg.m_views.size(), 1u);
    EXPECT_EQ(dlg.m_views[0], first);
    EXPECT_EQ(Read(L"viewscount"), L"1");
    EXPECT_EQ(Set(L"viewport:1", L"1,1"), E_INVALIDARG);  // view 1 went with the count

    for (const wchar_t* count : {L"0", L"257", L"x"}) EXPECT_EQ(Set(L"viewscount", count), E_INVALIDARG) << count;
    EXPECT_EQ(dlg.m_views.size(), 1u);
}

TEST_F(ViewProperties, ViewNumbersAreCheckedBeforeTheSlot)
{
    CString value(L"unchanged");
    EXPECT_EQ(Get(L"viewitemselected:0", value, 0), HRESULT(0x80070490L));  // nothing selected
    EXPECT_EQ(value, L"");
    EXPECT_EQ(Get(L"viewitemhighlighted:0", value, 0), HRESULT(0x80070490L));

    ComPtr<CVideoItem> item;
    ASSERT_EQ(CreateVideoItem(item), S_OK);
    dlg.m_views[0]->m_selection.push_back(item);
    CString id;
    FormatGuid(id, item->m_id);
    EXPECT_EQ(Get(L"viewitemselected:0", value, 0), S_OK);
    EXPECT_EQ(value, id);

    dlg.m_views[1].Reset();  // an empty slot
    struct Case {
        const wchar_t* name;
        int get;
        HRESULT result;
    };
    const Case cases[] = {
        {L"viewitemselected:1", 1, E_FAIL},
        {L"viewlayout:1", 0, E_FAIL},
        {L"viewrendermode:2", 1, E_INVALIDARG},
        {L"viewsplitscene:-1", 1, E_INVALIDARG},
        {L"viewlayout:0", 0, S_OK},
        {L"viewsplitscene:0", 0, S_OK},
        {L"viewfoo", 1, E_NOTIMPL},
    };
    for (const Case& c : cases) {
        CString text(L"5");
        EXPECT_EQ(dlg.AccessProperty(c.name, text, c.get, 255), c.result) << c.name;
    }
    EXPECT_EQ(dlg.m_views[0]->m_layoutMode, 5u);
    EXPECT_EQ(dlg.m_views[0]->m_splitScene.index, 5);
    EXPECT_EQ(Set(L"viewsplitscene:0", L"-2"), E_INVALIDARG);
    EXPECT_EQ(Set(L"viewsplitscene:0", L"ikey"), S_OK);
    EXPECT_EQ(Read(L"viewsplitscene:0"), L"ikey");
    EXPECT_EQ(Set(L"viewsplitscene:0", L""), E_INVALIDARG);  // names no scene, and changes nothing
    EXPECT_EQ(Read(L"viewsplitscene:0"), L"ikey");
}

TEST_F(ViewProperties, ViewHtmlEntriesAreStoredAndRemoved)
{
    EXPECT_EQ(Read(L"viewhtml:2"), L"");
    EXPECT_EQ(Set(L"viewhtml:0", L"1"), E_INVALIDARG);
    const ComPtr<CCorvixMavrenView> view = dlg.m_views[1];
    ASSERT_EQ(Set(L"viewhtml:1", L"3"), S_OK);
    EXPECT_EQ(Read(L"viewhtml:1"), L"3");
    EXPECT_EQ(dlg.m_views[1], view);  // without a window the new view is dropped
    ASSERT_EQ(Set(L"viewhtml:1", L""), S_OK);
    EXPECT_EQ(Read(L"viewhtml:1"), L"");
}

TEST_F(ViewProperties, FreeControlModesAboveTwoAreZero)
{
    for (const auto& [written, read] : {std::pair{L"2", L"2"}, {L"3", L"0"}, {L"-1", L"-1"}}) {
        ASSERT_EQ(Set(L"freectrlmode", written), S_OK) << written;
        EXPECT_EQ(Read(L"freectrlmode"), read) << written;
    }
}

} // namespace
