// What a source's items draw: the nested scene's region of interest and the
// orientation wrapper around the engine object.
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "core/KRXMLParser.h"
#include "platform/Unknown.h"
#include "sources/OrientationWrapper.h"

#include "SourceWorld.h"

namespace {

class SceneObjectTest : public StandinTest {
protected:
    // Media files play through a graph with one video stream.
    void SetUp() override { StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"streams"), BStr(L"1")); }
};

// A nested-scene source whose engine object was built with one item of its scene
// at the left quarter of the top half.
struct NestedWorld : SourceWorld {
    NestedWorld()
    {
        source->m_type = kSourceNestedScene;
        inner = AddNestedItem({0.25f, 0, 0.75f, 0.5f});
        source->BuildEngineObject(kSourceNestedScene, L"", nullptr);
        built = source->m_lastObjectXml;
    }
    CString LastObjectValue(const wchar_t* path) const { return StandinDocumentValue(EngineObject().Get(), -1, path); }
    ComPtr<CVideoItem> inner;
    CString built;
};

// Counts the changes a scene reports.
struct ChangeCounter : ISceneEvents {
    HRESULT OnSceneChanged(CVideoPlaceConfig*) override
    {
        ++changes;
        return S_OK;
    }
    int changes = 0;
};

TEST_F(SceneObjectTest, RegionFollowsTheNestedSceneItems)
{
    NestedWorld world;
    ASSERT_TRUE(world.source->m_engineObject);
    ChangeCounter outer;
    world.scene->AddListener(&outer);
    std::copy_n(std::initializer_list<float>{0, 0.5f, 0.5f, 1}.begin(), 4, world.inner->m_position);
    // The source hears its own scene's change; the scene that shows the group hears it next.
    world.source->m_nestedScene->NotifySceneChanged();
    world.scene->RemoveListener(&outer);
    EXPECT_EQ(1, outer.changes);
    EXPECT_EQ(L"0.000000000e+00", world.LastObjectValue(L"roi\\left"));
    EXPECT_EQ(L"5.000000000e-01", world.LastObjectValue(L"roi\\top"));
    EXPECT_EQ(L"5.000000000e-01", world.LastObjectValue(L"roi\\right"));
    EXPECT_EQ(L"1.000000000e+00", world.LastObjectValue(L"roi\\bottom"));
    EXPECT_EQ(L"960", world.LastObjectValue(L"bitmapinfoheader\\biWidth"));
    EXPECT_EQ(L"540", world.LastObjectValue(L"bitmapinfoheader\\biHeight"));
    EXPECT_EQ(world.built, world.source->m_lastObjectXml);
    // The scene's size is the source's native size.
    SIZE native{};
    ASSERT_TRUE(world.source->GetNativeSize(native, 1));
    EXPECT_EQ(960, native.cx);
    EXPECT_EQ(540, native.cy);

    // An empty scene shows its whole canvas.
    world.inner->AttachSource(nullptr);
    world.source->m_nestedScene->m_items.clear();
    world.source->m_nestedScene->NotifySceneChanged();
    EXPECT_EQ(L"0.000000000e+00", world.LastObjectValue(L"roi\\top"));
    EXPECT_EQ(L"1.000000000e+00", world.LastObjectValue(L"roi\\right"));
    EXPECT_EQ(L"1.000000000e+00", world.LastObjectValue(L"roi\\bottom"));
}

TEST_F(SceneObjectTest, RegionIsLeftAloneWhereItDoesNotApply)
{
    NestedWorld world;
    const auto reconfigured = [&] {
        long count = 0;
        for (const CString& line : JournalOf(world.EngineObject().Get())) count += line.Find(L"SetObjectXml") == 0;
        return count;
    };
    // Another scene's change is not the source's.
    EXPECT_EQ(S_OK, world.source->OnSceneChanged(world.scene.Get()));
    EXPECT_EQ(0, reconfigured());

    // A transform of an item that shows the source applies the stored region again.
    ASSERT_EQ(S_OK, world.item->UpdateTransform());
    EXPECT_EQ(1, reconfigured());
    EXPECT_EQ(L"2.500000000e-01", world.LastObjectValue(L"roi\\left"));

    // A failing reconfiguration is the result; the last object XML stays.
    ScriptStandin(world.EngineObject().Get(), L"hr:SetObjectXml", L"0x80004005");
    EXPECT_EQ(E_FAIL, world.source->OnSceneChanged(world.source->m_nestedScene.Get()));
    EXPECT_EQ(world.built, world.source->m_lastObjectXml);

    // Without an engine object, or for another kind of source, nothing happens.
    world.source->m_type = kSourceMediaFile;
    EXPECT_EQ(S_OK, world.source->UpdateRegionOfInterest());
    world.source->m_type = kSourceNestedScene;
    world.source->m_engineObject.Reset();
    EXPECT_EQ(S_OK, world.source->OnSceneChanged(world.source->m_nestedScene.Get()));
    EXPECT_EQ(S_OK, world.source->UpdateRegionOfInterest());
}

TEST(OrientationWrapper, UnturnedContentIsWrappedWhole)
{
    EXPECT_EQ(L"<object type=\"scene\">\r\n\t<bitmapinfoheader biWidth=\"1920\" biHeight=\"1080\" aspect_cx=\"0\" "
              L"aspect_cy=\"0\" />\r\n\t<object pos=\"9\" color=\"4294967295\">\r\n\t\t<pos x=\"0\" y=\"0\" cx=\"1\" "
              L"cy=\"1\" rotate=\"0\" />\r\n\t</object>\r\n</object>",
              OrientationWrapperXml({1920, 1080}, {0, 0}, kOrientationLandscape, 0));
    EXPECT_TRUE(OrientationWrapperXml({0, 1080}, {0, 0}, kOrientationLandscape, 0).IsEmpty());
}

// The children of a wrapper: position, crop and whether the child is blurred fill.
struct Child {
    float pos[4];
    float crop[4];
    bool blurred;
};

std::vector<Child> ChildrenOf(const CString& wrapper, CString* canvas = nullptr)
{
    CKRXMLParser2 xml;
    EXPECT_EQ(S_OK, xml.LoadXml(wrapper));
    if (canvas)
        *canvas = xml.GetAttributeValue(L"bitmapinfoheader\\biWidth") + L"x" +
                  xml.GetAttributeValue(L"bitmapinfoheader\\biHeight");
    std::vector<Child> children;
    const wchar_t* posNames[] = {L"x", L"y", L"cx", L"cy"};
    const wchar_t* cropNames[] = {L"left", L"top", L"right", L"bottom"};
    for (UINT index = 0; index < xml.GetCount(L"object"); ++index) {
        Child child{};
        for (int i = 0; i < 4; ++i) {
            child.pos[i] = float(_wtof(xml.GetAttributeValue(FormatString(L"object %u\\pos\\%s", index, posNames[i]))));
            child.crop[i] = float(_wtof(xml.GetAttributeValue(FormatString(L"object %u\\crop\\%s", index, cropNames[i]))));
        }
        child.blurred = xml.GetText(FormatString(L"object %u\\pixelshader", index)) == L"internal:blur16";
        children.push_back(child);
    }
    return children;
}

void ExpectFour(const float* actual, std::initializer_list<float> expected)
{
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(expected.begin()[i], actual[i], 1e-5f) << "value " << i;
}

TEST(OrientationWrapper, PortraitContentOnALandscapeCanvasGetsBlurredSides)
{
    CString canvas;
    const std::vector<Child> children =
        ChildrenOf(OrientationWrapperXml({1920, 1080}, {0, 0}, kOrientationLandscape, 90), &canvas);
    EXPECT_EQ(L"1920x1080", canvas);
    ASSERT_EQ(3u, children.size());
    // The content (1080 x 1920 at x 420, y -420) cut to the canvas height: in the
    // unturned picture that is its middle 1080 columns.
    ExpectFour(children[0].pos, {420.f / 1920, 0, 1080.f / 1920, 1});
    ExpectFour(children[0].crop, {0.21875f, 0, 0.21875f, 0});
    EXPECT_FALSE(children[0].blurred);
    // The strips left and right of it, from the cover (1920 x 3413 at y -1166).
    ExpectFour(children[1].pos, {0, 0, 420.f / 1920, 1});
    ExpectFour(children[2].pos, {1500.f / 1920, 0, 420.f / 1920, 1});
    ExpectFour(children[1].crop, {1166.f / 3413, 1 - 420.f / 1920, 1 - 2246.f / 3413, 0});
    EXPECT_TRUE(children[1].blurred);
    EXPECT_TRUE(children[2].blurred);
}

TEST(OrientationWrapper, CanvasShapes)
{
    struct Case {
        SIZE native, aspect;
        int mode, angle;
        const wchar_t* canvas;
        size_t children;
    } cases[] = {
        // A 16:9 aspect widens 720 x 480 to 853 x 480; turned, it stands in a landscape canvas.
        {{720, 480}, {16, 9}, kOrientationLandscape, 90, L"853x480", 3},
        {{720, 480}, {16, 9}, kOrientationLandscape, 0, L"720x480", 1},
        {{1920, 1080}, {0, 0}, kOrientationPortrait, 0, L"1080x1920", 3},
        {{1920, 1080}, {0, 0}, kOrientationPortrait, -90, L"1080x1920", 1},
        // The content's own shape never needs fill.
        {{1920, 1080}, {0, 0}, kOrientationContentShape, 90, L"1080x1920", 1},
        {{1920, 1080}, {0, 0}, kOrientationContentShape, 180, L"1920x1080", 1},
        {{1920, 1080}, {0, 0}, 5, 270, L"1920x1080", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " angle " << c.angle);
        CString canvas;
        EXPECT_EQ(c.children, ChildrenOf(OrientationWrapperXml(c.native, c.aspect, c.mode, c.angle), &canvas).size());
        EXPECT_EQ(CString(c.canvas), canvas);
    }
}

// Follows a source's scene object, as an output does.
class CTestFollower final : public CUnknown, public IVideoSourceDuplicationCB {
public:
    explicit CTestFollower(HRESULT answer) : CUnknown(L"follower", nullptr), m_answer(answer) {}
    CORVIX_DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IVideoSourceDuplicationCB))
            return GetInterface(static_cast<IVideoSourceDuplicationCB*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP OnSceneObjectChanged(const wchar_t* id, IUnknown* source) override
    {
        m_ids.push_back(id);
        m_source = source;
        return m_answer;
    }
    HRESULT m_answer;
    std::vector<CString> m_ids;
    IUnknown* m_source = nullptr;
};

ComPtr<IVideoSourceDuplicationCB> AddFollower(CVideoSource& source, CTestFollower*& follower, HRESULT answer)
{
    follower = new CTestFollower(answer);
    ComPtr<IVideoSourceDuplicationCB> callback;
    follower->NonDelegatingQueryInterface(__uuidof(IVideoSourceDuplicationCB), callback.PutVoid());
    source.m_duplicationCallbacks.push_back(callback);
    return callback;
}

TEST_F(SceneObjectTest, OrientationWrapperIsWhatTheItemsDraw)
{
    SourceWorld world;
    ASSERT_EQ(S_OK, world.source->BuildEngineObject(kSourceMediaFile, L"C:\\clip.mp4", nullptr));
    CTestFollower *kept = nullptr, *gone = nullptr;
    const auto keptHold = AddFollower(*world.source, kept, S_OK);
    const auto goneHold = AddFollower(*world.source, gone, RPC_E_DISCONNECTED);

    // Without orientation the items draw the engine object.
    ASSERT_EQ(S_OK, world.source->BuildOrientationObject());
    EXPECT_EQ(world.source->m_engineObject.Get(), world.source->m_sceneObject.Get());
    EXPECT_EQ(L"obj-test", world.source->m_sceneObjectId);
    EXPECT_EQ(1u, world.source->m_duplicationCallbacks.size());
    EXPECT_EQ(std::vector<CString>{L"obj-test"}, gone->m_ids);

    // Turned, they draw the wrapper, which draws the engine object.
    world.source->m_orEnable = 1;
    world.source->m_orAngle = 90;
    ScriptStandin(world.EngineObject().Get(), L"size:NativeSize", L"1920,1080");
    ASSERT_EQ(S_OK, world.source->BuildOrientationObject());
    ASSERT_TRUE(world.source->m_sceneObject);
    EXPECT_NE(world.source->m_engineObject.Get(), world.source->m_sceneObject.Get());
    EXPECT_EQ(L"obj-test-rotate", world.source->m_sceneObjectId);
    EXPECT_EQ(L"obj-test-rotate", DocumentValue(world, L"id"));
    EXPECT_EQ(L"obj-test", DocumentValue(world, L"object 0\\id"));
    EXPECT_EQ(L"obj-test", DocumentValue(world, L"object 2\\id"));
    EXPECT_EQ((std::vector<CString>{L"obj-test", L"obj-test-rotate"}), kept->m_ids);
    EXPECT_EQ(static_cast<IUnknown*>(world.source.Get()), kept->m_source);

    // Until the engine object knows its size there is nothing to draw.
    ScriptStandin(world.EngineObject().Get(), L"hr:GetSizeParameter", L"0x80004005");
    ASSERT_EQ(S_OK, world.source->BuildOrientationObject());
    EXPECT_FALSE(world.source->m_sceneObject);
    EXPECT_EQ(L"obj-test-rotate", world.source->m_sceneObjectId);
}

} // namespace
