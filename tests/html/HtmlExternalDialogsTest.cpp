// Page functions that open and close dialogs and windows: auto dialogs and
// their result, named windows with a render duplicate, closing windows and
// overlay layers, close callbacks and the options of later popups.
#include "HtmlExternalCalls.h"
#include "core/StringHelpers.h"
#include "html/HtmlWindowParams.h"
#include "interfaces/RenderEngine.h"

#include <set>

namespace {

class HtmlExternalDialogs : public HtmlExternalCalls {};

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

    // An auto dialog opens no further auto dialog.
    Variant refused;
    dialog.m_auto = 1;
    ASSERT_EQ(Call(L"NewAutoDialog", {Variant(L"<p>no</p>")}, refused), S_OK);
    EXPECT_EQ(refused.boolVal, VARIANT_FALSE);
    dialog.m_auto = 0;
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
    const ComPtr<IStandinControl> engine = ControlOf(owner.m_renderEngine.Get());
    ASSERT_FALSE(owner.m_views.empty());
    const auto open = [&](const wchar_t* name, const wchar_t* description) {
        Variant reply;
        EXPECT_EQ(Call(L"NewWindow", {Variant(name), Variant(description)}, reply), S_OK);
        const CString prefix = FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, ", int(reply.lVal));
        for (const CString& line : JournalOf(page.Get()))
            if (StringStartsWith(line, prefix)) return line.Mid(prefix.GetLength());
        return CString(L"(no answer)");
    };
    const auto lastDocument = [&] {
        BStr xml;
        engine->GetDocument(-1, xml.Put());
        return xml.ToString();
    };

    EXPECT_EQ(open(L"texture_t", L"dupworkspace,640,360&hwnd:65554"), L"1);, f)");
    EXPECT_LT(lastDocument().Find(L"<render"), 0);
    EXPECT_EQ(dialog.m_childWindows.count(L"texture_t"), 1u);

    const CString answer = open(L"w", L"dupworkspace,640,360");
    ASSERT_TRUE(dialog.m_childWindows.count(L"w"));
    const HWND first = dialog.m_childWindows[L"w"]->m_hWnd;
    EXPECT_EQ(answer, FormatString(L"'%I64d');, f)", int64_t(reinterpret_cast<INT_PTR>(first))));
    EXPECT_GE(lastDocument().Find(FormatString(L"hwnd=\"%I64d\"", int64_t(reinterpret_cast<INT_PTR>(first)))), 0);
    open(L"w", L"dupworkspace,640,360");
    EXPECT_FALSE(::IsWindow(first));

    EXPECT_EQ(open(L"overlay", L"dupworkspace,640,360"), L"'not_supported');, f)");
    EXPECT_EQ(open(L"v", L"dupworkspace,16385,360"), L"0);, f)");
    EXPECT_EQ(dialog.m_childWindows.count(L"v"), 0u);
    Variant refused;
    EXPECT_EQ(Call(L"NewWindow", {Variant(L"x")}, refused), E_UNEXPECTED);
}

} // namespace
