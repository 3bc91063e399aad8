#include <shlwapi.h>

#include <string>

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "core/Base64Codec.h"
#include "core/DibImage.h"
#include "core/StringHelpers.h"
#include "interfaces/RenderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/SceneActivator.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

class SceneObject : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(window.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        window.m_settings.m_renderWidth = 1280, window.m_settings.m_renderHeight = 720;
        ASSERT_EQ(window.m_scenes.EnsureSceneCount(1), S_OK);
        scene = window.m_scenes.m_scenes.front();
    }
    void TearDown() override
    {
        scene.Reset();
        StandinTest::TearDown();
    }

    // The stand-in's record of the engine object of that id; null when none was made.
    ComPtr<IStandinControl> EngineObject(const CString& id)
    {
        ComPtr<IUnknown> found;
        ControlOf(window.m_renderEngine.Get())->FindObject(BStr(FormatString(L"object:%s", id)), found.Put());
        return ControlOf(found.Get());
    }
    // Which of the scene's three objects live: scene, scene-objects, duplicate.
    CString LiveObjects()
    {
        CString live;
        for (const CString& id : {scene->GetRenderId(), scene->GetObjectRenderId(), scene->GetObjectDupRenderId()}) {
            const ComPtr<IStandinControl> object = EngineObject(id);
            live += object && object->IsAlive() == S_OK ? L"1" : L"0";
        }
        return live;
    }

    CCorvixMavrenDlg window;
    ComPtr<CVideoPlaceConfig> scene;
};

TEST_F(SceneObject, HoldersActivateAndShowTheSceneAndTheLastOneReleasesItsObjects)
{
    CVideoPlaceConfigActivator view, duplicate;
    EXPECT_TRUE(view.Set(scene.Get(), 0));
    EXPECT_EQ(LiveObjects(), CString(L"011"));  // active, not shown
    EXPECT_FALSE(duplicate.Set(scene.Get(), 1));
    EXPECT_EQ(scene->m_activationCount, 2);
    EXPECT_EQ(scene->m_showCount, 1);
    EXPECT_EQ(LiveObjects(), CString(L"111"));
    const ComPtr<IStandinControl> sceneObject = EngineObject(scene->GetRenderId());
    EXPECT_EQ(StandinDocumentValue(sceneObject.Get(), 0, L"bitmapinfoheader\\biWidth"), CString(L"1280"));
    EXPECT_EQ(StandinDocumentValue(sceneObject.Get(), 0, L"params\\msaasample"), CString(L"1"));

    // A change with the same output header only hands the objects their new XML.
    ASSERT_EQ(sceneObject->ClearJournal(), S_OK);
    scene->NotifySceneChanged();
    const std::vector<CString> calls = JournalOf(sceneObject.Get());
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], CString(L"GetParameter(opt)"));
    EXPECT_TRUE(StringStartsWith(calls[1], FormatString(L"SetParameter(objects, <object id=\"%s\"", scene->GetRenderId())));

    EXPECT_TRUE(view.Set(nullptr, 0));  // the other holder still shows it
    EXPECT_EQ(LiveObjects(), CString(L"111"));
    duplicate.Reset();
    EXPECT_EQ(scene->m_activationCount, 0);
    EXPECT_EQ(scene->m_showCount, 0);
    EXPECT_EQ(LiveObjects(), CString(L"000"));
}

TEST_F(SceneObject, ThumbnailOfAnInactiveSceneIsAJpegRenderedOnce)
{
    const ComPtr<IStandinControl> engine = ControlOf(window.m_renderEngine.Get());
    CString thumbnail;
    scene->GetThumbnail(thumbnail);
    ASSERT_FALSE(thumbnail.IsEmpty());
    EXPECT_EQ(scene->m_activationCount, 0);
    // Held for the thumbnail without being shown: no scene object was made.
    EXPECT_FALSE(EngineObject(scene->GetRenderId()));
    EXPECT_EQ(LiveObjects(), CString(L"000"));

    const std::string base64 = ToUtf8(thumbnail);
    std::string bytes(CBase64Codec::GetDecodedLength(base64.size()), '\0');
    size_t length = bytes.size();
    ASSERT_EQ(CBase64Codec().DecodeBlock(base64.data(), base64.size(), reinterpret_cast<BYTE*>(bytes.data()), &length), S_OK);
    ASSERT_GT(length, 3u);
    EXPECT_EQ(bytes.substr(0, 3), std::string("\xFF\xD8\xFF"));
    ComPtr<IStream> stream;
    stream.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), UINT(length)));
    CDibImage picture;
    ASSERT_EQ(picture.Load(stream.Get()), S_OK);
    EXPECT_EQ(picture.Width(), 320);
    EXPECT_EQ(picture.Height(), 180);

    // The stored text comes back without rendering again.
    const size_t created = JournalOf(engine.Get()).size();
    CString again;
    scene->GetThumbnail(again);
    EXPECT_EQ(again, thumbnail);
    EXPECT_EQ(JournalOf(engine.Get()).size(), created);
}

TEST_F(SceneObject, ThumbnailFailuresKeepTheStoredText)
{
    scene->m_thumbnail = L"old";
    CString out = L"untouched";
    ComPtr<CVideoPlaceConfig> unowned;
    ASSERT_EQ(CVideoPlaceConfig::CreateInstance(unowned), S_OK);
    EXPECT_EQ(unowned->CreateThumbnail(out, 320, 180), E_UNEXPECTED);
    EXPECT_EQ(scene->CreateThumbnail(out, 0, 180), E_INVALIDARG);
    ASSERT_EQ(StandinRegistry()->ScriptNext(BStr(L"object"), BStr(L"answer:stats\\frames"), BStr(L"0")), S_OK);
    EXPECT_EQ(scene->RefreshThumbnail(0), HRESULT(0x8004022EL));  // no frame within the wait
    EXPECT_EQ(scene->RefreshThumbnail(1), S_FALSE);                // thumbnails not enabled
    EXPECT_EQ(scene->m_thumbnail, CString(L"old"));
    window.m_renderEngine.Reset();
    EXPECT_EQ(scene->CreateThumbnail(out, 320, 180), E_UNEXPECTED);
    EXPECT_EQ(out, CString(L"untouched"));
}

TEST_F(SceneObject, ItemLookupSearchesOneLevelOfGroups)
{
    const auto addItem = [](CVideoPlaceConfig& into, uint32_t type) {
        ComPtr<CVideoItem> item;
        CreateVideoItem(item);
        item->GetSource()->m_type = type;
        item->BindOwnerFromSource(&into);
        into.m_items.push_back(item);
        return item;
    };
    const ComPtr<CVideoItem> group = addItem(*scene, kSourceNestedScene);
    CVideoPlaceConfig& inner = *group->GetSource()->m_nestedScene;
    const ComPtr<CVideoItem> child = addItem(inner, kSourceNestedScene);
    const ComPtr<CVideoItem> grandchild = addItem(*child->GetSource()->m_nestedScene, kSourcePicture);

    ComPtr<CVideoItem> found;
    EXPECT_FALSE(scene->FindItemByGuid(found, child->m_id, false));
    EXPECT_TRUE(scene->FindItemByGuid(found, child->m_id, true));
    EXPECT_EQ(found.Get(), child.Get());
    EXPECT_FALSE(scene->FindItemByGuid(found, grandchild->m_id, true));
    CString id;
    FormatGuid(id, group->m_id);
    EXPECT_TRUE(scene->FindItemById(found, id, false));
    EXPECT_FALSE(scene->FindItemById(found, L"not a guid", true));
    EXPECT_FALSE(found);
    EXPECT_EQ(scene->FindSceneSourceItem(found, child.Get()), 1);
    EXPECT_EQ(found.Get(), group.Get());
    EXPECT_EQ(scene->FindSceneSourceItem(found, group.Get()), 0);  // an item of this scene
}

} // namespace
