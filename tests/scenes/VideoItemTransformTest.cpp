#include "common/StandinAccess.h"
#include "common/Test.h"
#include "interfaces/RenderEngine.h"
#include "platform/BStr.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/OwnedItem.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

void ExpectRect(const float* actual, std::initializer_list<float> expected)
{
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected.begin()[i], 1e-6f) << "edge " << i;
}

TEST(VideoItemTransform, KeepAspectCentresThePictureWithBarsOnlyForAnOpaqueEnoughBorder)
{
    OwnedItem s;
    CVideoItem& item = *s.item;
    s.SetPosition({0.125f, 0, 0.875f, 1});  // 4:3 on the output
    item.m_keepAr = 1;
    item.m_border = 0x7F000000;
    ASSERT_HRESULT_SUCCEEDED(item.UpdateTransform());
    ExpectRect(item.m_displayedRect, {0.125f, 0.125f, 0.875f, 0.875f});
    ExpectRect(item.m_targetRect, {0.125f, 0, 0.875f, 1});
    ExpectRect(item.m_fittedTargetRect, {0.125f, 0.125f, 0.875f, 0.875f});
    EXPECT_TRUE(item.m_letterboxBars.empty());
    EXPECT_TRUE(item.m_quadVertices.empty());

    item.m_border = static_cast<int32_t>(0x80000000u);
    item.m_offsetX = 0.5f;  // half the rectangle's width, bars included
    ASSERT_HRESULT_SUCCEEDED(item.UpdateTransform());
    ASSERT_EQ(item.m_letterboxBars.size(), 2u);
    ExpectRect(item.m_letterboxBars[0].data(), {0.5f, 0, 1.25f, 0.125f});
    ExpectRect(item.m_letterboxBars[1].data(), {0.5f, 0.875f, 1.25f, 1});
    ExpectRect(item.m_displayedRect, {0.5f, 0.125f, 1.25f, 0.875f});

    // Without keep-aspect the whole rectangle is drawn.
    item.m_keepAr = 0;
    item.m_offsetX = 0;
    ASSERT_HRESULT_SUCCEEDED(item.UpdateTransform());
    ExpectRect(item.m_displayedRect, {0.125f, 0, 0.875f, 1});
    ExpectRect(item.m_fittedTargetRect, {0.125f, 0, 0.875f, 1});
    EXPECT_TRUE(item.m_letterboxBars.empty());
}

// An item added to fit its source takes the fitted rectangle as its place once,
// at the first transform that knows the picture's size; a later place stays.
TEST(VideoItemTransform, AnItemAddedToFitItsSourceTakesTheFittedRectangleOnce)
{
    OwnedItem s;
    CVideoItem& item = *s.item;
    s.SetPosition({0.125f, 0, 0.875f, 1});  // 4:3 on the output, for a 16:9 picture
    item.m_fitToNativeSize = 1;
    ASSERT_HRESULT_SUCCEEDED(item.UpdateTransform());
    EXPECT_EQ(item.m_fitToNativeSize, 0);
    ExpectRect(item.GetPresetPos(), {0.125f, 0.125f, 0.875f, 0.875f});

    s.SetPosition({0.125f, 0, 0.875f, 1});
    ASSERT_HRESULT_SUCCEEDED(item.UpdateTransform());
    ExpectRect(item.GetPresetPos(), {0.125f, 0, 0.875f, 1});
}

TEST(VideoItemTransform, CropAndCanvasTurnChangeThePictureBeingFitted)
{
    OwnedItem s;
    CVideoItem& item = *s.item;
    s.SetPosition({0, 0, 1, 1});
    item.m_rotateCanvas = 90;  // stands 9:16, so bars left and right
    ASSERT_HRESULT_SUCCEEDED(item.UpdateTransform());
    const float width = 0.31640625f;  // (9/16) / (16/9)
    ExpectRect(item.m_displayedRect, {(1 - width) / 2, 0, (1 + width) / 2, 1});

    item.m_rotateCanvas = 0;
    item.m_crop[0] = 0.25f;
    item.m_crop[2] = 0.75f;  // nothing left across: no fit this time
    ASSERT_HRESULT_SUCCEEDED(item.UpdateTransform());
    ExpectRect(item.m_displayedRect, {0, 0, 1, 1});
}

TEST(VideoItemTransform, RotationsAreStoredNormalisedAndTurnTheQuad)
{
    OwnedItem s;
    CVideoItem& item = *s.item;
    s.SetPosition({0.25f, 0.25f, 0.75f, 0.75f});
    item.m_keepAr = 0;
    item.m_rotateX = 370;
    item.m_rotateY = -190;  // the remainder keeps its sign
    ASSERT_HRESULT_SUCCEEDED(item.UpdateTransform());
    EXPECT_EQ(item.m_rotateX, 10);
    EXPECT_EQ(item.m_rotateY, -190);
    ASSERT_EQ(item.m_quadVertices.size(), 12u);

    // A half turn about Z swaps the corners about the centre.
    item.m_rotateX = item.m_rotateY = 0;
    item.m_rotateZ = 540;
    ASSERT_HRESULT_SUCCEEDED(item.UpdateTransform());
    EXPECT_EQ(item.m_rotateZ, -180);
    ASSERT_EQ(item.m_quadVertices.size(), 12u);
    EXPECT_NEAR(item.m_quadVertices[0], 0.75f, 1e-6f);  // top-left corner now bottom right
    EXPECT_NEAR(item.m_quadVertices[1], 0.75f, 1e-6f);

    // Without an owner there is no output size to turn in: the item stays flat.
    ComPtr<CVideoItem> loose;
    ASSERT_HRESULT_SUCCEEDED(CreateVideoItem(loose));
    loose->m_rotateZ = 30;
    ASSERT_HRESULT_SUCCEEDED(loose->UpdateTransform());
    EXPECT_TRUE(loose->m_quadVertices.empty());
}

TEST(VideoItemTransform, QuarterTurnsAndMirrorsOfUnitRectangles)
{
    const float rect[4] = {0.1f, 0.2f, 0.3f, 0.5f};
    struct Case {
        int32_t degrees;
        std::initializer_list<float> expected;
    } turns[] = {
        {90, {0.5f, 0.1f, 0.8f, 0.3f}},
        {450, {0.5f, 0.1f, 0.8f, 0.3f}},
        {180, {0.7f, 0.5f, 0.9f, 0.8f}},
        {270, {0.2f, 0.7f, 0.5f, 0.9f}},
        {-90, {0.1f, 0.2f, 0.3f, 0.5f}},  // not a quarter turn
    };
    for (const Case& c : turns) {
        float turned[4] = {rect[0], rect[1], rect[2], rect[3]};
        RotateNormalizedRect(turned, c.degrees);
        SCOPED_TRACE(c.degrees);
        ExpectRect(turned, c.expected);
    }

    ComPtr<CVideoItem> item;
    ASSERT_HRESULT_SUCCEEDED(CreateVideoItem(item));
    struct Mirror {
        int32_t x, y, z;
        bool horizontal, vertical;
    } mirrors[] = {
        {0, 0, 0, false, false},     {100, 0, 0, false, true}, {-100, 0, 0, false, true},
        {0, 91, 0, true, false},     {0, 90, 0, false, false}, {0, 0, 180, true, true},
        {100, 100, 180, false, false},
    };
    for (const Mirror& m : mirrors) {
        item->m_rotateZ = m.z;
        bool horizontal, vertical;
        item->GetMirrorFlags(m.x, m.y, horizontal, vertical);
        EXPECT_EQ(horizontal, m.horizontal) << m.x << "," << m.y << "," << m.z;
        EXPECT_EQ(vertical, m.vertical) << m.x << "," << m.y << "," << m.z;
    }
}

TEST(VideoItemTransform, NestedSceneRectanglesMapToTheVisibleBoxAndBack)
{
    ComPtr<CVideoItem> group, inner;
    ASSERT_HRESULT_SUCCEEDED(CreateVideoItem(group));
    ASSERT_HRESULT_SUCCEEDED(CreateVideoItem(inner));
    group->m_source->m_type = kSourceNestedScene;
    CVideoPlaceConfig& nested = *group->m_source->m_nestedScene;

    // An empty nested scene maps through the unit rectangle: only turns and mirrors.
    float rect[4] = {0.1f, 0.2f, 0.5f, 0.6f};
    group->MapRectFromSceneSource(rect, 0, 0);
    ExpectRect(rect, {0.1f, 0.2f, 0.5f, 0.6f});
    group->MapRectFromSceneSource(rect, 100, 0);
    ExpectRect(rect, {0.1f, 0.4f, 0.5f, 0.8f});

    const float box[4] = {0.25f, 0.25f, 0.75f, 0.5f};
    std::copy(box, box + 4, inner->m_position);
    nested.m_items.push_back(inner);
    float bounds[4];
    EXPECT_TRUE(nested.GetItemsBounds(bounds));
    ExpectRect(bounds, {0.25f, 0.25f, 0.75f, 0.5f});

    const float canvas[4] = {0.1f, 0.2f, 0.5f, 0.6f};
    std::copy(canvas, canvas + 4, rect);
    group->MapRectFromSceneSource(rect, 0, 0);
    ExpectRect(rect, {0.2f, 0.3f, 0.4f, 0.4f});
    group->UnmapRectFromSceneSource(rect, 0, 0);
    ExpectRect(rect, {0.1f, 0.2f, 0.5f, 0.6f});

    // The same round trip through a canvas turn and a mirror.
    group->m_rotateCanvas = 90;
    std::copy(canvas, canvas + 4, rect);
    group->MapRectFromSceneSource(rect, 0, 180);
    group->UnmapRectFromSceneSource(rect, 0, 180);
    ExpectRect(rect, {0.1f, 0.2f, 0.5f, 0.6f});

    // Storing a visible box writes the canvas that shows it.
    group->m_rotateCanvas = 0;
    const float visible[4] = {0.2f, 0.3f, 0.4f, 0.4f};
    group->SetEffectiveRectFromScene(visible);
    ExpectRect(group->m_position, {0.1f, 0.2f, 0.5f, 0.6f});

    // A flat rectangle has no frame to recover.
    float flat[4] = {0.3f, 0.3f, 0.3f, 0.6f};
    group->UnmapRectFromSceneSource(flat, 0, 0);
    ExpectRect(flat, {0, 0, 1, 1});
    nested.m_items.clear();
}

TEST(VideoItemTransform, CanvasRectanglesOfANestedSceneMapThroughTheDisplayedBox)
{
    ComPtr<CVideoItem> group, inner;
    ASSERT_HRESULT_SUCCEEDED(CreateVideoItem(group));
    ASSERT_HRESULT_SUCCEEDED(CreateVideoItem(inner));
    group->m_source->m_type = kSourceNestedScene;
    const float box[4] = {0.25f, 0.25f, 0.75f, 0.75f};
    std::copy(box, box + 4, inner->m_position);
    group->m_source->m_nestedScene->m_items.push_back(inner);
    const float displayed[4] = {0, 0, 0.5f, 0.5f};
    std::copy(displayed, displayed + 4, group->m_displayedRect);

    float rect[4] = {0.25f, 0.25f, 0.5f, 0.75f};  // left half of the visible box
    group->MapRectOutOfNestedScene(rect);
    ExpectRect(rect, {0, 0, 0.25f, 0.5f});
    group->MapRectIntoNestedScene(rect);
    ExpectRect(rect, {0.25f, 0.25f, 0.5f, 0.75f});

    group->m_rotateY = 180;  // seen from behind: the left half shows on the right
    group->MapRectOutOfNestedScene(rect);
    ExpectRect(rect, {0.25f, 0, 0.5f, 0.5f});
    group->MapRectIntoNestedScene(rect);
    ExpectRect(rect, {0.25f, 0.25f, 0.5f, 0.75f});

    // Around a turn of the canvas the visible box stays where it was.
    group->m_rotateY = 0;
    const float canvas[4] = {0, 0, 0.8f, 0.4f};
    std::copy(canvas, canvas + 4, group->m_position);
    float before[4];
    group->GetEffectiveRect(before);
    group->ToSceneSourceSpace();
    group->m_rotateCanvas = 180;
    group->FromSceneSourceSpace();
    float after[4];
    group->GetEffectiveRect(after);
    ExpectRect(after, {before[0], before[1], before[2], before[3]});
    group->m_source->m_nestedScene->m_items.clear();
}

TEST(VideoItemTransform, CropsTurnAndMirrorIntoScreenOrientationAndBack)
{
    ComPtr<CVideoItem> item;
    ASSERT_HRESULT_SUCCEEDED(CreateVideoItem(item));
    struct Case {
        int32_t canvas, rotateY;
        std::initializer_list<float> screen;
    } cases[] = {
        {0, 0, {0.1f, 0.2f, 0.3f, 0.4f}},
        {90, 0, {0.4f, 0.1f, 0.2f, 0.3f}},
        {180, 0, {0.3f, 0.4f, 0.1f, 0.2f}},
        {270, 0, {0.2f, 0.3f, 0.4f, 0.1f}},
        {90, 180, {0.2f, 0.1f, 0.4f, 0.3f}},  // the mirror swaps left and right after the turn
    };
    for (const Case& c : cases) {
        item->m_rotateCanvas = c.canvas;
        item->m_rotateY = c.rotateY;
        float crop[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        SCOPED_TRACE(c.canvas);
        item->RotateCropOut(crop);
        ExpectRect(crop, c.screen);
        item->RotateCropIn(crop);
        ExpectRect(crop, {0.1f, 0.2f, 0.3f, 0.4f});
    }
}

TEST(VideoItemTransform, SizesOfThePictureFollowCropAndCanvasTurn)
{
    OwnedItem s;
    CVideoItem& item = *s.item;
    s.SetPosition({0, 0, 0.5f, 0.5f});
    item.m_crop[0] = 0.25f;
    item.m_crop[2] = 0.25f;
    SIZE size{};
    EXPECT_TRUE(item.GetNativeSizeInt(size, 1));
    EXPECT_EQ(size.cx, 960);
    EXPECT_EQ(size.cy, 1080);
    EXPECT_TRUE(item.GetNativeSizeInt(size, 0));
    EXPECT_EQ(size.cx, 1920);
    const SIZE full = item.GetFullPixelSize();  // 960 x 540 shown of half the width
    EXPECT_EQ(full.cx, 1920);
    EXPECT_EQ(full.cy, 540);

    item.m_rotateCanvas = 270;
    EXPECT_TRUE(item.GetNativeSizeInt(size, 1));
    EXPECT_EQ(size.cx, 1080);
    EXPECT_EQ(size.cy, 960);

    item.m_crop[2] = 0.75f;  // nothing left across
    EXPECT_FALSE(item.GetNativeSizeInt(size, 1));
}

class VideoItemNativeSize : public StandinTest {};

TEST_F(VideoItemNativeSize, OnlyTheSizesForFittingTakeTheSourcesAspectRatio)
{
    OwnedItem s;
    ComPtr<IRenderEngine> engine;
    ASSERT_EQ(engine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    CVideoSource& source = *s.item->m_source;
    ASSERT_EQ(engine->CreateObject(BStr(L"<object id=\"anamorphic\" type=\"video\" />"), nullptr,
                                   source.m_sceneObject.Put()),
              S_OK);
    const ComPtr<IStandinControl> object = ControlOf(source.m_sceneObject.Get());
    ASSERT_EQ(ScriptStandin(object.Get(), L"size:NativeSize", L"720,576"), S_OK);
    ASSERT_EQ(ScriptStandin(object.Get(), L"size:AspectRatio", L"1024,576"), S_OK);
    SIZE size{};
    ASSERT_TRUE(s.item->GetNativeSizeInt(size, 0));
    EXPECT_EQ(size.cx, 720);
    ASSERT_TRUE(s.item->GetNativeSizeInt(size, 1));
    EXPECT_EQ(size.cx, 1024);
    EXPECT_EQ(size.cy, 576);
}

TEST(VideoItemTransform, ChildrenTakeTheParentsPlaceBeforeTheParentIsTransformed)
{
    OwnedItem s;
    CVideoItem& item = *s.item;
    s.SetPosition({0.1f, 0.2f, 0.6f, 0.7f});
    item.m_rotateX = 370;
    item.m_border = 0x11223344;
    item.m_source->m_volume = 35;
    item.m_transitionEasing = "easeInQuad";
    item.m_fromState.m_alpha = 7;
    item.BeginShowHideEffect(1, -1, 500, 900);
    ComPtr<CVideoItem> child;
    ASSERT_HRESULT_SUCCEEDED(CreateVideoItem(child));
    child->m_crop[0] = 0.5f;
    item.m_children.push_back(child);

    ASSERT_HRESULT_SUCCEEDED(item.UpdateTransform());
    ExpectRect(child->m_position, {0.1f, 0.2f, 0.6f, 0.7f});
    ExpectRect(child->m_targetRect, {0.1f, 0.2f, 0.6f, 0.7f});
    EXPECT_EQ(child->m_rotateX, 10);  // copied, then normalised by its own transform
    EXPECT_EQ(child->m_cropAn, 0);
    EXPECT_EQ(child->m_crop[0], 0.5f);  // its own crop stays
    EXPECT_EQ(child->m_border, 0x11223344);
    EXPECT_EQ(child->m_source->m_volume, 35);
    EXPECT_EQ(child->m_transitionEasing, "easeInQuad");
    EXPECT_EQ(child->m_fromState.m_alpha, 7);
    // The replacement plays the parent's show/hide effect with it.
    EXPECT_EQ(child->m_itemTransitionRunning, item.m_itemTransitionRunning);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ((&child->m_itemTransitionRegisters[0][0])[i], (&item.m_itemTransitionRegisters[0][0])[i]) << i;
    EXPECT_EQ(child->m_effectStartTime, 500);
    EXPECT_EQ(child->m_effectEndTime, 900);
}

TEST(VideoItemTransform, ViewAspectOperations)
{
    using Operation = void (*)(float&, float&, float, float, float, float);
    // A 2:1 picture in a square area: k = 2.
    struct Case {
        Operation operation;
        float x, y, expectedX, expectedY;
    } cases[] = {
        {AspectHeightFromWidth, 4, 9, 4, 2},
        {AspectWidthFromHeight, 9, 3, 6, 3},
        {AspectFitInside, 4, 4, 4, 2},
        {AspectFitInside, 4, 1, 2, 1},
        {AspectFitOutside, 4, 4, 8, 4},
        {AspectFitOutside, 4, 1, 4, 2},
    };
    for (const Case& c : cases) {
        float x = c.x, y = c.y;
        c.operation(x, y, 200, 100, 50, 50);
        EXPECT_FLOAT_EQ(x, c.expectedX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(y, c.expectedY) << c.x << "," << c.y;
        x = c.x, y = c.y;
        c.operation(x, y, 200, 0, 50, 50);  // a flat picture changes nothing
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

} // namespace
