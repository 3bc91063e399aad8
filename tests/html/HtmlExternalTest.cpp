// The page functions of HTML dialogs: the name list and the dispatcher's rules,
// asynchronous answers, access levels, presentation properties, attach slots,
// item searches, scene activation and the item's last frame.
#include <vector>

#include "HtmlDialogTesting.h"
#include "common/TestFiles.h"
#include "app/ElevatedRelaunch.h"
#include "app/CorvixScriptDllCtx.h"
#include "core/PageOrigin.h"
#include "core/StringHelpers.h"
#include "interfaces/GraphBuilderEngine.h"
#include "interfaces/RenderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "model/SourceGrantXml.h"
#include "platform/Handles.h"
#include "scenes/ItemPropertyRows.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/SourcePropertyRows.h"
#include "sources/VideoItemCefBrowserCB.h"
#include "sources/VideoSource.h"

namespace {

// The names in the order the browser must be told them.
const wchar_t kNames[] =
    L"js_to_c,GetGlobalProperty,GetProtectedProperty,GetLocalProperty,GetLocalPropertyAsync,SetLocalProperty,"
    L"SetLocalPropertyAsync,AttachVideoItem,SearchVideoItem,DlgShow,GetLocalProperty2,GetLocalPropertyAsync2,"
    L"SetLocalProperty2,SetLocalPropertyAsync2,AttachVideoItem2,SearchVideoItem2,DlgShow2,AttachView,DetachView,"
    L"SetViewportRect,SetViewportRectSub,SourcesListOrder,SourcesListOrderSave,SourcesListHighlight,"
    L"SourcesListSelect,SourcesListShowProps,SourcesListSubscribeEvents,SourcesListUnsubscribeEvents,EncryptString,"
    L"DecryptString,AppGetProperty,AppGetPropertyAsync,AppSetProperty,AppSetPropertyAsync,AppCallFunc,"
    L"AppCallFuncAsync,GetFileContent,GetWebContent,GetViewId,SetDialogSize,SetDialogMinSize,SetDialogIcon,"
    L"SetParentIcon,SetDialogClippingRect,SetPropsDialogSize,SaveScenes,MouseDownClient,SetFocus,SetCapture,"
    L"ResetCapture,OpenFileDialog,OpenFileDialogAsync,SaveFileDialog,SaveFileDialogAsync,OpenFolderDialog,"
    L"OpenFolderDialogAsync,TrackPopupMenu,GetCursorPos,GetWindowPos,SetCursorPos,GetScreenPixel,NewDialog,"
    L"NewAutoDialog,NewWindow,SetWindowParams,SetDefaultWindowParams,CloseDialog,Close,SetCallbackOnClose,"
    L"CloseWindow,SetDialogResult,SetOffscreenConfig,GetFrame,GetFrame2,GetAutoCrop,PinDialog,CallInner,CallInner2,"
    L"CallHost,CallHostFunc,_resultHostCallback,_errorHostCallback,MaximizeWindow,MinimizeWindow,RestoreWindow,"
    L"MoveWindow,GetWindowState,EnableResizingBorder,GetHWND,SetWindowTitle,SetWindowTitleHWND,WindowSubscribeMsg,"
    L"WindowUnsubscribeMsg,GetSwfSize,SetSwfPos,LoadSwf,GetVideoDuration,CallDll,CallDllEx,CheckDllGrant,LoadDll,"
    L"GetDllVersion,GetCompositionEnabled,OpenUrl,CopyToClipboard,PostMessageToParent,SelScreenArea,GetPresProperty,"
    L"SetPresProperty,SetBrowserProperty,AppGetConfig,AppGetPath,AppGetPathName,AppRestartAsAdmin,"
    L"AppSubscribeEvents,AppUnsubscribeEvents,ItemSubscribeEvents,ItemUnsubscribeEvents,SceneActivate,"
    L"SceneDeactivate,LockVideoItemsReset,DeviceChangeSubscribe,DeviceChangeUnsubscribe,CheckEncoderAvailHW,"
    L"GetCorvixWindowType,CookieSet,CookieDelete,DownloadCancel,DownloadSetDetails,DragDropWrapperEnable,"
    L"DragDropWrapperIsEnabled";

class FakeElevation : public IElevationSystem {
public:
    bool IsAdministrator() override
    {
        ++asked;
        return true;
    }
    DWORD ProcessId() override { return 1; }
    CString CommandLine() override { return L"x"; }
    CString ProgramPath() override { return L"x"; }
    HRESULT RunAs(const CString&, const CString&) override { return S_OK; }
    int asked = 0;
};

class HtmlExternal : public StandinTest {
protected:
    void SetUp() override
    {
        owner.m_scenes.EnsureSceneCount(2);
        scene = owner.m_scenes.m_scenes.front();
        item = AddItem(*scene);
        ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
        page = FindStandin(L"browser");
        page->ClearJournal();
    }
    void TearDown() override
    {
        dialog.DetachItems();
        StandinTest::TearDown();
    }

    ComPtr<CVideoItem> AddItem(CVideoPlaceConfig& into)
    {
        ComPtr<CVideoItem> added;
        CreateVideoItem(added);
        into.m_items.push_back(added);
        added->BindOwnerFromSource(&into);
        into.BindOwner(&owner);
        return added;
    }
    static CString IdOf(CVideoItem& of)
    {
        CString text;
        FormatGuid(text, of.m_id);
        return text;
    }

    // The call as the browser makes it from frame "f"; queued work runs before it returns.
    HRESULT Call(CTestHtmlDlg& on, const wchar_t* name, std::vector<Variant> arguments, Variant& result)
    {
        const HRESULT hr = on.Callback()->OnExternalCall(BStr(name), arguments.empty() ? nullptr : arguments.data(),
                                                         LONG(arguments.size()), BStr(L"f"), 0x100000001ull,
                                                         result.Put());
        PumpMessages();
        return hr;
    }
    HRESULT Call(const wchar_t* name, std::vector<Variant> arguments, Variant& result)
    {
        return Call(dialog, name, std::move(arguments), result);
    }
    // The id an asynchronous call replied, and its answer in frame "f".
    CString AnswerOf(const Variant& reply)
    {
        EXPECT_EQ(reply.vt, VT_I4);
        const CString prefix = FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, ", int(reply.lVal));
        for (const CString& line : JournalOf(page.Get()))
            if (StringStartsWith(line, prefix)) return line.Mid(prefix.GetLength() - 0);
        return L"(no answer)";
    }

    CCorvixMavrenDlg owner;
    ComPtr<CVideoPlaceConfig> scene;
    ComPtr<CVideoItem> item;
    CTestHtmlDlg dialog{&owner};
    ComPtr<IStandinControl> page;
};

TEST_F(HtmlExternal, TheBrowserIsToldEveryNameInOrder)
{
    BStr names;
    ASSERT_EQ(dialog.Callback()->GetExternalNames(names.Put()), S_OK);
    EXPECT_EQ(names.ToString(), CString(kNames));
}

TEST_F(HtmlExternal, CallsAreCheckedBeforeAnythingRuns)
{
    CTestHtmlDlg orphan;
    Variant text(L"a"), number(int32_t(1));
    const struct {
        CTestHtmlDlg* on;
        const wchar_t* name;
        std::vector<Variant> arguments;
        HRESULT status;
    } cases[] = {
        {&dialog, L"getglobalproperty", {text}, S_FALSE},  // names are case-sensitive
        {&dialog, L"Cookie", {}, S_FALSE},
        {&dialog, L"CookieX", {}, S_FALSE},
        {&dialog, L"Download", {}, S_FALSE},
        {&dialog, L"DragDropWrapper", {}, S_FALSE},
        {&orphan, L"AppGetProperty", {text}, E_UNEXPECTED},
        {&orphan, L"GetGlobalProperty", {text}, E_UNEXPECTED},
        {&orphan, L"AppGetConfig", {}, E_UNEXPECTED},
        {&orphan, L"AppGetPath", {}, E_UNEXPECTED},
        {&orphan, L"AppGetPathName", {}, E_UNEXPECTED},
        {&dialog, L"GetPresProperty", {}, S_FALSE},
        {&dialog, L"SceneActivate", {number}, S_FALSE},
        {&dialog, L"DlgShow", {number}, S_FALSE},
        {&dialog, L"AppSetProperty", {text, number}, E_INVALIDARG},
        {&dialog, L"GetGlobalProperty", {text, text}, E_INVALIDARG},
        {&dialog, L"SetViewportRect", {text, text, text, text}, E_INVALIDARG},
        {&dialog, L"SetPropsDialogSize", {Variant(L"0"), Variant(L"5")}, E_INVALIDARG},
    };
    for (const auto& c : cases) {
        Variant result(int32_t(77));
        VARIANT* place = &result;  // untouched: not cleared first
        EXPECT_EQ(c.on->Callback()->OnExternalCall(BStr(c.name), const_cast<Variant*>(c.arguments.data()),
                                                   LONG(c.arguments.size()), BStr(L"f"), 0, place),
                  c.status)
            << c.name;
        EXPECT_EQ(result.vt, VT_I4) << c.name;
        EXPECT_EQ(result.lVal, 77) << c.name;
    }
    Variant result;
    EXPECT_EQ(dialog.Callback()->OnExternalCall(nullptr, nullptr, 0, nullptr, 0, result.Put()), E_POINTER);
    PumpMessages();
    EXPECT_TRUE(JournalOf(page.Get()).empty());
}

TEST_F(HtmlExternal, ImmediateFunctionsReadAndWriteTheirMaps)
{
    owner.m_pages.itemProperties[L"key"] = L"v";
    owner.m_pages.protectedProperties[L"key"] = L"p";
    Variant reply;
    ASSERT_EQ(Call(L"GetGlobalProperty", {Variant(L"KeY")}, reply), S_OK);
    EXPECT_EQ(reply.ToString(), L"v");  // looked up in lower case
    ASSERT_EQ(Call(L"GetProtectedProperty", {Variant(L"KeY")}, reply), S_OK);
    EXPECT_EQ(reply.vt, VT_BSTR);
    EXPECT_EQ(reply.ToString(), L"");  // as given
    ASSERT_EQ(Call(L"GetProtectedProperty", {Variant(L"key")}, reply), S_OK);
    EXPECT_EQ(reply.ToString(), L"p");

    ASSERT_EQ(Call(L"SetBrowserProperty", {Variant(L"a"), Variant(L"2")}, reply), S_OK);
    EXPECT_EQ(reply.vt, VT_BOOL);
    EXPECT_EQ(reply.boolVal, VARIANT_TRUE);
}

TEST_F(HtmlExternal, AsynchronousCallsTakeConsecutiveIdsAndAnswerInTheCallingFrame)
{
    CTestHtmlDlg second(&owner);
    ASSERT_TRUE(second.Create(CControlHtmlDlg::kTemplateId));
    owner.m_pages.itemProperties[L"x"] = L"a b&c";
    Variant first, other, third;
    ASSERT_EQ(Call(L"AppGetPropertyAsync", {Variant(L"videoitemprop:x")}, first), S_OK);
    ASSERT_EQ(Call(second, L"AppGetPropertyAsync", {Variant(L"no such")}, other), S_OK);
    ASSERT_EQ(Call(L"AppGetPropertyAsync", {Variant(L"no such")}, third), S_OK);
    EXPECT_EQ(other.lVal, first.lVal + 1);
    EXPECT_EQ(third.lVal, first.lVal + 2);
    EXPECT_EQ(AnswerOf(first), L"\"a%20b%26c\");, f)");
    EXPECT_EQ(AnswerOf(third), L"null);, f)");

    // A dialog being destroyed queues nothing: the sent call fails, the reply stays.
    dialog.m_destroyed = 1;
    Variant reply(int32_t(77));
    EXPECT_EQ(dialog.Callback()->OnExternalCall(BStr(L"AppGetProperty"), &reply, 0, nullptr, 0, &reply), E_INVALIDARG);
    Variant name(L"resolution");
    EXPECT_EQ(dialog.Callback()->OnExternalCall(BStr(L"AppGetProperty"), &name, 1, nullptr, 0, &reply), E_FAIL);
    EXPECT_EQ(reply.lVal, 77);
    dialog.m_destroyed = 0;
}

TEST_F(HtmlExternal, TheControlSurfaceSeesThePagesLevel)
{
    FakeElevation elevation;
    dialog.m_elevation = &elevation;
    Variant reply, async;

    dialog.SetIdentity(L"X", CControlHtmlDlg::kDefaultAccess);
    ASSERT_EQ(Call(L"AppCallFunc", {Variant(L"startstream")}, reply), S_OK);
    EXPECT_EQ(reply.vt, VT_I4);
    EXPECT_EQ(reply.lVal, LONG(E_ACCESSDENIED));
    ASSERT_EQ(Call(L"AppCallFuncAsync", {Variant(L"startstream")}, async), S_OK);
    EXPECT_EQ(AnswerOf(async), L"-2147024891);, f)");
    // A restart would end the outputs: only a page at full access may ask.
    ASSERT_EQ(Call(L"AppRestartAsAdmin", {}, reply), S_OK);
    EXPECT_EQ(reply.lVal, LONG(E_ACCESSDENIED));
    EXPECT_EQ(elevation.asked, 0);

    dialog.SetIdentity(L"", CControlHtmlDlg::kDefaultAccess);
    ASSERT_EQ(Call(L"AppCallFunc", {Variant(L"startstream")}, reply), S_OK);
    EXPECT_EQ(reply.lVal, LONG(E_POINTER));  // allowed, but no channel description
    ASSERT_EQ(Call(L"AppRestartAsAdmin", {}, reply), S_OK);
    EXPECT_EQ(reply.lVal, 1);
    EXPECT_EQ(elevation.asked, 1);

    ASSERT_EQ(Call(L"AppGetProperty", {Variant(L"no such")}, reply), S_OK);
    EXPECT_EQ(reply.vt, VT_BSTR);
    EXPECT_EQ(reply.bstrVal, nullptr);
}

// The program's folder and file name the user's account: a page at a foreign
// page's level reads them as any refused text (a null one); the program's own
// pages read them.
TEST_F(HtmlExternal, OnlyTheProgramsOwnPagesReadTheProgramsPaths)
{
    const auto paths = [&] {
        std::vector<CString> read;
        for (const wchar_t* name : {L"AppGetPath", L"AppGetPathName"}) {
            Variant reply;
            EXPECT_EQ(Call(name, {}, reply), S_OK) << name;
            EXPECT_EQ(reply.vt, VT_BSTR) << name;
            read.push_back(reply.vt == VT_BSTR && reply.bstrVal ? CString(reply.bstrVal) : CString(L"(null)"));
        }
        return read;
    };
    const std::vector<CString> own = {CCorvixMavrenDlg::GetProgramFolder(), SystemElevation().ProgramPath()};
    const std::vector<CString> refused = {L"(null)", L"(null)"};
    EXPECT_EQ(paths(), own);
    dialog.SetIdentity(L"ctx", CControlHtmlDlg::kDefaultAccess);
    EXPECT_EQ(paths(), own);
    dialog.SetIdentity(kLocalPageOrigin, CControlHtmlDlg::kForeignAccess);  // a dialog a page opened
    EXPECT_EQ(paths(), refused);
    dialog.SetIdentity(L"", CControlHtmlDlg::kDefaultAccess);
    dialog.OnLoadStart(L"https://evil.example/");  // the program's own dialog led to a site
    EXPECT_EQ(paths(), refused);
    dialog.OnLoadStart(L"html:x");
    EXPECT_EQ(paths(), own);
}

TEST_F(HtmlExternal, PresentationPropertiesStayWithTheirIdentity)
{
    const auto as = [&](const wchar_t* identity, const wchar_t* name, const wchar_t* value = nullptr) {
        dialog.SetIdentity(identity, CControlHtmlDlg::kDefaultAccess);
        Variant reply;
        if (value) EXPECT_EQ(Call(L"SetPresProperty", {Variant(name), Variant(value)}, reply), S_OK);
        else EXPECT_EQ(Call(L"GetPresProperty", {Variant(name)}, reply), S_OK);
        return AnswerOf(reply);
    };
    EXPECT_EQ(as(L"a", L"k", L"a b&c"), L"1);, f)");
    EXPECT_EQ(as(L"a", L"k"), L"\"a%20b%26c\");, f)");
    EXPECT_EQ(as(L"b", L"k"), L"\"\");, f)");
    EXPECT_EQ(as(L"", L"k", L"v"), L"0);, f)");
    EXPECT_EQ(as(L"", L"k"), L"null);, f)");
    EXPECT_EQ(as(kNoOriginIdentity, L"k", L"v"), L"0);, f)");
    EXPECT_EQ(as(kNoOriginIdentity, L"k"), L"null);, f)");
    // A name with ':' would reach another identity's values.
    EXPECT_EQ(as(L"a:b", L"k", L"secret"), L"1);, f)");
    EXPECT_EQ(as(L"a", L"b:k"), L"null);, f)");
    EXPECT_EQ(as(L"a", L"b:k", L"changed"), L"0);, f)");
    EXPECT_EQ(as(L"a:b", L"k"), L"\"secret\");, f)");
}

TEST_F(HtmlExternal, TheSlotHoldsTheUpdateLockTheItemWanted)
{
    Variant reply;
    const auto local = [&](const wchar_t* name) {
        EXPECT_EQ(Call(L"GetLocalProperty", {Variant(name)}, reply), S_OK);
        return reply.vt == VT_BSTR && reply.bstrVal ? CString(reply.bstrVal) : CString(L"(null)");
    };
    EXPECT_EQ(local(L"lockupdate"), L"0");
    ASSERT_EQ(Call(L"SetLocalProperty", {Variant(L"lockupdate"), Variant(L"1")}, reply), S_OK);
    EXPECT_EQ(local(L"lockupdate"), L"1");
    EXPECT_EQ(local(L"name"), L"(null)");  // no item yet

    ASSERT_EQ(Call(L"SearchVideoItem", {Variant(IdOf(*item))}, reply), S_OK);
    EXPECT_EQ(reply.boolVal, VARIANT_TRUE);
    EXPECT_EQ(dialog.m_slots[0].GetObject().Get(), item.Get());
    EXPECT_EQ(item->m_updateLock, 1);
    // A set that rebuilds the source gives the count back around the call, also when it fails.
    Call(L"SetLocalProperty", {Variant(L"refresh"), Variant(L"")}, reply);
    EXPECT_EQ(item->m_updateLock, 1);
    EXPECT_EQ(dialog.m_slots[0].GetObject().Get(), item.Get());

    ASSERT_EQ(Call(L"SetLocalProperty", {Variant(L"remove"), Variant(L"")}, reply), S_OK);
    EXPECT_EQ(reply.boolVal, VARIANT_TRUE);
    EXPECT_EQ(dialog.m_slots[0].GetObject().Get(), nullptr);
    EXPECT_EQ(item->m_updateLock, 0);
    EXPECT_EQ(local(L"name"), L"(null)");
}

// What runs in a granted item's page, its script and its functions (by name or
// through its settings, also the configuration the dialog's movie hands back)
// and the values its getters read (also the configuration the movie hears when
// loaded): the program's own dialog sets, calls and reads them, a page of
// another origin does not.
TEST_F(HtmlExternal, OnlyTheProgramsOwnPagesReachIntoAGrantedItemsPage)
{
    Variant reply;
    ASSERT_EQ(Call(L"SearchVideoItem", {Variant(IdOf(*item))}, reply), S_OK);
    ASSERT_EQ(Call(L"LoadSwf", {Variant(L"C:\\m\\a.swf")}, reply), S_OK);  // a movie of the page's choosing
    const ComPtr<IStandinControl> movie = FindStandin(L"flashcontrol");
    ASSERT_TRUE(movie);
    CVideoSource& source = *item->GetSource();
    source.m_item = L"http://granted.example/tool.html";
    source.m_dllGranted = true;
    source.m_pageBrowser = dialog.m_browser;  // its page: the dialog's browser and journal
    // The grant holds while the page shown is of the granted origin.
    ASSERT_EQ(CVideoItemCefBrowserCB::Create(&source, source.m_pageCallback), S_OK);
    source.m_pageCallback->OnLoadStart(BStr(L"http://granted.example/tool.html"));
    for (const auto& [name, value] : {std::pair{L"Token", L"t1"}, std::pair{L"Configuration", L"c1"}}) {
        Variant stored[] = {Variant(name), Variant(value)};
        ASSERT_EQ(source.m_pageCallback->OnExternalCall(BStr(L"SetBrowserProperty"), stored, 2, BStr(L"f1"), 0,
                                                        reply.Put()),
                  S_OK);
    }
    const auto reach = [&](const wchar_t* script) {
        page->ClearJournal();
        EXPECT_EQ(Call(L"SetLocalProperty", {Variant(L"prop:BrowserJs"), Variant(script)}, reply), S_OK);
        EXPECT_EQ(Call(L"SetLocalProperty", {Variant(L"prop:BrowserConfiguration"), Variant(L"c")}, reply), S_OK);
        EXPECT_EQ(Call(L"CallInner", {Variant(L"f"), Variant(L"x")}, reply), S_OK);
        Variant answer;
        EXPECT_EQ(FireStandin(movie.Get(), L"FlashCall",
                              {Variant(L"<invoke name=\"close\" returntype=\"xml\"><arguments><string>m</string>"
                                       L"</arguments></invoke>")},
                              answer.Put()),
                  S_OK);
        PumpMessages();
        std::vector<CString> ran;
        for (const CString& line : JournalOf(page.Get()))
            if (StringStartsWith(line, L"ExecuteScript(")) ran.push_back(line);
        return ran;
    };
    // The getters' answers, and what the movie is sent when it has loaded.
    const auto read = [&] {
        CString answers;
        for (const wchar_t* name : {L"prop:BrowserProp:Token", L"prop:BrowserConfiguration"}) {
            EXPECT_EQ(Call(L"GetLocalProperty", {Variant(name)}, reply), S_OK);
            answers += reply.vt == VT_BSTR && reply.bstrVal ? CString(reply.bstrVal) : CString(L"(null)");
            answers += L" ";
        }
        movie->ClearJournal();
        EXPECT_EQ(FireStandin(movie.Get(), L"ReadyStateChange", {Variant(int32_t(4))}), S_OK);
        for (const CString& line : JournalOf(movie.Get()))
            if (line.Find(L"<string>c1</string>") >= 0) answers += L"movie hears c1";
        return answers;
    };
    EXPECT_EQ(reach(L"own();"),
              (std::vector<CString>{L"ExecuteScript(own();)", L"ExecuteScript(SetConfiguration('c');)",
                                    L"ExecuteScript(f('x');)", L"ExecuteScript(SetConfiguration('m');)"}));
    EXPECT_EQ(source.m_browserJs, L"own();");
    EXPECT_EQ(read(), L"t1 c1 movie hears c1");
    dialog.OnLoadStart(L"https://evil.example/");
    EXPECT_TRUE(reach(L"steal();").empty());
    EXPECT_EQ(source.m_browserJs, L"own();");
    EXPECT_EQ(read(), L"(null) (null) ");
    // A movie the site loads stays the site's once the program's page is back.
    ASSERT_EQ(Call(L"LoadSwf", {Variant(L"C:\\m\\evil.swf")}, reply), S_OK);
    dialog.OnLoadStart(CCorvixMavrenDlg::GetProgramFolder() + L"\\index.html");
    EXPECT_EQ(reach(L"own();"), (std::vector<CString>{L"ExecuteScript(own();)", L"ExecuteScript(SetConfiguration('c');)",
                                                      L"ExecuteScript(f('x');)"}));
    EXPECT_EQ(read(), L"t1 c1 ");
    source.m_pageCallback->Detach();
    source.m_pageCallback.Reset();
    source.m_pageBrowser.Reset();
}

// The configuration of a page of the program's own origin (after its '*'): a
// dialog below full access does not choose it, the program's own dialog does.
TEST_F(HtmlExternal, OnlyTheProgramsOwnDialogChangesAnOwnPagesConfiguration)
{
    CVideoSource& source = *item->GetSource();
    source.m_type = kSourceWebPage;
    const CString page = CCorvixMavrenDlg::GetProgramFolder() + L"\\p\\tool.html";
    source.m_item = page + L"*cfg";
    source.NotePathStoredAt(kDllGrantLevel);
    Variant reply;
    ASSERT_EQ(Call(L"SearchVideoItem", {Variant(IdOf(*item))}, reply), S_OK);
    for (const UINT level : {CControlHtmlDlg::kDefaultAccess, CControlHtmlDlg::kFullAccess}) {
        dialog.SetLevelCap(level);
        for (const wchar_t* name : {L"prop:item", L"prop:srcitem"}) {
            source.m_item = page + L"*cfg";
            const CString mine = page + L"*" + name;
            EXPECT_EQ(Call(L"SetLocalProperty", {Variant(name), Variant(mine)}, reply), S_OK);
            EXPECT_EQ(item->GetSource()->m_item, level == CControlHtmlDlg::kFullAccess ? mine : page + L"*cfg")
                << name << " " << level;
        }
    }
}

// A dialog that a dialog's page opens by an item's command or the control
// surface acts as that page: a page of another origin opens one under its
// origin at its own level, not the program's own at the item level. The
// program's own dialog opens what it always did.
TEST_F(HtmlExternal, ADialogAPageOfAnotherOriginOpensActsAsThatPage)
{
    ScratchFolder folder;
    const CString file = folder.File(L"secret.txt");
    WriteFileBytes(file, "abc");
    Variant reply;
    ASSERT_EQ(Call(L"SearchVideoItem", {Variant(IdOf(*item))}, reply), S_OK);
    const auto open = [&] {
        EXPECT_EQ(Call(L"SetLocalProperty", {Variant(L"NewDialog"), Variant(L"<p>d</p>")}, reply), S_OK);
        EXPECT_EQ(Call(L"AppCallFunc", {Variant(L"newdialog"), Variant(L"<p>d</p>")}, reply), S_OK);
        return RunQueuedDialogs(owner, file);
    };
    const std::vector<OpenedDialog> own = open();
    ASSERT_EQ(own.size(), 2u);
    for (const auto& [opened, level] : {std::pair{own[0], 20u}, std::pair{own[1], 255u}}) {
        EXPECT_EQ(opened.access.identity, L"");
        EXPECT_EQ(opened.access.level, level);
        EXPECT_EQ(opened.fileContent, S_OK);
    }

    dialog.OnLoadStart(L"https://evil.example/");
    const std::vector<OpenedDialog> foreign = open();
    ASSERT_EQ(foreign.size(), 2u);
    for (const OpenedDialog& opened : foreign) {
        EXPECT_EQ(opened.access.identity, L"https://evil.example");
        EXPECT_EQ(opened.access.level, CControlHtmlDlg::kForeignAccess);
        EXPECT_TRUE(FAILED(opened.fileContent));
    }
}

// The function black list holds a dialog's page on every road to the dialog
// event: its own functions, the control surface and its item's commands of
// the same names, by the entries the control surface's commands have.
TEST_F(HtmlExternal, TheFunctionBlackListHoldsEveryRoadToADialog)
{
    Variant reply;
    ASSERT_EQ(Call(L"SearchVideoItem", {Variant(IdOf(*item))}, reply), S_OK);
    const struct {
        const wchar_t* entries;
        const wchar_t* command;  // the item's, and as a page function
        bool opens;
    } cases[] = {
        {L"newdialog|newautodialog", L"NewDialog", false},
        {L"newdialog|newautodialog", L"NewAutoDialog", false},
        {L"NEWDIALOG:", L"NewDialog", false},
        {L"newdialog", L"NewAutoDialog", true},
        {L"newdialogs|savepresets", L"NewDialog", true},
    };
    for (const auto& c : cases) {
        owner.SetBlackLists(nullptr, nullptr, nullptr, c.entries);
        Variant set;
        EXPECT_EQ(Call(L"SetLocalProperty", {Variant(c.command), Variant(L"<p>d</p>")}, set), S_OK);
        EXPECT_EQ(set.boolVal == VARIANT_TRUE, c.opens) << c.entries << " " << c.command;
        CString lower = c.command;
        lower.MakeLower();
        Variant called;
        ASSERT_EQ(Call(L"AppCallFunc", {Variant(lower), Variant(L"<p>d</p>")}, called), S_OK);
        if (!c.opens) {
            EXPECT_EQ(called.lVal, E_ACCESSDENIED) << c.entries << " " << c.command;
        }
        int queued = 0;
        while (owner.PopEvent()) ++queued;
        EXPECT_EQ(queued, c.opens ? 2 : 0) << c.entries << " " << c.command;
        if (c.opens) continue;  // the page's own function would open its child modally here
        Variant own;
        EXPECT_EQ(Call(c.command, {Variant(L"<p>child</p>")}, own), E_ACCESSDENIED) << c.entries << " " << c.command;
    }
}

TEST_F(HtmlExternal, SearchesFindTheFirstItemAndBadViewsChangeNothing)
{
    // The same id in a numbered scene and in a nested scene: the numbered one is first.
    ComPtr<CVideoPlaceConfig> nested;
    ASSERT_EQ(owner.m_scenes.CreateScene(nested), S_OK);
    owner.m_scenes.m_nestedScenes.push_back(nested);
    const ComPtr<CVideoItem> twin = AddItem(*nested);
    twin->m_id = item->m_id;
    Variant reply;
    ASSERT_EQ(Call(L"SearchVideoItem2", {Variant(IdOf(*item))}, reply), S_OK);
    EXPECT_EQ(dialog.m_slots[1].GetObject().Get(), item.Get());

    ASSERT_EQ(Call(L"AttachVideoItem2", {Variant(IdOf(*item)), Variant(L"5")}, reply), S_OK);
    EXPECT_EQ(reply.boolVal, VARIANT_TRUE);
    EXPECT_EQ(dialog.m_slots[1].GetObject().Get(), item.Get());
    // Text that is no id empties the slot.
    ASSERT_EQ(Call(L"SearchVideoItem2", {Variant(L"x")}, reply), S_OK);
    EXPECT_EQ(dialog.m_slots[1].GetObject().Get(), nullptr);
    owner.m_scenes.m_nestedScenes.clear();
}

TEST_F(HtmlExternal, ATokenKeepsItsSceneActiveUntilItIsGivenBack)
{
    Variant activated;
    ASSERT_EQ(Call(L"SceneActivate", {Variant(L"1")}, activated), S_OK);
    const CString answer = AnswerOf(activated);
    ASSERT_TRUE(StringStartsWith(answer, L"\"token:{")) << answer.GetString();
    const CString token = answer.Mid(7, 38);
    EXPECT_EQ(dialog.m_sceneTokens.count(token), 1u);

    Variant reply;
    ASSERT_EQ(Call(L"SceneDeactivate", {Variant(L"token:" + token)}, reply), S_OK);
    EXPECT_EQ(AnswerOf(reply), L"\"result:2147942487\");, f)");
    ASSERT_EQ(Call(L"SceneDeactivate", {Variant(token)}, reply), S_OK);
    EXPECT_EQ(AnswerOf(reply), L"\"result:0\");, f)");
    EXPECT_TRUE(dialog.m_sceneTokens.empty());

    // An id of no scene, and texts that are no scene number (read as scene 0 or 1 before).
    for (const wchar_t* id : {L"{00000000-0000-0000-0000-000000000001}", L"abc", L"1abc"}) {
        ASSERT_EQ(Call(L"SceneActivate", {Variant(id)}, reply), S_OK);
        EXPECT_TRUE(StringStartsWith(AnswerOf(reply), L"\"result:")) << id << L": " << AnswerOf(reply).GetString();
        EXPECT_TRUE(dialog.m_sceneTokens.empty()) << id;
    }
}

TEST_F(HtmlExternal, ADevicesOwnPagesOpenOwnedByTheDialogAsAModalStep)
{
    // The camera connects as at start-up: its pages are those of the graph that runs it.
    ASSERT_EQ(owner.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    CVideoSource* source = item->GetSource();
    source->m_type = kSourceDevice;
    source->m_item = L"@device:pnp:\\\\?\\usb#vid_0001&pid_0002#cam";
    ASSERT_EQ(source->Connect(), S_OK);
    CString id;
    source->MakeObjectId(id);
    const ComPtr<IStandinControl> journal =
        ControlOf(owner.m_preloadedSources[id].m_objects[ExtSourceEntry::kCaptureGraph].Get());
    ASSERT_TRUE(journal);
    Variant reply;
    ASSERT_EQ(Call(L"DlgShow", {Variant(L"Live:VideoSource"), Variant(int32_t(5))}, reply), S_OK);  // no item
    EXPECT_EQ(reply.vt, VT_I4);
    EXPECT_EQ(reply.lVal, 0);
    EXPECT_FALSE(JournalHas(journal.Get(), L"PropertyCall(Live:VideoSource, window, 5)"));

    dialog.m_slots[0].Attach(item.Get());
    ASSERT_EQ(Call(L"DlgShow", {Variant(L"Live:VideoSource"), Variant(int32_t(5))}, reply), S_OK);
    EXPECT_TRUE(JournalHas(journal.Get(), L"PropertyCall(Live:VideoSource, window, 5)"));
    EXPECT_EQ(dialog.m_fileDialogCount, 0);
    EXPECT_EQ(owner.m_modelessCount, 0);
    source->Disconnect();
}

TEST_F(HtmlExternal, LockedItemsGoOnlyOnceTheLockIsLifted)
{
    dialog.m_slots[0].Attach(item.Get());
    Variant reply;
    ASSERT_EQ(Call(L"LockVideoItemsReset", {Variant(L"1")}, reply), S_OK);
    EXPECT_EQ(AnswerOf(reply), L"1);, f)");
    EXPECT_EQ(dialog.m_keepItemsLocked, 1);
    dialog.m_pendingDetach = 1;  // an auto dialog closed meanwhile
    ASSERT_EQ(Call(L"LockVideoItemsReset", {Variant(L"0")}, reply), S_OK);
    EXPECT_EQ(AnswerOf(reply), L"0);, f)");
    EXPECT_EQ(dialog.m_keepItemsLocked, 0);
    EXPECT_EQ(dialog.m_pendingDetach, 0);
    EXPECT_EQ(dialog.m_slots[0].GetObject().Get(), nullptr);
}

TEST_F(HtmlExternal, FramesAndCropsNeedAnItemWithAFrame)
{
    Variant reply;
    ASSERT_EQ(Call(L"GetAutoCrop", {Variant(L"0")}, reply), S_OK);
    EXPECT_EQ(reply.vt, VT_NULL);
    ASSERT_EQ(Call(L"GetFrame", {}, reply), S_OK);
    EXPECT_EQ(reply.vt, VT_NULL);
    ASSERT_EQ(Call(L"CallInner", {Variant(L"f")}, reply), S_OK);
    EXPECT_EQ(reply.vt, VT_NULL);
}

TEST_F(HtmlExternal, AHostedViewTakesItsViewportAndItsSourcesListFollowsThePage)
{
    CCorvixMavrenView& view = *owner.m_views[1];
    view.m_created = 1;
    view.m_window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    view.m_currentScene = scene;
    dialog.m_viewIndex = 1;
    Variant reply;
    ASSERT_EQ(Call(L"GetViewId", {}, reply), S_OK);
    EXPECT_EQ(reply.lVal, 1);
    // The viewport rectangles need the view hosted here.
    ASSERT_EQ(Call(L"SetViewportRect", {Variant(L"-1"), Variant(L"10"), Variant(L"20"), Variant(L"110"),
                                        Variant(L"220")}, reply), S_OK);
    const RECT start{10, 10, 650, 370};  // the view's place until a page gives one
    EXPECT_TRUE(EqualRect(&view.m_layout.viewRect, &start));
    ASSERT_EQ(Call(L"AttachView", {Variant(L"1")}, reply), S_OK);
    EXPECT_EQ(view.m_host, dialog.m_hWnd);
    ASSERT_EQ(Call(L"SetViewportRect", {Variant(L"-1"), Variant(L"10"), Variant(L"20"), Variant(L"110"),
                                        Variant(L"220")}, reply), S_OK);
    const RECT viewport{10, 20, 110, 220};
    EXPECT_TRUE(EqualRect(&view.m_layout.viewRect, &viewport));

    // A region cut by the well-formed parts; none when no part is well-formed.
    ASSERT_EQ(Call(L"SetViewportRectSub", {Variant(L"1"), Variant(L"20,30,40,50|7,8")}, reply), S_OK);
    UniqueGdiObject region(::CreateRectRgn(0, 0, 0, 0));
    ASSERT_EQ(::GetWindowRgn(view.m_window, HRGN(region.Get())), COMPLEXREGION);
    EXPECT_FALSE(::PtInRegion(HRGN(region.Get()), 15, 15));  // (25, 35) on the viewport
    EXPECT_TRUE(::PtInRegion(HRGN(region.Get()), 5, 5));
    ASSERT_EQ(Call(L"SetViewportRectSub", {Variant(L"1"), Variant(L"x|1,2,3|a,b,c,d|1,2,3,4x|1,2,,4")}, reply),
              S_OK);
    EXPECT_EQ(::GetWindowRgn(view.m_window, HRGN(region.Get())), ERROR);

    ASSERT_EQ(Call(L"SourcesListSelect", {Variant(L"1"), Variant(IdOf(*item))}, reply), S_OK);
    EXPECT_EQ(reply.lVal, S_OK);
    ASSERT_EQ(view.m_selection.size(), 1u);
    ASSERT_EQ(Call(L"SourcesListSelect", {Variant(L"1"), Variant(L"{00000000-0000-0000-0000-000000000001}")}, reply),
              S_OK);
    EXPECT_EQ(reply.lVal, E_INVALIDARG);
    EXPECT_EQ(view.m_selection.size(), 1u);
    ASSERT_EQ(Call(L"SourcesListHighlight", {Variant(L"-1"), Variant(IdOf(*item))}, reply), S_OK);
    EXPECT_EQ(view.m_highlightedItem.Get(), item.Get());

    ASSERT_EQ(Call(L"SourcesListSubscribeEvents", {Variant(L"1")}, reply), S_OK);
    EXPECT_EQ(AnswerOf(reply), L"1);, f)");
    EXPECT_TRUE(view.HasEventHandlers(L""));
    ASSERT_EQ(Call(L"SourcesListUnsubscribeEvents", {Variant(L"1")}, reply), S_OK);
    EXPECT_EQ(AnswerOf(reply), L"1);, f)");
    EXPECT_FALSE(view.HasEventHandlers(L""));
    ASSERT_EQ(Call(L"SourcesListSubscribeEvents", {Variant(L"0")}, reply), S_OK);  // never created
    EXPECT_EQ(AnswerOf(reply), L"0);, f)");

    ASSERT_EQ(Call(L"DetachView", {Variant(L"1")}, reply), S_OK);
    EXPECT_EQ(view.m_host, nullptr);
    view.m_currentScene.Reset();
    ::DestroyWindow(view.m_window);
    view.m_window = nullptr;
    view.m_created = 0;
}

TEST_F(HtmlExternal, SavingTheSourcesListOrderMarksThePresentationChangedAlsoWhenTheReorderFails)
{
    CCorvixMavrenView& view = *owner.m_views[1];
    view.m_created = 1;  // but no scene shown: the reorder fails
    ASSERT_TRUE(FAILED(view.m_video.ReorderItems(IdOf(*item))));
    owner.m_presentationReady = 1;
    static int told;  // the window tells it until the callback is taken back
    told = 0;
    owner.SetPresentationChangedCallback([](void* count) { ++*static_cast<int*>(count); }, &told);
    Variant reply;
    ASSERT_EQ(Call(L"SourcesListOrder", {Variant(L"1"), Variant(IdOf(*item))}, reply), S_OK);
    EXPECT_EQ(reply.boolVal, VARIANT_TRUE);
    EXPECT_EQ(told, 0);
    ASSERT_EQ(Call(L"SourcesListOrderSave", {Variant(L"1"), Variant(IdOf(*item))}, reply), S_OK);
    EXPECT_EQ(told, 1);
    owner.SetPresentationChangedCallback(nullptr, nullptr);
    view.m_created = 0;
}

TEST_F(HtmlExternal, ThePageSubscribesToTheDefaultChannelAndTheMeters)
{
    ASSERT_TRUE(dialog.GetScriptContext());
    Variant reply;
    ASSERT_EQ(Call(L"AppSubscribeEvents", {}, reply), S_OK);
    EXPECT_EQ(reply.boolVal, VARIANT_TRUE);
    EXPECT_TRUE(owner.m_appEventHandlers.HasEventHandlers(L""));
    EXPECT_TRUE(owner.m_appEventHandlers.HasEventHandlers(L"meters-update"));
    EXPECT_EQ(dialog.GetScriptContext()->GetAccessLevel(), 255u);
    ASSERT_EQ(Call(L"AppUnsubscribeEvents", {}, reply), S_OK);
    EXPECT_FALSE(owner.m_appEventHandlers.HasEventHandlers(L""));
    EXPECT_FALSE(owner.m_appEventHandlers.HasEventHandlers(L"meters-update"));
    // Property changes reach the page at its own level.
    dialog.SetIdentity(L"X", CControlHtmlDlg::kDefaultAccess);
    ASSERT_EQ(Call(L"AppSubscribeEvents", {Variant(L"a,b")}, reply), S_OK);
    EXPECT_TRUE(owner.m_appEventHandlers.HasEventHandlers(L"b"));
    EXPECT_FALSE(owner.m_appEventHandlers.HasEventHandlers(L""));
    EXPECT_EQ(dialog.GetScriptContext()->GetAccessLevel(), 20u);
    ASSERT_EQ(Call(L"AppUnsubscribeEvents", {Variant(L"a,b")}, reply), S_OK);
    EXPECT_FALSE(owner.m_appEventHandlers.HasEventHandlers(L"b"));

    // An item's events: made for a known id only.
    ASSERT_EQ(Call(L"ItemSubscribeEvents", {Variant(IdOf(*item))}, reply), S_OK);
    EXPECT_EQ(AnswerOf(reply), L"1);, f)");
    EXPECT_TRUE(item->HasEventHandlers(L""));
    ASSERT_EQ(Call(L"ItemSubscribeEvents", {Variant(L"{00000000-0000-0000-0000-000000000001}")}, reply), S_OK);
    EXPECT_EQ(AnswerOf(reply), L"0);, f)");
    ASSERT_EQ(Call(L"ItemUnsubscribeEvents", {Variant(IdOf(*item))}, reply), S_OK);
    EXPECT_FALSE(item->HasEventHandlers(L""));
}

// A site reads an item's id out of the show's document: the item road takes it
// to no item of a source that is not its own, whatever row it reads; and a
// picture of a capture of the screen, a window or a game goes to full access
// only, also from an item that is its own (an item's page): none is taken for it.
TEST_F(HtmlExternal, ASitesItemRoadReachesOnlyItsOwnSourceAndNoCapturesPicture)
{
    ASSERT_EQ(owner.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    CVideoSource* source = item->GetSource();
    source->m_type = kSourceScreen;
    source->m_item = L"<screen left=\"0\" top=\"0\" width=\"64\" height=\"64\"/>";
    ASSERT_EQ(source->Connect(), S_OK);
    Variant reply;
    const auto local = [&](const CString& name) {
        EXPECT_EQ(Call(L"GetLocalProperty", {Variant(name)}, reply), S_OK);
        return reply.vt == VT_BSTR && reply.bstrVal ? CString(reply.bstrVal) : CString(L"(null)");
    };
    // Whether "GetFrame" took a picture of the capture (the engine object journals it).
    const ComPtr<IStandinControl> engine = ControlOf(source->m_engineObject.Get());
    ASSERT_TRUE(engine);
    const auto frame = [&] {
        engine->ClearJournal();
        EXPECT_EQ(Call(L"GetFrame", {}, reply), S_OK);
        return JournalHas(engine.Get(), L"GetSnapshot()");
    };
    const auto search = [&](CVideoItem& wanted) {
        EXPECT_EQ(Call(L"SearchVideoItem", {Variant(IdOf(wanted))}, reply), S_OK);
        return dialog.m_slots[0].GetObject().Get() == &wanted;
    };

    // The program's own page reaches any item and sees the capture.
    ASSERT_TRUE(search(*item));
    EXPECT_NE(local(L"prop:item"), L"(null)");
    EXPECT_TRUE(frame());

    dialog.DetachItems();
    dialog.SetIdentity(L"https://site.example", CControlHtmlDlg::kForeignAccess);
    EXPECT_FALSE(search(*item));
    std::vector<CString> rows;
    for (const auto& table :
         {ItemIdentityRows(), ItemPlacementRows(), ItemLookRows(), ItemKeyRows(), ItemOverlayRows()})
        for (const auto& row : table) rows.push_back(row.name);
    for (const auto& table :
         {SourceContentRows(), SourceAudioRows(), SourceVideoRows(), SourceCaptureRows(), SourceReplayRows()})
        for (const auto& row : table) rows.push_back(row.name);
    for (const CString& row : rows) EXPECT_EQ(local(L"prop:" + row), L"(null)") << ToUtf8(row);
    EXPECT_FALSE(frame());

    // Given its own item, the site works on it and its source's other items, on no other source's.
    dialog.m_slots[0].Attach(item.Get());
    EXPECT_EQ(local(L"prop:id"), IdOf(*item));
    EXPECT_FALSE(frame());
    const ComPtr<CVideoItem> other = AddItem(*scene);
    EXPECT_FALSE(search(*other));
    EXPECT_EQ(dialog.m_slots[0].GetObject().Get(), item.Get());
    source->Disconnect();
}

} // namespace
