// Page functions that open and close dialogs and windows: auto dialogs and
// their result, named windows with a render duplicate, closing windows and
// overlay layers, close callbacks and the options of later popups.
#include "HtmlExternalCalls.h"
#include "core/StringHelpers.h"
#include "html/CorvixMavrenOverlayLayer.h"
#include "html/HtmlWindowParams.h"
#include "interfaces/RenderEngine.h"

#include <set>

namespace {

class HtmlExternalDialogs : public HtmlExternalCalls {
protected:
    // NewWindow's answer after the call id: "1);, f)", "0);, f)", a handle text...
    CString OpenWindow(const wchar_t* name, const wchar_t* description)
    {
        Variant reply;
        EXPECT_EQ(Call(L"NewWindow", {Variant(name), Variant(description)}, reply), S_OK);
        const CString prefix = FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, ", int(reply.lVal));
        for (const CString& line : JournalOf(page.Get()))
            if (StringStartsWith(line, prefix)) return line.Mid(prefix.GetLength());
        return CString(L"(no answer)");
    }
    CString LastEngineDocument()
    {
        BStr xml;
        ControlOf(owner.m_renderEngine.Get())->GetDocument(-1, xml.Put());
        return xml.ToString();
    }
};

// Runs what the queue holds; true when a WM_QUIT was among it.
bool PumpSeeingQuit()
{
    bool quit = false;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) quit = true;
        ::DispatchMessageW(&message);
    }
    return quit;
}

TEST_F(HtmlExternalDialogs, AnAutoDialogActsAsItsOpenerAndAQuitStillEndsTheProgram)
{
    dialog.SetIdentity(L"X", CControlHtmlDlg::kDefaultAccess);
    ::PostQuitMessage(3);
    Variant reply, page(L"<p>child</p>");
    ASSERT_EQ(dialog.Callback()->OnExternalCall(BStr(L"NewAutoDialog"), &page, 1, BStr(L"f"), 1, reply.Put()), S_OK);
    EXPECT_EQ(reply.boolVal, VARIANT_TRUE);
    EXPECT_TRUE(PumpSeeingQuit());
    EXPECT_EQ(Lines(L"ExecuteScriptInFrame(OnDialogResult(\"\");, f)"), 1);
    ASSERT_TRUE(dialog.m_childDialog);
    const CHtmlAccess access = dialog.m_childDialog->GetAccess();
    EXPECT_EQ(access.identity, L"X");
    EXPECT_EQ(access.level, CControlHtmlDlg::kDefaultAccess);

    // Hidden (as when it loses the user's attention), the child's page goes on:
    // the opener still hears of it in the frame that made the call.
    CControlHtmlDlg& child = *dialog.m_childDialog;
    child.ShowWindow(SW_HIDE);
    child.OnLoadStart(L"http://h/later");
    child.OnTitleChange(L"later");
    child.OnLoadEnd(L"http://h/later", 200);
    child.OnBeforeNavigation(L"http://h/next");
    for (const wchar_t* statement :
         {L"OnDialogLoadStart(\"http://h/later\");, f)", L"OnDialogTitleChange(\"later\");, f)",
          L"OnDialogLoadEnd(\"http://h/later\", 200);, f)", L"OnDialogBeforeNavigation(\"http://h/next\");, f)"})
        EXPECT_EQ(Lines(statement), 1) << ToUtf8(statement);

    // An auto dialog opens no further auto dialog.
    Variant refused;
    dialog.m_auto = 1;
    ASSERT_EQ(Call(L"NewAutoDialog", {Variant(L"<p>no</p>")}, refused), S_OK);
    EXPECT_EQ(refused.boolVal, VARIANT_FALSE);
    dialog.m_auto = 0;
}

// Ends the modal child of the dialog set here once it shows, with a result of
// quote, backslash, line feed and return.
CControlHtmlDlg* g_modalOpener = nullptr;
HWND g_modalChildOwner = nullptr;
void CALLBACK EndModalChild(HWND, UINT, UINT_PTR timer, DWORD)
{
    CControlHtmlDlg* child = g_modalOpener ? g_modalOpener->m_childDialog.get() : nullptr;
    if (!child || !child->m_hWnd || !child->IsWindowVisible()) return;
    ::KillTimer(nullptr, timer);
    g_modalChildOwner = ::GetWindow(child->m_hWnd, GW_OWNER);
    {
        ScopedLock lock(child->m_resultLock);
        child->m_dialogResult = L"q\"b\\c\nd\re";
    }
    child->FireClose();
}

TEST_F(HtmlExternalDialogs, AModalChildTellsItsOpenerOfItsLoadsAndHandsItsResultBackEscaped)
{
    dialog.SetIdentity(L"X", CControlHtmlDlg::kDefaultAccess);
    // The main window sits in an outside window: the child belongs to that one.
    const HWND host = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    owner.m_embeddedHost = host;
    g_modalOpener = &dialog;
    g_modalChildOwner = nullptr;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, EndModalChild);
    ASSERT_NE(timer, 0u);
    Variant reply;
    ASSERT_EQ(Call(L"NewDialog", {Variant(L"http://h/child"), Variant(L""), Variant(L"300,200"), Variant(L"0"),
                                  Variant(L"Title")},
                   reply),
              S_OK);
    EXPECT_EQ(reply.boolVal, VARIANT_TRUE);
    ::KillTimer(nullptr, timer);
    g_modalOpener = nullptr;
    owner.m_embeddedHost = nullptr;
    ::DestroyWindow(host);
    EXPECT_EQ(g_modalChildOwner, host);
    EXPECT_EQ(Statements(), (std::vector<CString>{L"OnDialogLoadStart(\"http://h/child\");, f)",
                                                  L"OnDialogLoadEnd(\"http://h/child\", 200);, f)",
                                                  L"OnDialogResult(\"q\\\"b\\\\c\\nd\\re\");, f)"}));
    ASSERT_TRUE(dialog.m_childDialog);
    CControlHtmlDlg& child = *dialog.m_childDialog;
    EXPECT_EQ(child.m_title, L"Title");
    EXPECT_EQ(child.m_initialSize.cx, 300);
    EXPECT_EQ(child.m_initialSize.cy, 200);
    EXPECT_EQ(child.m_identity, L"X");  // copied; the web page it loaded acts as its own origin
    EXPECT_FALSE(child.m_modal);

    Variant refused;
    EXPECT_EQ(Call(L"NewDialog", {}, refused), E_INVALIDARG);
}

// The page of the modal child of g_modalOpener calls AttachView for view 1 of
// its main window once the child shows; once the view is hosted (or at the
// deadline), the child ends.
HWND g_hostedViewParent = nullptr;
bool g_attachCalled = false;
ULONGLONG g_hostDeadline = 0;
void CALLBACK HostViewThenEnd(HWND, UINT, UINT_PTR timer, DWORD)
{
    CControlHtmlDlg* child = g_modalOpener ? g_modalOpener->m_childDialog.get() : nullptr;
    if (!child || !child->m_hWnd || !child->IsWindowVisible()) return;
    CCorvixMavrenView& view = *child->m_owner->m_views[1];
    if (view.m_host != child->m_hWnd && ::GetTickCount64() < g_hostDeadline) {
        if (!g_attachCalled) {
            g_attachCalled = true;
            Variant reply;
            EXPECT_EQ(FireStandin(ControlOf(child->m_browser.Get()), L"ExternalCall",
                                  {Variant(L"AttachView"), Variant(L"f"), Variant(L"1")}, reply.Put()),
                      S_OK);
        }
        return;
    }
    ::KillTimer(nullptr, timer);
    g_hostedViewParent = ::GetParent(view.m_window);
    child->FireClose();
}

// The view goes back to its own window before the ended page's window goes, so
// it lives on and another page can host it.
TEST_F(HtmlExternalDialogs, AViewHostedByAModalPageOutlivesThePageAndCanBeHostedAgain)
{
    const auto window = [](DWORD style, HWND parent) {
        return ::CreateWindowExW(0, L"STATIC", L"", style, 0, 0, 64, 48, parent, nullptr, nullptr, nullptr);
    };
    CCorvixMavrenView& view = *owner.m_views[1];
    const HWND own = window(WS_POPUP, nullptr);
    view.m_layout.container = own;
    view.m_window = window(WS_CHILD, own);
    view.m_created = 1;
    g_modalOpener = &dialog;
    g_hostedViewParent = nullptr;
    g_attachCalled = false;
    g_hostDeadline = ::GetTickCount64() + 30000;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, HostViewThenEnd);
    ASSERT_NE(timer, 0u);
    Variant reply;
    ASSERT_EQ(Call(L"NewDialog", {Variant(L"<p>hosts view 1</p>")}, reply), S_OK);
    ::KillTimer(nullptr, timer);
    g_modalOpener = nullptr;
    ASSERT_TRUE(dialog.m_childDialog);
    EXPECT_TRUE(g_attachCalled);
    EXPECT_NE(g_hostedViewParent, nullptr);
    EXPECT_NE(g_hostedViewParent, own) << "the page hosted it";

    EXPECT_TRUE(::IsWindow(view.m_window));
    EXPECT_EQ(view.m_host, nullptr);
    EXPECT_EQ(::GetParent(view.m_window), own);
    ASSERT_EQ(Call(L"AttachView", {Variant(L"1")}, reply), S_OK);
    EXPECT_EQ(view.m_host, dialog.m_hWnd);
    ASSERT_EQ(Call(L"DetachView", {Variant(L"1")}, reply), S_OK);
    EXPECT_EQ(view.m_host, nullptr);
    EXPECT_EQ(::GetParent(view.m_window), own);
    view.m_created = 0;
    view.m_window = view.m_layout.container = nullptr;
    ::DestroyWindow(own);
}

// The function black list stops a command and the page function that does the
// same: the dialogs and the presentation save.
TEST_F(HtmlExternalDialogs, ABlackListedCommandStopsItsPageFunction)
{
    Variant reply;
    owner.SetBlackLists(nullptr, nullptr, nullptr, L"newdialog|NewAutoDialog:|savepresets");
    EXPECT_EQ(owner.Call(L"savepresets", L"C:\\p.MPres", 255), E_ACCESSDENIED);
    for (const wchar_t* name : {L"NewDialog", L"NewAutoDialog"})
        EXPECT_EQ(Call(name, {Variant(L"<p>child</p>")}, reply), E_ACCESSDENIED) << name;
    EXPECT_FALSE(dialog.m_childDialog);
    EXPECT_EQ(Call(L"SaveScenes", {}, reply), E_ACCESSDENIED);
}

TEST_F(HtmlExternalDialogs, WindowsAndLayersCloseByName)
{
    auto* window = new CTestHtmlDlg(&owner);
    dialog.m_childWindows[L"w"] = window;
    const struct {
        const wchar_t* name;
        bool closed;
    } cases[] = {{L"layer_", false}, {L"layer_a", false}, {L"overlaym", true}, {L"", false}, {L"w", true}};
    for (const auto& one : cases) {
        Variant reply;
        ASSERT_EQ(Call(L"CloseWindow", {Variant(one.name)}, reply), S_OK) << one.name;
        EXPECT_EQ(reply.boolVal == VARIANT_TRUE, one.closed) << one.name;
    }
    EXPECT_TRUE(dialog.m_childWindows.empty());
    Variant refused;
    EXPECT_EQ(Call(L"CloseWindow", {Variant(int32_t(1))}, refused), E_UNEXPECTED);
}

TEST_F(HtmlExternalDialogs, CloseCallbacksAndPopupOptionsFollowTheLastCall)
{
    Variant reply;
    ASSERT_EQ(Call(L"SetCallbackOnClose", {}, reply), S_OK);
    EXPECT_EQ(reply.lVal, DISP_E_BADVARTYPE);
    for (const wchar_t* flag : {L"1", L"1"}) {
        Variant set;
        ASSERT_EQ(Call(L"SetCallbackOnClose", {Variant(flag)}, set), S_OK);
        EXPECT_EQ(set.lVal, 0);
    }
    EXPECT_EQ(dialog.m_closeCallbacks, (std::set<CString>{L"f"}));
    Variant cleared;
    ASSERT_EQ(Call(L"SetCallbackOnClose", {Variant(L"0")}, cleared), S_OK);
    EXPECT_TRUE(dialog.m_closeCallbacks.empty());

    CHtmlWindowParams params;
    Variant set;
    ASSERT_EQ(Call(L"SetWindowParams", {Variant(L"p"), Variant(L"width:300"), Variant(L"Title")}, set), S_OK);
    ASSERT_TRUE(dialog.LookupWindowParams(L"p", params));
    EXPECT_EQ(params.text, L"Title");
    Variant erased;
    ASSERT_EQ(Call(L"SetWindowParams", {Variant(L"p")}, erased), S_OK);
    EXPECT_FALSE(dialog.LookupWindowParams(L"p", params));
    Variant bad;
    ASSERT_EQ(Call(L"SetWindowParams", {}, bad), S_OK);
    EXPECT_EQ(bad.lVal, DISP_E_BADVARTYPE);

    Variant result;
    ASSERT_EQ(Call(L"SetDialogResult", {Variant(L"a\"b")}, result), S_OK);
    EXPECT_EQ(dialog.m_dialogResult, L"a\"b");
}

TEST_F(HtmlExternalDialogs, NamedWindowsShowADuplicateAndDrawOnlyIntoTheirOwnHandle)
{
    ASSERT_EQ(owner.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ASSERT_FALSE(owner.m_views.empty());
    EXPECT_EQ(OpenWindow(L"texture_t", L"dupworkspace,640,360&hwnd:65554"), L"1);, f)");
    EXPECT_LT(LastEngineDocument().Find(L"<render"), 0);
    EXPECT_EQ(dialog.m_childWindows.count(L"texture_t"), 1u);

    const CString answer = OpenWindow(L"w", L"dupworkspace,640,360");
    ASSERT_TRUE(dialog.m_childWindows.count(L"w"));
    const HWND first = dialog.m_childWindows[L"w"]->m_hWnd;
    EXPECT_EQ(answer, FormatString(L"'%I64d');, f)", int64_t(reinterpret_cast<INT_PTR>(first))));
    EXPECT_GE(LastEngineDocument().Find(FormatString(L"hwnd=\"%I64d\"", int64_t(reinterpret_cast<INT_PTR>(first)))), 0);
    OpenWindow(L"w", L"dupworkspace,640,360");
    EXPECT_FALSE(::IsWindow(first));

    EXPECT_EQ(OpenWindow(L"overlay", L"dupworkspace,640,360"), L"'not_supported');, f)");
    EXPECT_EQ(OpenWindow(L"v", L"dupworkspace,16385,360"), L"0);, f)");
    EXPECT_EQ(dialog.m_childWindows.count(L"v"), 0u);
    Variant refused;
    EXPECT_EQ(Call(L"NewWindow", {Variant(L"x")}, refused), E_UNEXPECTED);
}

TEST_F(HtmlExternalDialogs, LayersShowADuplicateInTheirOverlayUntilClosed)
{
    ASSERT_EQ(owner.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    EXPECT_EQ(OpenWindow(L"layer_d", L"dupworkspace,64,36"), L"0);, f)") << "no overlay yet";
    ASSERT_EQ(CCorvixMavrenOverlayLayer::Open(&owner, L"overlay", NewStandinBrowser().Get(), dialog.m_hWnd), S_OK);
    const ComPtr<IStandinControl> hud = FindStandin(L"hud");
    const struct {
        const wchar_t* name;
        const wchar_t* description;
        const wchar_t* answer;
    } cases[] = {
        {L"layer_", L"dupworkspace,64,36", L"0);, f)"},
        {L"layer_d", L"dupworkspace,0,36", L"0);, f)"},
        {L"layerm_d", L"dupworkspace,64,36", L"0);, f)"},  // the second overlay is not open
        {L"layer_d", L"dupworkspace,64,36&hwnd:65554", L"1);, f)"},
    };
    for (const auto& one : cases) EXPECT_EQ(OpenWindow(one.name, one.description), one.answer) << one.name;
    EXPECT_LT(LastEngineDocument().Find(L"<render"), 0) << "the page names no window to draw into";
    EXPECT_TRUE(JournalHas(hud.Get(), L"CreateLayer(null)"));
    ASSERT_EQ(owner.m_overlayLayers[0]->m_namedLayers.count(L"d"), 1u);
    ComPtr<IRenderEngineObject> shown;
    ASSERT_EQ(owner.m_overlayLayers[0]->m_namedLayers[L"d"]->m_duplicate->QueryInterface(
                  __uuidof(IRenderEngineObject), shown.PutVoid()),
              S_OK);
    const ComPtr<IStandinControl> object = ControlOf(shown.Get());
    shown.Reset();

    Variant closed;
    ASSERT_EQ(Call(L"CloseWindow", {Variant(L"layer_d")}, closed), S_OK);
    EXPECT_EQ(closed.boolVal, VARIANT_TRUE);
    EXPECT_EQ(object->IsAlive(), S_FALSE);
    for (auto& layer : owner.m_overlayLayers) layer.Reset();
}

} // namespace
