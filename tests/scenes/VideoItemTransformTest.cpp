#include "common/Test.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

// A 16:9 output and an item in a scene it owns, showing a 1920 x 1080 picture.
struct OwnedItem {
    OwnedItem()
    {
        dlg.m_mixerSize = {1920, 1080};
        CVideoPlaceConfig::CreateInstance(scene);
        CreateVideoItem(item);
        scene->m_items.push_back(item);
        item->BindOwnerFromSource(scene);
        scene->BindOwner(&dlg);
        item->m_source->m_type = kSourceWorkspace;
        item->m_source->m_nativeSize = {1920, 1080};
    }
    void SetPosition(std::initializer_list<float> rect) { std::copy(rect.begin(), rect.end(), item->m_position); }
    CCorvixMavrenDlg dlg;
    ComPtr<CVideoPlaceConfig> scene;
    ComPtr<CVideoItem> item;
};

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

} // namespace
