// The Flash movie of an HTML dialog: the page loads and places the control, and
// the movie's ready state and external calls reach the dialog.
#include "FakeFileDialog.h"
#include "HtmlExternalCalls.h"

namespace {

// Runs every kind but the child's close, which it only records.
class CKindRecordingDlg : public CTestHtmlDlg {
public:
    using CTestHtmlDlg::CTestHtmlDlg;
    HRESULT ExecuteUIEvent(CHtmlUIEvent* event) override
    {
        kinds.push_back(event->m_kind);
        return event->m_kind == 27 ? S_OK : CTestHtmlDlg::ExecuteUIEvent(event);
    }
    std::vector<int32_t> kinds;
};

class HtmlFlash : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
        Variant reply;
        ASSERT_EQ(Call(L"LoadSwf", {Variant(L"C:\\m\\a.swf")}, reply), S_OK);
        control = FindStandin(L"flashcontrol");
        ASSERT_NE(control, nullptr);
        dialog.kinds.clear();
    }
    HRESULT Call(const wchar_t* name, std::vector<Variant> arguments, Variant& result)
    {
        const HRESULT hr = dialog.Callback()->OnExternalCall(
            BStr(name), arguments.empty() ? nullptr : arguments.data(), LONG(arguments.size()), BStr(L"f"), 1,
            result.Put());
        PumpMessages();
        return hr;
    }
    // The requests the movie was sent, in order.
    std::vector<CString> Requests()
    {
        std::vector<CString> sent;
        for (const CString& line : JournalOf(control.Get()))
            if (StringStartsWith(line, L"CallFunction(")) sent.push_back(line.Mid(13, line.GetLength() - 14));
        return sent;
    }
    // The movie's request as it calls the dialog; the text the dialog answered.
    CString MovieCalls(const wchar_t* request)
    {
        Variant answer;
        EXPECT_EQ(FireStandin(control.Get(), L"FlashCall", {Variant(request)}, answer.Put()), S_OK);
        PumpMessages();
        return answer.ToString();
    }

    CCorvixMavrenDlg owner;
    CKindRecordingDlg dialog{&owner};
    ComPtr<IStandinControl> control;
};

TEST_F(HtmlFlash, TheMovieLoadsInItsControlWhichThePagePlaces)
{
    const HWND site = ::GetDlgItem(dialog.m_hWnd, CControlHtmlDlg::kFlashControlId);
    ASSERT_NE(site, nullptr);
    EXPECT_NE(::GetWindow(site, GW_CHILD), nullptr);  // the control's own window
    EXPECT_TRUE(JournalHas(control.Get(), L"put_Movie(C:\\m\\a.swf)"));

    Variant reply;
    EXPECT_EQ(Call(L"SetSwfPos", {Variant(L"1"), Variant(L"2"), Variant(L"3")}, reply), S_FALSE);
    EXPECT_EQ(Call(L"SetSwfPos", {Variant(L"10"), Variant(L"20"), Variant(L"300"), Variant(L"200")}, reply), S_OK);
    RECT placed{};
    ::GetWindowRect(site, &placed);
    ::MapWindowPoints(nullptr, dialog.m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.top, 20);
    EXPECT_EQ(placed.right - placed.left, 300);
    EXPECT_EQ(placed.bottom - placed.top, 200);
    EXPECT_TRUE(JournalHas(control.Get(), L"SetObjectRects(0,0,300,200)"));
    EXPECT_EQ(Call(L"LoadSwf", {}, reply), S_FALSE);
}

TEST_F(HtmlFlash, OnlyTheLoadedStateSpeaksToTheMovie)
{
    ASSERT_EQ(FireStandin(control.Get(), L"ReadyStateChange", {Variant(int32_t(3))}), S_OK);
    EXPECT_TRUE(Requests().empty());

    ASSERT_EQ(FireStandin(control.Get(), L"ReadyStateChange", {Variant(int32_t(4))}), S_OK);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0], CString(L"<invoke name=\"UseNewUpdateLogic\" returntype=\"xml\"></invoke>"));

    control->ClearJournal();
    dialog.m_connectionChannel = L"chan-1";
    ASSERT_EQ(FireStandin(control.Get(), L"ReadyStateChange", {Variant(int32_t(4))}), S_OK);
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[0], CString(L"<invoke name=\"SetConnectionChannel\" returntype=\"xml\"><arguments>"
                                     L"<string>chan-1</string></arguments></invoke>"));
}

TEST_F(HtmlFlash, TheMovieIsAnsweredFirstAndOnlyItsExactNamesAct)
{
    EXPECT_EQ(MovieCalls(L"<invoke name=\"close\" returntype=\"xml\"></invoke>"), CString(L"<string></string>"));
    EXPECT_EQ(dialog.kinds, std::vector<int32_t>{27});

    dialog.kinds.clear();
    EXPECT_EQ(MovieCalls(L"<invoke name=\"Close\" returntype=\"xml\"></invoke>"), CString(L"<string></string>"));
    EXPECT_EQ(MovieCalls(L"<invoke name=\"setloadstatus\" returntype=\"xml\"></invoke>"),
              CString(L"<string></string>"));
    EXPECT_TRUE(dialog.kinds.empty());
    EXPECT_EQ(Requests().back(), CString(L"<invoke name=\"SetLoadStatus\" returntype=\"xml\"></invoke>"));
    EXPECT_EQ(MovieCalls(L"not xml <"), CString(L""));  // not answered
}

TEST_F(HtmlFlash, TheMoviesFileRequestOpensTheDialogAndGetsThePathsEscaped)
{
    FakeFileDialogs dialogs;
    dialogs.script.chosen = {L"C:\\a&b.png"};
    MovieCalls(L"<invoke name=\"getfiles\" returntype=\"xml\"><arguments><string>images</string></arguments>"
               L"</invoke>");
    EXPECT_EQ(dialog.kinds, std::vector<int32_t>{39});
    const std::vector<std::wstring>& set = dialogs.script.journal;
    EXPECT_NE(std::find(set.begin(), set.end(), L"filter Image Files (*.jpg, *.gif, *.png)=*.jpg;*.gif;*.png"),
              set.end());
    EXPECT_NE(std::find(set.begin(), set.end(), L"options 0x200"), set.end());
    ASSERT_FALSE(Requests().empty());
    EXPECT_TRUE(StringStartsWith(Requests().back(), L"<invoke name=\"SetSelectedFiles\""));
    // The journal keeps the request's lines apart: the path is in one of them, escaped.
    bool escaped = false;
    for (const CString& line : JournalOf(control.Get()))
        escaped |= line.Find(L"<string>C:\\a&amp;b.png</string>") >= 0;
    EXPECT_TRUE(escaped);

    // Cancelled: nothing is sent.
    dialogs.script.chosen.clear();
    control->ClearJournal();
    MovieCalls(L"<invoke name=\"getfiles\" returntype=\"xml\"></invoke>");
    EXPECT_TRUE(Requests().empty());
}

} // namespace
