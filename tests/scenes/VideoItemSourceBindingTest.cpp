#include <algorithm>

#include "common/SceneChangeCounter.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/SceneActivator.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

// A scene of a main window with a stand-in render engine, whose local pages
// live in a scratch folder.
struct OwnedScene {
    OwnedScene()
    {
        dlg.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER);
        dlg.m_resPath = pages.Path();
        CVideoPlaceConfig::CreateInstance(scene);
        scene->BindOwner(&dlg);
    }
    ComPtr<CVideoItem> AddItem()
    {
        ComPtr<CVideoItem> item;
        CreateVideoItem(item);
        scene->m_items.push_back(item);
        item->BindOwnerFromSource(scene);
        return item;
    }
    CString PagePath(const wchar_t* name)
    {
        const CString path = pages.File(name);
        WriteFileBytes(path, "<html></html>");
        return path;
    }
    ScratchFolder pages;
    CCorvixMavrenDlg dlg;
    ComPtr<CVideoPlaceConfig> scene;
};

LONG AliveObjects()
{
    LONG count = 0, alive = 0;
    StandinRegistry()->GetCount(BStr(L"object"), &count);
    for (LONG i = 0; i < count; ++i)
        if (FindStandin(L"object", i)->IsAlive() == S_OK) ++alive;
    return alive;
}

LONG CreatedObjects()
{
    LONG count = 0;
    StandinRegistry()->GetCount(BStr(L"object"), &count);
    return count;
}

class VideoItemSourceBinding : public StandinTest {};

TEST_F(VideoItemSourceBinding, ASharedSourceRunsWhileAnyOfItsItemsUsesIt)
{
    OwnedScene s;
    ComPtr<CVideoItem> first = s.AddItem(), second = s.AddItem();
    CVideoSource& source = *first->GetSource();
    source.m_type = kSourceWebPage;
    source.m_item = L"https://example.invalid/";
    second->AttachSource(&source);

    ASSERT_HRESULT_SUCCEEDED(first->ReloadSource(false));
    ASSERT_HRESULT_SUCCEEDED(second->ReloadSource(false));  // the second user does not connect again
    EXPECT_EQ(source.m_useCount, 2);
    EXPECT_EQ(CreatedObjects(), 1);
    EXPECT_EQ(AliveObjects(), 1);

    first->Deactivate();
    EXPECT_EQ(source.m_useCount, 1);
    EXPECT_EQ(AliveObjects(), 1);
    second->Deactivate();
    EXPECT_EQ(source.m_useCount, 0);
    EXPECT_EQ(AliveObjects(), 0);  // the last user disconnected it
    EXPECT_EQ(CreatedObjects(), 1);

    // A forced reload connects again even for a later user.
    first->ReloadSource(false);
    second->ReloadSource(true);
    EXPECT_EQ(CreatedObjects(), 3);
    EXPECT_EQ(AliveObjects(), 1);
    // Leaving the source gives its use back.
    first->AttachSource(nullptr);
    second->AttachSource(nullptr);
    EXPECT_EQ(source.m_useCount, 0);
    EXPECT_EQ(AliveObjects(), 0);
}

// What an item and the pages see of a capture device in each state of the
// device's shared entry: a placeholder page (none while it runs or after the
// watchdog dropped it) and the source's "activestate".
TEST_F(VideoItemSourceBinding, ACaptureDeviceShowsThePlaceholderAndActiveStateOfItsEntrysState)
{
    OwnedScene s;
    const CString noCam = s.PagePath(L"nocam.html"), noSignal = s.PagePath(L"nosignal.html"),
                  restarting = s.PagePath(L"devrestart.html");
    ComPtr<CVideoItem> item = s.AddItem();
    CVideoSource& source = *item->GetSource();
    source.m_type = kSourceDevice;
    source.m_item = L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825#cam";
    CString id;
    source.MakeObjectId(id);
    ExtSourceEntry& device = s.dlg.m_preloadedSources[id];
    device.m_kind = L"moniker";

    const struct {
        uint8_t entryState;
        const wchar_t* activeState;
        CString page;  // empty: no child
    } cases[] = {
        {0, L"not_present", noCam},  {2, L"no_signal", noSignal}, {3, L"restarting", restarting},
        {4, L"unknown:5", L""},      {1, L"active", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entryState);
        device.m_state = c.entryState;
        ASSERT_HRESULT_SUCCEEDED(item->ReloadSource(true));  // connecting takes the entry's state
        if (c.page.IsEmpty()) {
            EXPECT_TRUE(item->m_children.empty());
        } else {
            ASSERT_EQ(item->m_children.size(), 1u);
            EXPECT_EQ(item->m_children[0]->GetSource()->m_item, c.page);
            EXPECT_EQ(item->m_children[0]->GetSource()->m_type, static_cast<uint32_t>(kSourceWebPage));
        }
        EXPECT_EQ(item->m_activeChild, c.page.IsEmpty() ? 0 : 1);
        CString state;
        EXPECT_EQ(source.PropertyCall(L"prop:activestate", state, 1, 255), S_OK);
        EXPECT_EQ(state, c.activeState);
    }
    item->Deactivate();
    CString state;
    source.PropertyCall(L"prop:activestate", state, 1, 255);
    EXPECT_EQ(state, L"not_active");
}

// A scene source without its scene and a game source without its game show the
// page or picture that stands in for them; without one the source is not ready.
TEST_F(VideoItemSourceBinding, SceneAndGameSourcesShowTheirStandInUntilTheyHaveAPicture)
{
    OwnedScene s;
    const CString noScene = s.PagePath(L"noscene.html");
    const CString logo = s.PagePath(L"logo.html");
    const struct {
        uint32_t type;
        const wchar_t* path;
        CString child;
        int32_t ready;
    } cases[] = {
        {kSourceSceneById, L"ix", noScene, 1},
        {kSourceGame, L"<src pid=\"0\" imagename=\"nothere.exe\" replace=\"logo.html\" />", logo, 1},
        {kSourceGame, L"<src pid=\"0\" imagename=\"nothere.exe\" />", L"", 0},
    };
    for (const auto& c : cases) {
        ComPtr<CVideoItem> item = s.AddItem();
        CVideoSource& source = *item->GetSource();
        source.m_type = c.type;
        source.m_item = c.path;
        ASSERT_HRESULT_SUCCEEDED(item->ReloadSource(false)) << c.path;
        if (c.child.IsEmpty()) {
            EXPECT_TRUE(item->m_children.empty()) << c.path;
        } else {
            ASSERT_EQ(item->m_children.size(), 1u) << c.path;
            EXPECT_EQ(item->m_children[0]->GetSource()->m_item, c.child) << c.path;
        }
        EXPECT_EQ(item->m_activeChild, c.child.IsEmpty() ? 0 : 1) << c.path;
        EXPECT_EQ(source.m_displayFlags[1], c.ready) << c.path;
        item->AttachSource(nullptr);
    }
}

// Changing a device source to another device moves all its items to one source
// of the new device; the old source is left without items.
TEST_F(VideoItemSourceBinding, ADeviceSourceGivenAnotherDeviceMovesItsItemsToOneNewSource)
{
    OwnedScene s;
    ComPtr<CVideoItem> first = s.AddItem();
    ComPtr<CVideoItem> second = s.AddItem();
    const ComPtr<CVideoSource> old = first->GetSource();
    old->m_type = kSourceDevice;
    old->m_item = L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825#one";
    second->AttachSource(old.Get());
    const CString other = L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825#two";
    EXPECT_EQ(S_OK, old->ChangeSource(other, kSourceDevice));
    ASSERT_NE(first->GetSource(), old.Get());
    EXPECT_EQ(second->GetSource(), first->GetSource());
    EXPECT_EQ(first->GetSource()->m_item, other);
    EXPECT_TRUE(old->m_itemList.empty());
    EXPECT_EQ(old->m_item, L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825#one");
}

TEST_F(VideoItemSourceBinding, OnlyPicturesAndPagesThatExistBecomeChildren)
{
    OwnedScene s;
    ComPtr<CVideoItem> item = s.AddItem();
    EXPECT_EQ(E_POINTER, item->SetChildMediaFile(nullptr));
    EXPECT_EQ(E_INVALIDARG, item->SetChildMediaFile(L"C:\\clips\\intro.mp4"));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), item->SetChildMediaFile(L"C:\\missing\\nocam.html"));
    EXPECT_TRUE(item->m_children.empty());
    EXPECT_EQ(S_OK, item->SetChildMediaFile(s.PagePath(L"nocam.html")));
    EXPECT_EQ(item->m_children.size(), 1u);
}

TEST_F(VideoItemSourceBinding, ANewPathChangesTheSourceInPlaceUnlessAnotherItemShowsIt)
{
    OwnedScene s;
    ComPtr<CVideoItem> first = s.AddItem();
    CVideoSource* original = first->GetSource();
    original->m_type = kSourceWebPage;
    original->m_item = L"https://example.invalid/a";
    original->m_lastPosition = 900;

    EXPECT_EQ(S_OK, first->SetSourceByMoniker(L"https://example.invalid/a", kSourceWebPage));
    EXPECT_EQ(original->m_lastPosition, 900);  // the same path and type change nothing

    EXPECT_EQ(S_OK, first->SetSourceByMoniker(L"https://example.invalid/b", kSourceWebPage));
    EXPECT_EQ(first->GetSource(), original);
    EXPECT_EQ(original->m_item, L"https://example.invalid/b");
    EXPECT_EQ(original->m_lastPosition, 0);

    ComPtr<CVideoItem> second = s.AddItem();
    second->AttachSource(original);
    const GUID originalId = original->m_id;
    EXPECT_EQ(S_OK, first->SetSourceByMoniker(L"https://example.invalid/c", kSourceWebPage));
    ASSERT_NE(first->GetSource(), original);
    EXPECT_EQ(first->GetSource()->m_item, L"https://example.invalid/c");
    EXPECT_NE(first->GetSource()->m_id, originalId);
    EXPECT_EQ(second->GetSource(), original);
    EXPECT_EQ(original->m_item, L"https://example.invalid/b");
    EXPECT_EQ(original->m_itemList, std::vector<CVideoItem*>{second.Get()});

    // A source that becomes a group lists its scene with the owner's nested scenes, and takes it off again.
    ComPtr<CVideoItem> third = s.AddItem();
    CVideoSource* own = third->GetSource();
    own->m_type = kSourceMediaFile;
    own->m_item = L"C:\\clip.mp4";
    const auto listed = [&] {
        const CVideoPlaceConfigList& nested = s.dlg.m_scenes.m_nestedScenes;
        return std::any_of(nested.begin(), nested.end(),
                           [own](const ComPtr<CVideoPlaceConfig>& scene) { return scene.Get() == own->m_nestedScene.Get(); });
    };
    EXPECT_EQ(S_OK, third->SetSourceByMoniker(L"", kSourceNestedScene));
    EXPECT_EQ(third->GetSource(), own);
    EXPECT_TRUE(listed());
    EXPECT_EQ(S_OK, third->SetSourceByMoniker(L"C:\\clip.mp4", kSourceMediaFile));
    EXPECT_FALSE(listed());
}

// An item moved to or from a camera gets a source of its own; the source is
// rebuilt from the new path and the scenes that show it are refreshed.
TEST_F(VideoItemSourceBinding, AnItemSwitchedToOrFromACameraRefreshesItsScenes)
{
    OwnedScene s;
    ComPtr<CVideoItem> item = s.AddItem();
    item->GetSource()->m_type = kSourceMediaFile;
    item->GetSource()->m_item = L"C:\\clip.mp4";
    SceneChangeCounter counter;
    ASSERT_EQ(s.scene->AddListener(&counter), S_OK);
    const struct {
        const wchar_t* path;
        uint32_t type;
    } switches[] = {{L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825#one", kSourceDevice}, {L"C:\\clip.mp4", kSourceMediaFile}};
    for (const auto& change : switches) {
        counter.calls = 0;
        EXPECT_EQ(S_OK, item->SetSourceByMoniker(change.path, change.type));
        EXPECT_EQ(item->GetSource()->m_item, change.path);
        EXPECT_GE(counter.calls, 1) << change.path;
    }
    s.scene->RemoveListener(&counter);
}

// A shared source is left to its other item: the new one made for a group lists
// the group's scene with the owner's nested scenes.
TEST_F(VideoItemSourceBinding, ASourceMadeForAGroupListsItsScene)
{
    OwnedScene s;
    ComPtr<CVideoItem> first = s.AddItem(), second = s.AddItem();
    first->GetSource()->m_type = kSourceMediaFile;
    first->GetSource()->m_item = L"C:\\clip.mp4";
    second->AttachSource(first->GetSource());
    EXPECT_EQ(S_OK, first->SetSourceByMoniker(L"", kSourceNestedScene));
    CVideoSource* made = first->GetSource();
    ASSERT_NE(made, second->GetSource());
    const CVideoPlaceConfigList& nested = s.dlg.m_scenes.m_nestedScenes;
    EXPECT_NE(std::find_if(nested.begin(), nested.end(),
                           [made](const ComPtr<CVideoPlaceConfig>& scene) { return scene.Get() == made->m_nestedScene.Get(); }),
              nested.end());
}

TEST_F(VideoItemSourceBinding, ContentJoinedWhileNoSceneRunsTakesItsSizeFromItsItems)
{
    OwnedScene s;
    s.dlg.m_settings.m_renderWidth = 1920, s.dlg.m_settings.m_renderHeight = 1080;
    ComPtr<CVideoItem> first = s.AddItem(), second = s.AddItem();
    CVideoSource& source = *first->GetSource();
    source.m_type = kSourceWebPage;
    source.m_item = L"https://example.invalid/";
    const float half[4] = {0, 0, 0.5f, 0.5f};
    std::copy(half, half + 4, first->m_position);

    second->AttachSource(&source);
    EXPECT_EQ(source.m_browserSizeX, 960);
    EXPECT_EQ(source.m_browserSizeY, 540);
    EXPECT_EQ(source.m_contentSize.cx, 960);
    EXPECT_EQ(source.m_contentSize.cy, 540);

    // Content that told its size keeps it.
    ComPtr<CVideoItem> third = s.AddItem();
    source.m_contentSize = {640, 360};
    third->AttachSource(&source);
    EXPECT_EQ(source.m_contentSize.cx, 640);
}

TEST_F(VideoItemSourceBinding, AnActiveSceneStartsItsShownItemsAndAPresetStartsThePreparedOnes)
{
    OwnedScene s;
    ComPtr<CVideoItem> shown = s.AddItem(), hidden = s.AddItem();
    for (CVideoItem* item : {shown.Get(), hidden.Get()}) {
        item->GetSource()->m_type = kSourceWebPage;
        item->GetSource()->m_item = s.PagePath(item == shown.Get() ? L"shown.html" : L"hidden.html");
    }
    hidden->m_visible = 0;
    GUID preset = GUID_NULL;
    ASSERT_HRESULT_SUCCEEDED(s.scene->AddPreset(&preset));
    // Pages run while hidden; a picture does not.
    hidden->GetSource()->m_type = kSourcePicture;
    hidden->FindOrCreatePreset(preset)->m_visible = 1;

    {
        CVideoPlaceConfigActivator view;
        view.Set(s.scene.Get(), 0);
        EXPECT_EQ(shown->GetSource()->m_useCount, 1);
        EXPECT_EQ(shown->m_prepared, 0);
        EXPECT_EQ(hidden->GetSource()->m_useCount, 0);
        EXPECT_EQ(hidden->m_prepared, 1);  // waits until something shows it

        hidden->ActivateForPreset(GUID_NULL);  // its own values still hide it
        EXPECT_EQ(hidden->m_prepared, 1);
        hidden->ActivateForPreset(preset);
        EXPECT_EQ(hidden->m_prepared, 0);
        EXPECT_EQ(hidden->GetSource()->m_useCount, 1);
    }
    // The last holder deactivates the items and their sources disconnect.
    EXPECT_EQ(shown->GetSource()->m_useCount, 0);
    EXPECT_EQ(hidden->GetSource()->m_useCount, 0);
    EXPECT_EQ(AliveObjects(), 0);
}

} // namespace
