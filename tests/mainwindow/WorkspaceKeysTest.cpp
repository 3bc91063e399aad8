// The workspace's keyboard commands in both modes: the view carries them out
// itself ("viewhotkeys" set) or reports them as "OnHotkeyEvent" texts.
#include <algorithm>

#include "WorkspaceMouseTesting.h"
#include "core/StringHelpers.h"
#include "scenes/TestSubscriber.h"
#include "sources/VideoSource.h"
#include "sources/VideoSourcePlugin.h"

namespace {

class WorkspaceKeys : public WorkspaceMouse {
protected:
    void SetUp() override
    {
        WorkspaceMouse::SetUp();
        if (HasFatalFailure()) return;
        app = std::make_unique<CPageListener>(dlg->m_appEventHandlers);
    }
    void TearDown() override
    {
        app.reset();
        WorkspaceMouse::TearDown();
    }
    void Direct(bool direct) { dlg->m_viewHotKeys = direct ? 1 : 0; }
    // The key goes down and up with only these modifiers held.
    void Key(int key, const std::vector<int>& modifiers = {})
    {
        BYTE state[256] = {};
        for (int modifier : modifiers) state[modifier] = 0x80;
        ::SetKeyboardState(state);
        ::SendMessageW(Window(), WM_KEYDOWN, WPARAM(key), 0);
        ::SendMessageW(Window(), WM_KEYUP, WPARAM(key), 0);
        SetKeys({});
    }
    void Select(std::initializer_list<CVideoItem*> items)
    {
        Video().SelectItem(nullptr);
        for (CVideoItem* item : items) Video().AddToSelection(item);
    }
    // The command texts reported since the last call.
    std::vector<CString> Reports()
    {
        const CString prefix = L"AppOnEvent('OnHotkeyEvent', 'view:0,hotkey:", suffix = L"', '');";
        std::vector<CString> texts;
        for (const CString& script : app->Scripts(L"OnHotkeyEvent"))
            texts.push_back(script.Mid(prefix.GetLength(), script.GetLength() - prefix.GetLength() - suffix.GetLength()));
        app->Clear();
        return texts;
    }
    static CString Id(const ComPtr<CVideoItem>& item)
    {
        CString id;
        FormatGuid(id, item->m_id);
        return id;
    }
    static void Place(CVideoItem& item, Rect4 rect)
    {
        const float placed[4] = {rect.l, rect.t, rect.r, rect.b};
        std::copy(placed, placed + 4, item.GetPresetPos());
    }

    std::unique_ptr<CPageListener> app;
};

// A slide show's plug-in that notes the properties it is asked to set.
class SlideJournal final : public CVideoSourcePlugin {
public:
    explicit SlideJournal(std::vector<CString>& calls) : m_calls(calls) {}
    HRESULT CallProperty(const wchar_t* name, CString&, bool get) override
    {
        if (!get) m_calls.push_back(name);
        return S_OK;
    }

private:
    std::vector<CString>& m_calls;
};

constexpr Rect4 kQuarter{0.25f, 0.25f, 0.5f, 0.5f};

TEST_F(WorkspaceKeys, ArrowsMoveTenPixelsOneWithShiftAndNoneWithCtrl)
{
    const ComPtr<CVideoItem> item = AddItem(kQuarter);
    Select({item.Get()});
    const struct {
        int key;
        std::vector<int> modifiers;
        Rect4 moved;
    } cases[] = {
        {VK_RIGHT, {}, {0.265625f, 0.25f, 0.515625f, 0.5f}},
        {VK_RIGHT, {VK_SHIFT}, {0.251563f, 0.25f, 0.501563f, 0.5f}},  // 1 / 640, to six decimals
        {VK_RIGHT, {VK_CONTROL}, kQuarter},
        {VK_RIGHT, {VK_CONTROL, VK_SHIFT}, kQuarter},
        {VK_LEFT, {}, {0.234375f, 0.25f, 0.484375f, 0.5f}},
        {VK_UP, {}, {0.25f, 0.222222f, 0.5f, 0.472222f}},  // 10 / 360
        {VK_DOWN, {VK_SHIFT}, {0.25f, 0.252778f, 0.5f, 0.502778f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Place(*item, kQuarter);
        Direct(true);
        Key(c.key, c.modifiers);
        EXPECT_RECT(Pos(*item), c.moved.l, c.moved.t, c.moved.r, c.moved.b);
        EXPECT_TRUE(Reports().empty());

        Place(*item, kQuarter);
        Direct(false);
        Key(c.key, c.modifiers);
        EXPECT_RECT(Pos(*item), kQuarter.l, kQuarter.t, kQuarter.r, kQuarter.b);
        EXPECT_EQ(Reports().size(), 1u);
    }
    // The texts: the item's id, the direction and the rectangle it would take.
    Key(VK_RIGHT);
    Key(VK_UP, {VK_CONTROL});
    EXPECT_EQ(Reports(),
              (std::vector<CString>{L"move,id:" + Id(item) +
                                        L",dir:right,newpos:2.656250000e-01,2.500000000e-01,5.156250000e-01,5.000000000e-01",
                                    L"move,id:" + Id(item) +
                                        L",dir:up,newpos:2.500000000e-01,2.500000000e-01,5.000000000e-01,5.000000000e-01"}));
}

TEST_F(WorkspaceKeys, TheSelectionMovesOnlyAsFarAsKeepsEveryCentreInsideTheFrame)
{
    // The first item's centre is 5 pixels (1/128) from the right border.
    const ComPtr<CVideoItem> edge = AddItem({0.8671875f, 0.25f, 1.1171875f, 0.5f}), other = AddItem(kQuarter);
    Select({edge.Get(), other.Get()});
    Direct(false);
    Key(VK_RIGHT);
    EXPECT_EQ(Reports().front(),
              L"move,id:" + Id(edge) + L",dir:right,newpos:8.750000000e-01,2.500000000e-01,1.125000000e+00,5.000000000e-01");
    Direct(true);
    Key(VK_RIGHT);
    EXPECT_RECT(Pos(*edge), 0.875f, 0.25f, 1.125f, 0.5f);
    EXPECT_RECT(Pos(*other), 0.257813f, 0.25f, 0.507813f, 0.5f);
    Key(VK_RIGHT);  // no room left
    EXPECT_RECT(Pos(*other), 0.257813f, 0.25f, 0.507813f, 0.5f);
    Key(VK_LEFT);
    EXPECT_RECT(Pos(*edge), 0.859375f, 0.25f, 1.109375f, 0.5f);
}

TEST_F(WorkspaceKeys, ALockedItemHoldsTheSelectionAndALockedSlideShowTurnsItsSlides)
{
    std::vector<CString> slides;
    const ComPtr<CVideoItem> locked = AddItem({0.5f, 0.5f, 0.75f, 0.75f}), loose = AddItem(kQuarter);
    locked->m_lockMove = 1;
    locked->GetSource()->m_plugin = std::make_unique<SlideJournal>(slides);
    for (bool direct : {true, false}) {
        Direct(direct);
        Select({loose.Get(), locked.Get()});
        Key(VK_RIGHT);
        EXPECT_RECT(Pos(*loose), kQuarter.l, kQuarter.t, kQuarter.r, kQuarter.b);
        EXPECT_TRUE(slides.empty()) << "two items selected";

        Select({locked.Get()});
        Key(VK_RIGHT);
        Key(VK_LEFT);
        Key(VK_DOWN);
        EXPECT_EQ(slides, (std::vector<CString>{L"NextSlide", L"PrevSlide"}));
        EXPECT_RECT(Pos(*locked), 0.5f, 0.5f, 0.75f, 0.75f);
        EXPECT_TRUE(Reports().empty());
        slides.clear();
    }
    locked->GetSource()->m_plugin.reset();
}

TEST_F(WorkspaceKeys, DigitsSizeTheItemToAFractionOfTheFrameFromItsTopLeftCorner)
{
    const ComPtr<CVideoItem> item = AddItem(kQuarter);
    Select({item.Get()});
    const struct {
        int key;
        Rect4 from, sized;
    } cases[] = {
        {'2', {0.8f, 0.8f, 0.9f, 0.9f}, {0.5f, 0.5f, 1.0f, 1.0f}},
        {'0', {0.25f, 0.125f, 0.3f, 0.2f}, {0.25f, 0.125f, 0.35f, 0.225f}},
        {'1', {0.25f, 0.125f, 0.3f, 0.2f}, {0.0f, 0.0f, 1.0f, 1.0f}},
        {VK_OEM_3, {0.25f, 0.125f, 0.3f, 0.2f}, {0.0f, 0.0f, 1.0f, 1.0f}},
        {'4', {-0.125f, 0.5f, 0.25f, 0.75f}, {0.0f, 0.5f, 0.25f, 0.75f}},
        {'3', {0.5f, 0.1f, 0.6f, 0.2f}, {0.5f, 0.1f, 0.833333f, 0.433333f}},
    };
    Direct(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Place(*item, c.from);
        Key(c.key);
        EXPECT_RECT(Pos(*item), c.sized.l, c.sized.t, c.sized.r, c.sized.b);
    }
    Direct(false);
    Place(*item, {0.8f, 0.8f, 0.9f, 0.9f});
    Key('2');
    EXPECT_EQ(Reports(), std::vector<CString>{L"size,id:" + Id(item) +
                                              L",scale:2,newpos:5.000000000e-01,5.000000000e-01,1.000000000e+00,1.000000000e+00"});
    EXPECT_RECT(Pos(*item), 0.8f, 0.8f, 0.9f, 0.9f);

    // Only a single unlocked item is sized.
    item->m_lockMove = 1;
    Key('2');
    item->m_lockMove = 0;
    const ComPtr<CVideoItem> second = AddItem(kQuarter);
    Select({item.Get(), second.Get()});
    Key('2');
    Direct(true);
    Key('2');
    EXPECT_TRUE(Reports().empty());
    EXPECT_RECT(Pos(*item), 0.8f, 0.8f, 0.9f, 0.9f);
}

TEST_F(WorkspaceKeys, ReportedCommandsNameEachSelectedItem)
{
    const ComPtr<CVideoItem> a = AddItem(kQuarter), b = AddItem(kQuarter);
    Direct(false);
    Select({b.Get(), a.Get()});
    Key(VK_DELETE);
    Key(VK_F5);
    Key('C', {VK_CONTROL});
    Key('V', {VK_CONTROL});
    Key('V', {VK_CONTROL, VK_SHIFT});
    Key('C');  // without Ctrl: nothing
    EXPECT_EQ(Reports(), (std::vector<CString>{L"delete,id:" + Id(b), L"delete,id:" + Id(a), L"refresh,id:" + Id(b),
                                               L"refresh,id:" + Id(a), L"copy", L"paste_link", L"paste_clone"}));
    EXPECT_EQ(Scene()->m_items.size(), 2u);

    // With nothing selected only the commands that need no selection go out.
    Select({});
    for (int key : {VK_LEFT, VK_DELETE, VK_F5, int('2')}) Key(key);
    Key('C', {VK_CONTROL});
    EXPECT_EQ(Reports(), std::vector<CString>{L"copy"});
}

TEST_F(WorkspaceKeys, DeleteRemovesTheSelectionWithOneNoticeEachButNotWhileDragging)
{
    const ComPtr<CVideoItem> a = AddItem(kQuarter), b = AddItem({0.625f, 0.625f, 0.875f, 0.875f});
    Direct(true);
    Select({a.Get()});
    Press(200, 100);  // inside a
    DragBy(5, 0);
    ASSERT_NE(Video().m_mouse.dragging, 0);
    Key(VK_DELETE);
    Release(5, 0);
    EXPECT_EQ(Scene()->m_items.size(), 2u);

    Select({a.Get(), b.Get()});
    Key(VK_DELETE);
    EXPECT_TRUE(Scene()->m_items.empty());
    EXPECT_TRUE(Selection().empty());
    const std::vector<CString> removed = app->Scripts(L"AppOnItemRemoved");
    ASSERT_EQ(removed.size(), 2u);
    CString source;
    FormatGuid(source, a->GetSource()->CVideoSourcePlace::m_id);
    EXPECT_EQ(removed[0], L"AppOnItemRemoved('" + Id(a) + L",srcid:" + source + L"');");
}

TEST_F(WorkspaceKeys, DeleteTakesAGroupsItemOutOfTheGroupAndKeepsTheGroup)
{
    const ComPtr<CVideoItem> group = AddItem({0.0f, 0.0f, 1.0f, 1.0f});
    group->GetSource()->m_type = kSourceNestedScene;
    CVideoPlaceConfig& nested = *NestedSceneOf(*group);
    ComPtr<CVideoItem> child, sibling;
    for (ComPtr<CVideoItem>* made : {&child, &sibling}) {
        ASSERT_EQ(CreateVideoItem(*made), S_OK);
        (*made)->BindOwnerFromSource(&nested);
        nested.m_items.push_back(*made);
    }
    Direct(true);
    Select({child.Get()});
    ASSERT_EQ(Selection(), std::vector<CVideoItem*>{child.Get()});
    Key(VK_DELETE);
    EXPECT_EQ(std::count(nested.m_items.begin(), nested.m_items.end(), child), 0);
    EXPECT_EQ(std::count(nested.m_items.begin(), nested.m_items.end(), sibling), 1);
    EXPECT_EQ(std::count(Scene()->m_items.begin(), Scene()->m_items.end(), group), 1);
    EXPECT_NE(child->m_scene, &nested);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(app->Scripts(L"AppOnItemRemoved").size(), 1u);
}

TEST_F(WorkspaceKeys, CtrlCCopiesByZOrderAndPasteAddsTheClipboardsItems)
{
    const ComPtr<CVideoItem> low = AddItem(kQuarter), high = AddItem(kQuarter);
    low->m_zOrder = 0;
    high->m_zOrder = 1;
    Direct(true);
    Select({high.Get(), low.Get()});
    Key('C', {VK_CONTROL});
    CString lowText, highText, pasted;
    ASSERT_EQ(low->PropertyCall(L"copy", lowText, 1, 255), S_OK);
    ASSERT_EQ(high->PropertyCall(L"copy", highText, 1, 255), S_OK);
    dlg->GetPasteText(pasted);
    EXPECT_EQ(pasted, lowText + highText);

    Select({});
    Key('V', {VK_CONTROL});
    EXPECT_EQ(Scene()->m_items.size(), 4u);
    Key('V', {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(Scene()->m_items.size(), 6u);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(WorkspaceKeys, EscapeEmptiesTheSelectionInBothModes)
{
    const ComPtr<CVideoItem> item = AddItem(kQuarter);
    for (bool direct : {true, false}) {
        Direct(direct);
        Select({item.Get()});
        Key(VK_ESCAPE);
        EXPECT_TRUE(Selection().empty());
    }
    EXPECT_TRUE(Reports().empty());
}

} // namespace
