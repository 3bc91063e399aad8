// Dialogs and windows that a page replaces or closes while they are still in a
// modal step of their own (a page-load wait, a modal or auto dialog's loop, a
// file dialog): the step and the handlers below it finish on the object, whose
// window is gone at once and whose memory goes once they have returned. Freed
// memory is kept and filled meanwhile, so that a frame still using a deleted
// dialog faults instead of reading what happened to be left.
#include <functional>
#include <set>

#include "FakeFileDialog.h"
#include "HtmlExternalCalls.h"
#include "../common/FreedMemoryQuarantine.h"

namespace {

// Runs the test's step once for each dialog among the candidates that shows,
// from inside whichever message loop runs then (a step may start another one).
class EachShownDialog {
public:
    EachShownDialog(std::function<std::vector<CControlHtmlDlg*>()> candidates,
                    std::function<void(CControlHtmlDlg&)> step)
        : m_candidates(std::move(candidates)), m_step(std::move(step))
    {
        s_active = this;
        m_timer = ::SetTimer(nullptr, 0, 10, &OnTimer);
    }
    ~EachShownDialog()
    {
        ::KillTimer(nullptr, m_timer);
        s_active = nullptr;
    }
    EachShownDialog(const EachShownDialog&) = delete;
    EachShownDialog& operator=(const EachShownDialog&) = delete;

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        EachShownDialog* self = s_active;
        if (!self) return;
        for (CControlHtmlDlg* shown : self->m_candidates()) {
            if (!shown || !shown->m_hWnd || !shown->IsWindowVisible() || !self->m_seen.insert(shown).second) continue;
            self->m_step(*shown);
            return;
        }
    }

    inline static EachShownDialog* s_active = nullptr;
    std::function<std::vector<CControlHtmlDlg*>()> m_candidates;
    std::function<void(CControlHtmlDlg&)> m_step;
    std::set<CControlHtmlDlg*> m_seen;
    UINT_PTR m_timer = 0;
};

// A page call of a dialog the program made itself, as its browser makes it.
HRESULT PageCall(CControlHtmlDlg& on, const wchar_t* name, std::vector<Variant> arguments)
{
    std::vector<Variant> call{Variant(name), Variant(L"f")};
    call.insert(call.end(), arguments.begin(), arguments.end());
    Variant reply;
    return FireStandin(ControlOf(on.m_browser.Get()), L"ExternalCall", std::move(call), reply.Put());
}

class ReplacedWindows : public HtmlExternalCalls {
protected:
    std::vector<CString> DialogResults()
    {
        std::vector<CString> results;
        for (const CString& statement : Statements())
            if (StringStartsWith(statement, L"OnDialogResult(")) results.push_back(statement);
        return results;
    }
    // A named window of the dialog, shown, with a page of its own.
    CTestHtmlDlg* OpenNamedWindow(const wchar_t* name)
    {
        auto* window = new CTestHtmlDlg(&owner);
        EXPECT_TRUE(window->Create(CControlHtmlDlg::kTemplateId, &dialog));
        window->ShowWindow(SW_SHOW);
        dialog.m_childWindows[name] = window;
        return window;
    }

    FreedMemoryQuarantine quarantine;
    FakeFileDialogs fileDialogs;
};

// A second NewDialog or NewAutoDialog while the first child is loading or
// showing: the inner call replaces the child under the outer call, which still
// ends on its own child. Each call hands back its own child's result once, the
// replaced child's window is gone and the opener keeps the child it opened last.
// The controls make the second call after the first child ended.
TEST_F(ReplacedWindows, ASecondChildOpenedWhileTheFirstRunsLeavesTheFirstToItsCall)
{
    enum class When { kAfterFirstEnded, kWhileFirstShows, kDuringFirstLoad };
    const struct {
        const wchar_t* function;
        When when;
        const wchar_t* firstPage;
        std::vector<CString> results;
    } cases[] = {
        {L"NewAutoDialog", When::kAfterFirstEnded, L"http://h/first",
         {L"OnDialogResult(\"first\");, f)", L"OnDialogResult(\"second\");, f)"}},
        {L"NewAutoDialog", When::kWhileFirstShows, L"http://h/first",
         {L"OnDialogResult(\"second\");, f)", L"OnDialogResult(\"first\");, f)"}},
        // Inline HTML never tells of its load: the first child waits for it while the second runs.
        {L"NewAutoDialog", When::kDuringFirstLoad, L"<p>first</p>",
         {L"OnDialogResult(\"second\");, f)", L"OnDialogResult(\"\");, f)"}},
        {L"NewDialog", When::kAfterFirstEnded, L"http://h/first",
         {L"OnDialogResult(\"first\");, f)", L"OnDialogResult(\"second\");, f)"}},
        {L"NewDialog", When::kWhileFirstShows, L"http://h/first",
         {L"OnDialogResult(\"second\");, f)", L"OnDialogResult(\"first\");, f)"}},
    };
    for (const auto& c : cases) {
        const CString label = FormatString(L"%s %d", c.function, int(c.when));
        page->ClearJournal();
        HWND firstWindow = nullptr;
        const auto second = [&] {
            Variant reply;
            EXPECT_EQ(Call(c.function, {Variant(L"http://h/second")}, reply, false), S_OK);
        };
        EachShownDialog driver([&] { return std::vector<CControlHtmlDlg*>{dialog.m_childDialog.get()}; },
                               [&](CControlHtmlDlg& child) {
                                   const bool first = child.m_page != L"http://h/second";
                                   if (first) firstWindow = child.m_hWnd;
                                   PageCall(child, L"SetDialogResult", {Variant(first ? L"first" : L"second")});
                                   if (first && c.when == When::kWhileFirstShows) second();
                                   else child.FireClose();
                               });
        Variant reply;
        ASSERT_EQ(Call(c.function, {Variant(c.firstPage)}, reply, false), S_OK);
        if (c.when == When::kDuringFirstLoad) second();
        PumpMessages();
        if (c.when == When::kAfterFirstEnded) {
            second();
            PumpMessages();
        }
        EXPECT_EQ(DialogResults(), c.results) << ToUtf8(label);
        ASSERT_TRUE(dialog.m_childDialog) << ToUtf8(label);
        EXPECT_EQ(dialog.m_childDialog->m_page, L"http://h/second") << ToUtf8(label);
        if (firstWindow) {
            EXPECT_FALSE(::IsWindow(firstWindow)) << ToUtf8(label);
        }
        dialog.m_childDialog->FireClose();
    }
}

// A named window whose page has a file dialog open is let go of by name (closed,
// or replaced by a window of the same name): its window goes at once, and the file dialog's step ends on the window object,
// which goes once its own handler has returned.
TEST_F(ReplacedWindows, ANamedWindowLetGoOfInItsFileDialogEndsItsStepFirst)
{
    ASSERT_EQ(owner.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    const struct {
        const wchar_t* how;
        std::function<void(Variant&)> letGo;
        bool nameStays;
    } cases[] = {
        {L"CloseWindow", [&](Variant& reply) { Call(L"CloseWindow", {Variant(L"w")}, reply); }, false},
        {L"NewWindow",
         [&](Variant& reply) { Call(L"NewWindow", {Variant(L"w"), Variant(L"dupworkspace,64,36")}, reply); }, true},
        {L"window.open",
         [&](Variant& reply) {
             FireStandin(page.Get(), L"NewWindow", {Variant(L"http://h/pop"), Variant(L"w"), Variant(L"f")},
                         reply.Put());
             PumpMessages();
         },
         true},
    };
    for (const auto& c : cases) {
        CTestHtmlDlg* window = OpenNamedWindow(L"w");
        const HWND handle = window->m_hWnd;
        bool goneWhileShown = false;
        fileDialogs.script.whileShown = [&](HWND) {
            Variant reply;
            c.letGo(reply);
            goneWhileShown = !::IsWindow(handle);
        };
        Variant reply;
        ASSERT_EQ(Call(*window, L"OpenFileDialogAsync", {Variant(L"txt")}, reply), S_OK) << ToUtf8(c.how);
        fileDialogs.script.whileShown = nullptr;
        EXPECT_TRUE(goneWhileShown) << ToUtf8(c.how);
        EXPECT_EQ(dialog.m_childWindows.count(L"w"), c.nameStays ? 1u : 0u) << ToUtf8(c.how);
        if (c.nameStays) {
            EXPECT_NE(dialog.m_childWindows[L"w"]->m_hWnd, handle);
            Call(L"CloseWindow", {Variant(L"w")}, reply);
        }
    }
}

// A named window let go of while its own child dialog runs modally: the child's
// step ends, and the window and its child go once the handlers have returned.
TEST_F(ReplacedWindows, ANamedWindowClosedWhileItsModalChildRunsGoesAfterTheChild)
{
    CTestHtmlDlg* window = OpenNamedWindow(L"w");
    const HWND handle = window->m_hWnd;
    bool goneWhileChildRan = false;
    EachShownDialog driver([&] { return std::vector<CControlHtmlDlg*>{window->m_childDialog.get()}; },
                           [&](CControlHtmlDlg& child) {
                               Variant reply;
                               Call(L"CloseWindow", {Variant(L"w")}, reply);
                               goneWhileChildRan = !::IsWindow(handle);
                               if (child.m_hWnd) child.FireClose();
                           });
    Variant reply;
    ASSERT_EQ(Call(*window, L"NewDialog", {Variant(L"http://h/child")}, reply), S_OK);
    EXPECT_TRUE(goneWhileChildRan);
    EXPECT_TRUE(dialog.m_childWindows.empty());
}

// An auto dialog whose page has a file dialog open is replaced by the opener's
// next NewAutoDialog: the file dialog's step, the replaced dialog's handler and
// the first call's loop all end on the replaced dialog.
TEST_F(ReplacedWindows, AnAutoDialogReplacedInItsFileDialogEndsItsStepFirst)
{
    HWND firstWindow = nullptr;
    fileDialogs.script.whileShown = [&](HWND) {
        Variant reply;
        Call(L"NewAutoDialog", {Variant(L"http://h/second")}, reply);
    };
    EachShownDialog driver([&] { return std::vector<CControlHtmlDlg*>{dialog.m_childDialog.get()}; },
                           [&](CControlHtmlDlg& child) {
                               if (child.m_page == L"http://h/second") {
                                   child.FireClose();
                                   return;
                               }
                               firstWindow = child.m_hWnd;
                               PageCall(child, L"OpenFileDialogAsync", {Variant(L"txt")});
                           });
    Variant reply;
    ASSERT_EQ(Call(L"NewAutoDialog", {Variant(L"http://h/first")}, reply), S_OK);
    EXPECT_EQ(DialogResults(), (std::vector<CString>{L"OnDialogResult(\"\");, f)", L"OnDialogResult(\"\");, f)"}));
    ASSERT_NE(firstWindow, nullptr);
    EXPECT_FALSE(::IsWindow(firstWindow));
    ASSERT_TRUE(dialog.m_childDialog);
    EXPECT_EQ(dialog.m_childDialog->m_page, L"http://h/second");
}

} // namespace
