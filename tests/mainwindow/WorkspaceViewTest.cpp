// A view's workspace window: what its start-up makes (and a start-up that
// fails), the messages it answers itself, dropped files and folders, the custom
// watermark pictures, the tutorial item and hotkey events.
#include <algorithm>
#include <set>
#include <vector>

#include "CreatedMainDlg.h"
#include "DropTesting.h"
#include "common/TestFiles.h"
#include "core/PictureLoader.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenView.h"
#include "mainwindow/MainDlgTesting.h"
#include "platform/BStr.h"
#include "model/CorvixGameSourceXML.h"
#include "scenes/TestSubscriber.h"
#include "sources/VideoSource.h"

namespace {

constexpr wchar_t kPicture[] = L"..\\..\\src\\resources\\watermark\\watermark159.png";

// The record of the engine object whose XML has that id; none when there is none.
ComPtr<IStandinControl> ObjectWithId(const CString& id)
{
    for (LONG index = 0;; ++index) {
        ComPtr<IStandinControl> object = FindStandin(L"object", index);
        if (!object || StandinDocumentValue(object.Get(), 0, L"id") == id) return object;
    }
}

class WorkspaceView : public CreatedMainDlg {
protected:
    CVideoDlg& Video(size_t index = 0) { return View(index).m_video; }
    // The source paths of the items of view 0's current scene, in scene order.
    std::vector<CString> ScenePaths()
    {
        std::vector<CString> paths;
        for (const ComPtr<CVideoItem>& item : View(0).m_currentScene->m_items)
            paths.push_back(item->GetSource() ? item->GetSource()->m_item : CString(L"<no source>"));
        return paths;
    }
};

TEST_F(WorkspaceView, StartUpMakesTheWorkspaceObjectsAndTheBuiltInWatermarkItems)
{
    CVideoDlg& video = Video();
    ASSERT_TRUE(video.m_hWnd);
    EXPECT_EQ(View(0).m_window, video.m_hWnd);
    EXPECT_TRUE(video.m_control.m_hWnd);
    // The control panel is a tool window owned by the workspace's top-level window.
    EXPECT_EQ(::GetWindow(video.m_control.m_hWnd, GW_OWNER), ::GetAncestor(video.m_hWnd, GA_ROOT));
    EXPECT_TRUE(View(0).m_overlayScene);

    const ComPtr<IStandinControl> workspace = ObjectWithId(L"workspace-0");
    ASSERT_TRUE(workspace);
    EXPECT_EQ(StandinDocumentValue(workspace.Get(), 0, L"render\\hwnd"),
              FormatString(L"%I64d", int64_t(reinterpret_cast<intptr_t>(video.m_hWnd))));
    EXPECT_EQ(StandinDocumentValue(workspace.Get(), 0, L"bitmapinfoheader\\biWidth"),
              FormatString(L"%u", dlg->m_settings.m_renderWidth));
    // "opt" carries the parameter lines, then the render line.
    const CString opt = ParameterOf(video.m_objects.workspace.Get(), L"opt");
    EXPECT_EQ(opt.Find(L"\t<bitmapinfoheader "), 0) << opt.GetString();
    EXPECT_GT(opt.Find(L"\t<render "), opt.Find(L"\t<params ")) << opt.GetString();

    const ComPtr<IStandinControl> watermarked = ObjectWithId(L"workspace_wm-0");
    ASSERT_TRUE(watermarked);
    EXPECT_EQ(StandinDocumentValue(watermarked.Get(), 0, L"object 0\\id"), L"workspace-0");
    EXPECT_EQ(StandinDocumentValue(watermarked.Get(), 0, L"bitmapinfoheader\\premul"), L"1");
    EXPECT_NE(ParameterOf(video.m_objects.watermarkWorkspace.Get(), L"opt").Find(L"\t<params mipmaps=\"1\" />"), -1);

    const uint32_t pictures[5] = {158, 162, 161, 160, 159};
    for (size_t n = 0; n < 5; ++n) {
        const ComPtr<CVideoItem>& item = video.m_watermarks.builtIn[n];
        ASSERT_TRUE(item) << n;
        EXPECT_EQ(item->GetSource()->m_resourcePicture, pictures[n]);
        EXPECT_EQ(item->GetSource()->m_type, uint32_t(kSourcePicture)) << n;  // the resource decodes
        EXPECT_EQ(item->m_scene, View(0).m_overlayScene.Get());
        EXPECT_EQ(item->m_lockMove, 1);
        EXPECT_EQ(item->m_pixAlign, 1);
        EXPECT_EQ(item->m_keepAr, 0);
    }
    // Loaded at start-up, a built-in watermark is a picture object of its
    // resource, which the output watermark draws.
    const ComPtr<CVideoItem>& largest = video.m_watermarks.builtIn[0];
    EXPECT_EQ(largest->m_holdsSourceUse, 1);
    const ComPtr<IStandinControl> picture = ControlOf(largest->GetSource()->m_engineObject.Get());
    ASSERT_TRUE(picture);
    EXPECT_EQ(StandinDocumentValue(picture.Get(), 0, L"type"), L"bitmap");
    EXPECT_NE(StandinDocumentValue(picture.Get(), 0, L"bitmapinfoheader\\biWidth"), L"0");
    EXPECT_NE(largest->m_objectXml.Find(largest->GetSource()->m_objectId), -1);

    // A resource replaces the source's path; none is refused.
    const ComPtr<CVideoItem>& other = video.m_watermarks.builtIn[1];
    other->GetSource()->m_item = L"C:\\pictures\\logo.png";
    ASSERT_EQ(other->SetSourceResource(160, kSourceMediaFile), S_OK);
    EXPECT_TRUE(other->GetSource()->m_item.IsEmpty());
    EXPECT_EQ(other->GetSource()->m_resourcePicture, 160u);
    EXPECT_EQ(other->GetSource()->m_type, uint32_t(kSourcePicture));
    EXPECT_EQ(other->SetSourceResource(0, kSourceMediaFile), E_POINTER);
}

// A page reaches the view's subscription through the fourth entry of its COM
// face, gets the list, the highlight and the selection, and leaves again.
TEST_F(WorkspaceView, APageSubscribesToTheSourcesListThroughTheViewsComFace)
{
    CCorvixMavrenView& view = View(0);
    ComPtr<CVideoItem> item;
    ASSERT_EQ(CreateVideoItem(item), S_OK);
    view.m_selection.push_back(item);
    CString selected;
    FormatGuid(selected, item->m_id);

    IUnknown* face = &view;
    using Subscribe = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, IEventSubscriber*, BSTR);
    const Subscribe fourth = (*reinterpret_cast<Subscribe* const*>(face))[3];
    ComPtr<CTestSubscriber> page(new CTestSubscriber(true));
    ASSERT_EQ(fourth(face, page.Get(), BStr(L"list")), S_OK);
    EXPECT_TRUE(view.HasEventHandlers(L""));

    const std::vector<CString> runs = Deliveries(page.Get());
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].Find(L"ExecuteScriptInFrame(SourcesListUpdate(0, \"%3C"), 0) << runs[0].GetString();
    EXPECT_NE(runs[0].Find(L"placement"), -1) << runs[0].GetString();
    EXPECT_EQ(runs[1], L"ExecuteScriptInFrame(SourcesListHighlight(0, \"\");, list)");
    EXPECT_EQ(runs[2], L"ExecuteScriptInFrame(SourcesListSelect(0, \"" + selected + L"\");, list)");

    EXPECT_EQ(view.RemoveEventHandler(page.Get(), BStr(L"list"), L""), S_OK);
    EXPECT_FALSE(view.HasEventHandlers(L""));
    view.m_selection.clear();
}

TEST_F(WorkspaceView, ViewPartsPointBackAndOnlyTheFirstViewStartsEnabled)
{
    for (size_t index : {0u, 1u}) {
        CCorvixMavrenView& view = View(index);
        EXPECT_EQ(view.m_transition.m_view, &view);
        EXPECT_EQ(&view.m_video.m_transition, &view.m_transition);
        EXPECT_EQ(view.m_video.m_links.panel, &view.m_props);
        EXPECT_EQ(view.m_video.m_links.html, &view.m_html);
        EXPECT_EQ(view.m_video.m_links.mainDlg, dlg.get());
        EXPECT_EQ(view.m_previewDlg.m_mainWindow, dlg.get());
        for (const CControlHtmlDlg* page : {&view.m_video.m_html, &view.m_html}) {
            EXPECT_EQ(page->m_owner, dlg.get());
            EXPECT_EQ(page->m_viewIndex, int32_t(index));
        }
    }
    // The second view has its windows but no engine objects.
    EXPECT_EQ(View(0).m_enabled, 1);
    EXPECT_EQ(View(1).m_enabled, 0);
    EXPECT_TRUE(View(1).m_video.m_hWnd);
    EXPECT_TRUE(View(1).m_previewDlg.m_hWnd);
    EXPECT_EQ(::GetParent(View(1).m_video.m_hWnd), View(1).m_previewDlg.m_hWnd);
    EXPECT_FALSE(View(1).m_video.m_objects.workspace);
    EXPECT_FALSE(ObjectWithId(L"workspace-1"));
    EXPECT_FALSE(ObjectWithId(L"workspace_wm-1"));

    // Eight crop cursors of the program's own, one per handle.
    std::set<HCURSOR> crop(std::begin(Video().m_cursors.crop), std::end(Video().m_cursors.crop));
    crop.erase(nullptr);
    EXPECT_EQ(crop.size(), 8u);
}

// A new view starts on a named-effect transition with its panel's scroll fields
// clear; laid out inside the HTML interface (free control mode 2, or hosted by a
// page) it works at 640 x 360 at (10, 10) before any page gives it a place.
TEST_F(WorkspaceView, AViewLaidOutInTheHtmlInterfaceIs640By360BeforeAnyPageCall)
{
    ComPtr<CCorvixMavrenView> fresh;
    ASSERT_EQ(CCorvixMavrenView::CreateInstance(fresh), S_OK);
    EXPECT_EQ(fresh->m_transition.m_mode, CViewTransition::kModeEffect);
    const CPropsDlg& panel = fresh->m_props;
    EXPECT_EQ(panel.m_firstShown | panel.m_narrowWidth | panel.m_wideWidth | panel.m_scrollBarShown, 0);

    const auto viewport = [&](const wchar_t* name) {
        BStr value;
        EXPECT_EQ(dlg->GetProperty(name, value.Put(), 255), S_OK);
        return CString(value.Get() ? value.Get() : L"");
    };
    TestWindows hosts;
    const HWND host = hosts.New();
    EXPECT_EQ(viewport(L"viewport:1"), L"0,0");
    ASSERT_TRUE(dlg->AttachView(1, host));
    EXPECT_EQ(viewport(L"viewport:1"), L"640,360");
    EXPECT_TRUE(dlg->DetachView(1, host));

    // The main window lays the first view out at the output size.
    EXPECT_EQ(viewport(L"viewport"), viewport(L"resolution"));
    ASSERT_EQ(dlg->SetProperty(L"freectrlmode", L"2", 255), S_OK);
    EXPECT_EQ(viewport(L"viewport"), L"640,360");
    RECT placed{};
    ::GetWindowRect(View(0).m_window, &placed);
    ::MapWindowPoints(nullptr, ::GetParent(View(0).m_window), reinterpret_cast<POINT*>(&placed), 2);
    const RECT expected{10, 10, 650, 370};
    EXPECT_TRUE(::EqualRect(&placed, &expected));
}

// With view option bit 1 the workspace window opens the item properties page as
// its child; without it there is no such page.
TEST_F(WorkspaceView, TheItemPropertiesPageOpensWithItsViewOption)
{
    EXPECT_FALSE(Video(0).m_html.m_hWnd);
    ASSERT_EQ(dlg->SetProperty(L"viewhtml:1", L"2", 255), S_OK);
    CControlHtmlDlg& page = Video(1).m_html;
    ASSERT_TRUE(page.m_hWnd);
    // A page window of its own, owned by the view's top-level window.
    EXPECT_EQ(::GetWindow(page.m_hWnd, GW_OWNER), ::GetAncestor(Video(1).m_hWnd, GA_ROOT));
    EXPECT_NE(page.m_page.Find(L"corvixprops.html"), -1) << page.m_page.GetString();
    EXPECT_TRUE(page.m_slots[0].IsWanted());
    EXPECT_FALSE(page.m_slots[1].IsWanted());
}

TEST_F(WorkspaceView, WindowSourcesGoToTheCurrentScene)
{
    CCorvixGameSourceXML_src game;
    game.m_pid = ::GetCurrentProcessId();
    game.m_hwnd = 4660;
    game.m_wndName = L"Main";
    wchar_t image[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, image, MAX_PATH);
    const CString program = CString(wcsrchr(image, L'\\') + 1);
    const struct {
        const wchar_t* settings;
        int32_t enabled;
        HRESULT result;
        CString name;
        const wchar_t* carried;  // in the source path
    } cases[] = {
        {nullptr, 1, S_OK, FormatString(L"%s (PID: %u), handle: 4660 (Main)\n", program, unsigned(game.m_pid)),
         L"imagename=\""},
        {L"<o desc=\"Game\" replace=\"r\" imagename=\"C:\\g\\g.exe\"/>", 1, S_OK, L"Game",
         L"imagename=\"C:\\g\\g.exe\" replace=\"r\""},
        {nullptr, 0, S_OK, CString(), nullptr},
    };
    for (const auto& test : cases) {
        dlg->m_enableGameSources = test.enabled;
        const size_t before = View(0).m_currentScene->m_items.size();
        ComPtr<CVideoItem> item;
        EXPECT_EQ(Video().AddWindowSourceItem(ItemAddParams{}, game, 1, test.settings, &item), test.result);
        if (!test.carried) {
            EXPECT_FALSE(item);
            EXPECT_EQ(View(0).m_currentScene->m_items.size(), before);
            continue;
        }
        ASSERT_TRUE(item && item->GetSource());
        const CVideoSource& source = *item->GetSource();
        EXPECT_EQ(source.m_type, uint32_t(kSourceGame));
        EXPECT_EQ(source.CVideoSourcePlace::m_name, test.name);
        EXPECT_EQ(source.m_gameCapTrackActive, 1);
        EXPECT_EQ(source.m_item.Find(L"<src "), 0) << source.m_item.GetString();
        EXPECT_NE(source.m_item.Find(FormatString(L"pid=\"%u\"", unsigned(game.m_pid))), -1) << source.m_item.GetString();
        EXPECT_NE(source.m_item.Find(test.carried), -1) << source.m_item.GetString();
    }
    dlg->m_enableGameSources = 1;
    View(0).m_sceneKey.index = -1;
    EXPECT_EQ(Video().AddWindowSourceItem(ItemAddParams{}, game, 0, nullptr), E_UNEXPECTED);
}

// The scene a view starts on and its overlay scene are no part of the
// presentation: nothing added there would be kept, so nothing is.
TEST_F(WorkspaceView, AViewsOwnScenesTakeNoItems)
{
    // The second view has been given no scene: it still shows the one it made.
    ASSERT_EQ(View(1).m_sceneKey.index, -1);
    for (CVideoPlaceConfig* scene :
         {View(1).m_currentScene.Get(), View(0).m_overlayScene.Get(), View(1).m_overlayScene.Get()}) {
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->AddItem(ItemAddParams{}, kPicture, nullptr, kSourceMediaFile), E_FAIL);
        EXPECT_TRUE(scene->m_items.empty());
    }
    // The first view shows a scene of the presentation, which takes them.
    EXPECT_EQ(View(0).m_currentScene->AddItem(ItemAddParams{}, kPicture, nullptr, kSourceMediaFile), S_OK);
}

TEST_F(WorkspaceView, AnswersItsOwnMessagesAndEnterAndEscapeLeaveItOpen)
{
    CVideoDlg& video = Video();
    EXPECT_EQ(video.SendMessage(WM_GETDLGCODE), 133);
    const LRESULT brush = video.SendMessage(WM_CTLCOLORDLG, 0, LPARAM(video.m_hWnd));
    EXPECT_NE(brush, 0);
    EXPECT_EQ(Video(1).SendMessage(WM_CTLCOLORDLG, 0, LPARAM(Video(1).m_hWnd)), brush) << "one brush";
    ::ShowWindow(video.m_hWnd, SW_SHOW);
    for (WPARAM command : {WPARAM(IDOK), WPARAM(IDCANCEL)}) {
        video.SendMessage(WM_COMMAND, command);
        EXPECT_TRUE(::GetWindowLongPtrW(video.m_hWnd, GWL_STYLE) & WS_VISIBLE) << command;
    }
}

TEST_F(WorkspaceView, DroppedFoldersAreAddedDepthFirstAndAShortcutToAFolderOnTheWalkOnce)
{
    ASSERT_TRUE(View(0).m_currentScene);
    ASSERT_NE(View(0).m_sceneKey.index, -1);
    const std::string png = ReadFileBytes(kPicture);
    ASSERT_FALSE(png.empty());
    ScratchFolder scratch;
    const CString a = scratch.File(L"a"), b = a + L"\\b";
    ::CreateDirectoryW(a, nullptr);
    ::CreateDirectoryW(b, nullptr);
    WriteFileBytes(a + L"\\x.png", png);
    WriteFileBytes(b + L"\\y.png", png);
    WriteFileBytes(scratch.File(L"z.png"), png);
    MakeShortcut(b + L"\\up.lnk", a);  // back to an ancestor: without the guard the walk never ends
    MakeShortcut(scratch.File(L"z.lnk"), scratch.File(L"z.png"));
    const size_t before = View(0).m_currentScene->m_items.size();

    EXPECT_EQ(Video().AddDroppedPath(scratch.File(L"gone.png")), S_FALSE);
    Video().SendMessage(WM_DROPFILES, WPARAM(MakeDropHandle(POINT{}, {a, scratch.File(L"z.lnk")})));

    std::vector<CString> added = ScenePaths();
    added.erase(added.begin(), added.begin() + ptrdiff_t(before));
    // Depth first in enumeration order: the walk of a lists b's entries where it meets b.
    std::vector<CString> expected;
    {
        WIN32_FIND_DATAW found{};
        const HANDLE find = ::FindFirstFileW(a + L"\\*.*", &found);
        do {
            const CString name(found.cFileName);
            if (name == L"b") expected.push_back(b + L"\\y.png");
            else if (name == L"x.png") expected.push_back(a + L"\\x.png");
        } while (::FindNextFileW(find, &found));
        ::FindClose(find);
    }
    expected.push_back(scratch.File(L"z.png"));
    EXPECT_EQ(added, expected);

    // A view whose key names no scene adds nothing.
    View(0).m_sceneKey.index = -1;
    EXPECT_EQ(Video().AddDroppedPath(scratch.File(L"z.png")), S_OK);
    EXPECT_EQ(Video().AddSourceToScene(ItemAddParams{}, scratch.File(L"z.png"), nullptr, kSourceMediaFile),
              E_UNEXPECTED);
    EXPECT_EQ(View(0).m_currentScene->m_items.size(), before + expected.size());
}

TEST_F(WorkspaceView, WatermarkPicturesPassTheirCheckOrNoneStays)
{
    CPictureLoader picture(kPicture, CPictureLoader::kComputeHash);
    const CString hash = FormatString(L"%u", unsigned(picture.Hash()));
    const CString good = CString(kPicture) + L"," + hash;
    const struct {
        CString list;
        HRESULT result;
        size_t items;
    } cases[] = {
        {good + L"," + good + L",odd.png", S_OK, 2},  // a trailing odd element is ignored
        {good + L"," + kPicture + L",123", E_FAIL, 0},  // a wrong check value drops them all
        {CString(L"missing.png,") + hash, E_FAIL, 0},
        {L"", S_OK, 0},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(Video().SetWatermarkPictures(test.list), test.result) << test.list.GetString();
        EXPECT_EQ(Video().m_watermarks.custom.size(), test.items) << test.list.GetString();
    }
    ASSERT_EQ(Video().SetWatermarkPictures(good), S_OK);
    const ComPtr<CVideoItem>& item = Video().m_watermarks.custom[0];
    EXPECT_EQ(item->GetSource()->m_item, CString(kPicture));
    EXPECT_EQ(item->m_lockMove, 1);
}

TEST_F(WorkspaceView, TheTutorialIsMadeOnceAndHotkeysReachThePages)
{
    // The tutorial movie comes from "respath": a movie header with an empty frame.
    ScratchFolder scratch;
    WriteFileBytes(scratch.File(L"tutorial.swf"), std::string("FWS\x0a\x12\0\0\0\0\0\x18\x01\0\0\0\0\0\0", 18));
    dlg->m_panelSettings[L"respath"] = scratch.Path();
    EXPECT_FALSE(View(0).m_tutorialItem);
    EXPECT_EQ(Video().ShowTutorial(), S_OK);
    const ComPtr<CVideoItem> tutorial = View(0).m_tutorialItem;
    ASSERT_TRUE(tutorial);
    EXPECT_EQ(Video().ShowTutorial(), S_FALSE);
    EXPECT_EQ(View(0).m_tutorialItem.Get(), tutorial.Get());
    EXPECT_EQ(tutorial->m_scene, View(0).m_overlayScene.Get());
    EXPECT_EQ(tutorial->GetSource()->m_invisible, 1);
    EXPECT_EQ(tutorial->m_lockMove, 1);
    EXPECT_EQ(tutorial->m_zOrder, -1);
    EXPECT_NE(tutorial->GetSource()->m_item.Find(L"tutorial.swf"), -1) << tutorial->GetSource()->m_item.GetString();

    CPageListener pages(dlg->m_appEventHandlers);
    Video(1).NotifyHotkey(L"copy");
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    EXPECT_EQ(pages.Scripts(L"OnHotkeyEvent"),
              std::vector<CString>{L"AppOnEvent('OnHotkeyEvent', 'view:1,hotkey:copy', '');"});
}

// Loading a scene into the primary view starts its local media files that do
// not remember their position again from their first entry; a media source that
// plays nothing (its file is gone) or plays from the network keeps its place.
TEST_F(WorkspaceView, RefreshingItemsRewindsPlayingLocalMediaThatDoesNotRememberItsPosition)
{
    ScratchFolder folder;
    WriteFileBytes(folder.File(L"a.mp4"), "not really a movie");
    WriteFileBytes(folder.File(L"b.mp4"), "not really a movie");
    const struct {
        CString playing;  // the playlist entry after the first
        bool plays;
        int32_t remember;
        size_t view;
        int64_t position;
    } cases[] = {
        {folder.File(L"b.mp4"), true, 0, 0, 0},
        {folder.File(L"b.mp4"), true, 1, 0, 5},
        {folder.File(L"b.mp4"), true, 0, 1, 5},
        {folder.File(L"gone.mp4"), false, 0, 0, 5},
        {L"http://example.test/b.mp4", true, 0, 0, 5},
    };
    for (const auto& test : cases) {
        CVideoPlaceConfig* scene = View(test.view).m_currentScene.Get();
        ASSERT_TRUE(scene);
        ComPtr<CVideoSource> source;
        ASSERT_EQ(CreateVideoSource(source), S_OK);
        source->m_item = test.playing;
        source->m_type = kSourceMediaFile;
        source->m_rememberPosition = test.remember;
        for (const CString& path : {folder.File(L"a.mp4"), test.playing}) {
            source->m_fileList.emplace_back();
            source->m_fileList.back().path = path;
            source->m_fileList.back().enabled = 1;
        }
        ComPtr<CVideoItem> item;
        ASSERT_EQ(CreateVideoItem(item), S_OK);
        scene->m_items.push_back(item);
        item->BindOwnerFromSource(scene);
        // A graph without streams stands for a file that cannot be opened.
        ScriptMediaGraphs(L"40000000");
        StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"streams"), BStr(test.plays ? L"1" : L"0"));
        item->AttachSource(source.Get());
        source->Connect();
        ASSERT_EQ(static_cast<bool>(source->m_engineObject), test.plays) << test.playing.GetString();
        source->m_lastPosition = 5;
        View(test.view).m_video.m_transition.RefreshItems();
        EXPECT_EQ(source->m_lastPosition, test.position) << test.playing.GetString() << " view " << test.view;
        scene->m_items.pop_back();
        item->AttachSource(nullptr);
        source->Disconnect();
    }
}

// The render engine refuses the workspace of view 0: creating the view fails and
// start-up ends there, rather than going on with a view that shows nothing.
class FailedWorkspace : public WorkspaceView {
protected:
    void BeforeCreate() override
    {
        ASSERT_EQ(StandinRegistry()->ScriptNext(BStr(L"render"), BStr(L"hr:CreateObject:workspace-0"), BStr(L"0x80004005")), S_OK);
    }
};

TEST_F(FailedWorkspace, EndsStartUp)
{
    EXPECT_EQ(dlg->m_startup.result, E_FAIL);
    EXPECT_EQ(View(0).m_created, 0);
    EXPECT_FALSE(View(0).m_window);
    EXPECT_FALSE(View(0).m_video.m_hWnd);
    EXPECT_FALSE(ObjectWithId(L"workspace_wm-0"));
    EXPECT_FALSE(View(1).m_created);
}

// Views made through "viewscount" start the same way: a first view whose
// workspace the engine refuses is not made, and the property says so.
TEST_F(WorkspaceView, ViewsCountAnswersAViewWhoseStartUpFailed)
{
    dlg->m_views.clear();
    ASSERT_EQ(ScriptStandin(FindStandin(L"render").Get(), L"hr:CreateObject:workspace-0", L"0x80004005"), S_OK);
    EXPECT_EQ(dlg->SetProperty(L"viewscount", L"2", 255), E_FAIL);
    BStr count;
    ASSERT_EQ(dlg->GetProperty(L"viewscount", count.Put(), 255), S_OK);
    EXPECT_EQ(count.ToString(), L"0");
}

} // namespace
