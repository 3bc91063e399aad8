// The main window's small dialogs: the frame rate shown and taken back, the
// size raised to its least values, and the About box's version, areas and link.
#include <gtest/gtest.h>

#include "app/CorvixMavrenAppXML.h"
#include "common/ModalWindowDriver.h"
#include "mainwindow/FileVersion.h"
#include "platform/Handles.h"
#include "core/PictureLoader.h"
#include "core/StringHelpers.h"
#include "core/WebAddressOpener.h"
#include "views/AboutDlg.h"
#include "views/InputDlg.h"
#include "views/VideoFpsDlg.h"
#include "views/VideoSizeDlg.h"

namespace {

CString EditText(HWND dialog, int id)
{
    wchar_t text[64] = {};
    ::GetDlgItemTextW(dialog, id, text, int(std::size(text)));
    return text;
}

TEST(VideoFpsDlg, TheRateShownIsTheDurationBroughtIntoRange)
{
    const struct {
        int64_t frameTime;
        const wchar_t* shown;
    } cases[] = {{0, L"25"},           {400000, L"25"},      {50000, L"100"},     {20000000, L"1"},
                 {800000, L"12.5"},    {333667, L"29.97"},   {100000, L"100"},    {-5, L"25"}};
    for (const auto& c : cases) EXPECT_EQ(CVideoFpsDlg::RateText(c.frameTime), CString(c.shown)) << c.frameTime;
}

TEST(VideoFpsDlg, TheRateEnteredBecomesADurationOfOneToAHundredFramesASecond)
{
    const struct {
        const wchar_t* entered;
        int64_t frameTime;
    } cases[] = {{L"0.5", 10000000}, {L"240", 100000}, {L"29.97", 333667}, {L"25", 400000},
                 {L"0", 400000},     {L"-3", 400000},  {L"abc", 400000},   {L"", 400000}};
    for (const auto& c : cases) EXPECT_EQ(CVideoFpsDlg::FrameTimeOf(c.entered), c.frameTime) << ToUtf8(c.entered);
}

TEST(VideoSizeDlg, AnEditsNumberIsRaisedToItsLeastValue)
{
    const struct {
        const wchar_t* entered;
        int32_t minimum, value;
    } cases[] = {{L"40", 80, 80}, {L"1920", 80, 1920}, {L"80", 80, 80}, {L"", 60, 60}, {L"1080", 60, 1080}};
    for (const auto& c : cases)
        EXPECT_EQ(CVideoSizeDlg::ValueOf(c.entered, c.minimum), c.value) << ToUtf8(c.entered);
}

// Runs 'dialog' modally; the driver writes 'texts' into its edits and then
// sends 'command'. The texts shown at the start come back in 'shown'.
template <class Dialog>
INT_PTR Answer(Dialog& dialog, std::vector<std::pair<int, const wchar_t*>> texts, int command,
               std::vector<CString>& shown)
{
    ModalWindowDriver driver(&IsWindowOf<Dialog>, [&](HWND window) {
        for (const auto& [id, text] : texts) {
            shown.push_back(EditText(window, id));
            ::SetDlgItemTextW(window, id, text);
        }
        ::SendMessageW(window, WM_COMMAND, command, 0);
    });
    const INT_PTR result = dialog.DoModal();
    EXPECT_TRUE(driver.Acted());
    return result;
}

TEST(VideoFpsDlg, OkTakesTheRateAndCancelKeepsTheDuration)
{
    std::vector<CString> shown;
    CVideoFpsDlg accepted;
    accepted.m_frameTime = 333667;
    EXPECT_EQ(Answer(accepted, {{CVideoFpsDlg::kRateEdit, L"240"}}, IDOK, shown), IDOK);
    EXPECT_EQ(shown.at(0), CString(L"29.97"));
    EXPECT_EQ(accepted.m_frameTime, 100000);

    CVideoFpsDlg cancelled;
    cancelled.m_frameTime = 333667;
    EXPECT_EQ(Answer(cancelled, {{CVideoFpsDlg::kRateEdit, L"240"}}, IDCANCEL, shown), IDCANCEL);
    EXPECT_EQ(cancelled.m_frameTime, 333667);
}

TEST(VideoSizeDlg, LeavingAnEditOrConfirmingRaisesTheSize)
{
    std::vector<CString> shown;
    CVideoSizeDlg accepted;
    accepted.m_width = 320;
    accepted.m_height = 240;
    EXPECT_EQ(Answer(accepted, {{CVideoSizeDlg::kWidthEdit, L"40"}, {CVideoSizeDlg::kHeightEdit, L"1080"}}, IDOK,
                     shown),
              IDOK);
    EXPECT_EQ(shown, (std::vector<CString>{L"320", L"240"}));
    EXPECT_EQ(accepted.m_width, 80);
    EXPECT_EQ(accepted.m_height, 1080);

    // Losing the focus rewrites the edit with the raised number.
    CVideoSizeDlg left;
    CString rewritten;
    ModalWindowDriver driver(&IsWindowOf<CVideoSizeDlg>, [&](HWND window) {
        ::SetDlgItemTextW(window, CVideoSizeDlg::kHeightEdit, L"7");
        ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(CVideoSizeDlg::kHeightEdit, EN_KILLFOCUS),
                       LPARAM(::GetDlgItem(window, CVideoSizeDlg::kHeightEdit)));
        rewritten = EditText(window, CVideoSizeDlg::kHeightEdit);
        ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(left.DoModal(), IDCANCEL);
    EXPECT_EQ(rewritten, CString(L"60"));
}

TEST(InputDlg, TheCallersCaptionAndTextAreShownAndOkTakesEveryLine)
{
    std::vector<CString> shown;
    CString caption;
    CInputDlg accepted;
    accepted.m_title = L"Change streaming";
    accepted.m_text = L"<configuration name=\"CustomRTMP\">\r\n</configuration>";
    ModalWindowDriver driver(&IsWindowOf<CInputDlg>, [&](HWND window) {
        wchar_t text[64] = {};
        ::GetWindowTextW(window, text, int(std::size(text)));
        caption = text;
        shown.push_back(EditText(window, CInputDlg::kTextEdit));
        ::SetDlgItemTextW(window, CInputDlg::kTextEdit, L"first\r\nsecond");
        ::SendMessageW(window, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(accepted.DoModal(), IDOK);
    EXPECT_EQ(caption, CString(L"Change streaming"));
    EXPECT_EQ(shown.at(0), CString(L"<configuration name=\"CustomRTMP\">\r\n</configuration>"));
    EXPECT_EQ(accepted.m_text, CString(L"first\r\nsecond"));

    CInputDlg cancelled;
    cancelled.m_text = L"kept";
    EXPECT_EQ(Answer(cancelled, {{CInputDlg::kTextEdit, L"typed"}}, IDCANCEL, shown), IDCANCEL);
    EXPECT_EQ(cancelled.m_text, CString(L"kept"));
}

// A resource file of the tests' own, loaded for its resources only.
UniqueModule LoadVersionFile(const wchar_t* name)
{
    const CString path = CString(L"Z:" CORVIX_TEST_MODULE_DIR L"/") + name;
    return UniqueModule(
        ::LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

TEST(AboutDlg, TheVersionComesFromTheTranslationsBlockOrTheUsersOwn)
{
    const UniqueModule german = LoadVersionFile(L"VersionGerman.dll");
    const UniqueModule two = LoadVersionFile(L"VersionTwoTranslations.dll");
    const UniqueModule none = LoadVersionFile(L"VersionNone.dll");
    ASSERT_TRUE(german && two && none);

    EXPECT_EQ(GetFileVersionString(german.Get(), L"FileVersion"), CString(L"1, 2, 3, 4"));
    EXPECT_EQ(CAboutDlg::VersionText(german.Get()), CString(L"Version 1.2.3.4"));
    EXPECT_EQ(GetFileVersionString(german.Get(), L"NoSuchValue"), CString());
    EXPECT_EQ(GetFileVersionString(none.Get(), L"FileVersion"), CString());
    EXPECT_EQ(CAboutDlg::VersionText(none.Get()), CString(L"Version "));

    // Eight bytes of translations name no single block: the user's language in Unicode is read.
    const CString read = GetFileVersionString(two.Get(), L"FileVersion");
    EXPECT_NE(read, CString(L"1, 1, 1, 1"));
    if (::GetUserDefaultLangID() == 0x409) {
        EXPECT_EQ(read, CString(L"2, 2, 2, 2"));
    }
}

TEST(AboutDlg, TheLinkIsASettingAndOnlyAWebAddressIsOpened)
{
    std::vector<CString> opened;
    SetWebAddressOpener([&](const wchar_t* url, int) { opened.push_back(url); });
    const auto pressLink = [] {
        CAboutDlg about;
        ModalWindowDriver driver(&IsWindowOf<CAboutDlg>, [&](HWND window) {
            ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 200));  // the link
            ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
        });
        about.DoModal();
    };
    std::map<CString, CString>& settings = AppConfiguration().m_settings;
    for (const wchar_t* address : {L"https://example.org/about", L"file:///C:/windows/system32/calc.exe",
                                   L"C:\\windows\\system32\\calc.exe"}) {
        settings[L"about_link"] = address;
        pressLink();
    }
    settings.erase(L"about_link");
    pressLink();
    SetWebAddressOpener(nullptr);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], CString(L"https://example.org/about"));
    EXPECT_TRUE(IsWebAddress(opened[1]));  // the makers' page
}

TEST(AboutDlg, TheBoxShowsTheVersionOpensTheLinkAndClosesFromItsArea)
{
    const CString version = CAboutDlg::VersionText();
    ASSERT_TRUE(StringStartsWith(version, L"Version "));
    EXPECT_EQ(version.Find(L','), -1);
    EXPECT_EQ(version.Mid(8).Find(L' '), -1);

    CString opened;
    SetWebAddressOpener([&](const wchar_t* url, int) { opened = url; });
    CAboutDlg about;
    LONG_PTR exStyle = 0;
    RECT closeArea{};
    bool drawn = false;
    ModalWindowDriver driver(&IsWindowOf<CAboutDlg>, [&](HWND window) {
        exStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
        ::GetWindowRect(::GetDlgItem(window, CAboutDlg::kCloseArea), &closeArea);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&closeArea), 2);
        drawn = about.m_firstShow == 0;
        ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 200));  // the link
        ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 230));  // close
    });
    EXPECT_EQ(about.DoModal(), IDOK);
    SetWebAddressOpener(nullptr);
    EXPECT_TRUE(exStyle & WS_EX_LAYERED);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(closeArea.left, 149);
    EXPECT_EQ(closeArea.top, 223);
    EXPECT_EQ(closeArea.right - closeArea.left, 87);
    EXPECT_TRUE(IsWebAddress(opened));
}

// Real input goes through the queue, with the activation and cursor messages
// a click brings. The box's moves are counted as the system starts them.
class AboutInput : public ::testing::Test {
protected:
    AboutInput() : m_hook(::SetWindowsHookExW(WH_CALLWNDPROC, &CountMoves, nullptr, ::GetCurrentThreadId()))
    {
        s_moves = 0;
    }
    ~AboutInput() override { ::UnhookWindowsHookEx(m_hook); }

    static void Mouse(DWORD flags, LONG dx = 0, LONG dy = 0)
    {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flags;
        input.mi.dx = dx;
        input.mi.dy = dy;
        ::SendInput(1, &input, sizeof(input));
    }
    // The desktop is shared with the other test programs: the box is put on
    // top of their windows, so the pointer lands on it.
    static void PointAt(HWND window, POINT client)
    {
        ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ::SetForegroundWindow(window);
        ::ClientToScreen(window, &client);
        ::SetCursorPos(client.x, client.y);
    }
    static void ClickAt(HWND window, POINT client)
    {
        PointAt(window, client);
        Mouse(MOUSEEVENTF_LEFTDOWN);
        Mouse(MOUSEEVENTF_LEFTUP);
    }
    // Should a click be lost, the box ends with Cancel instead of waiting for ever.
    static UINT_PTR CancelLater(UINT milliseconds)
    {
        return ::SetTimer(nullptr, 0, milliseconds, [](HWND, UINT, UINT_PTR timer, DWORD) {
            ::KillTimer(nullptr, timer);
            EnumThreadWindows(::GetCurrentThreadId(), [](HWND window, LPARAM) {
                if (IsWindowOf<CAboutDlg>(window)) ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
                return TRUE;
            }, 0);
        });
    }

    static constexpr POINT kBeside{60, 150};  // on the picture, in neither area
    static constexpr POINT kClose{(CAboutDlg::kCloseRect.left + CAboutDlg::kCloseRect.right) / 2,
                                  (CAboutDlg::kCloseRect.top + CAboutDlg::kCloseRect.bottom) / 2};
    inline static int s_moves = 0;

private:
    static LRESULT CALLBACK CountMoves(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->message == WM_ENTERSIZEMOVE) ++s_moves;
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK m_hook;
};

// A quick click beside the areas moves nothing: a move begun after the release
// would, on a desktop, hold the next click. The click on the close area that
// follows ends the box at once.
TEST_F(AboutInput, AQuickClickBesideTheAreasStartsNoMoveAndTheNextClickCloses)
{
    CAboutDlg about;
    UINT_PTR giveUp = 0;
    ModalWindowDriver driver(&IsWindowOf<CAboutDlg>, [&](HWND window) {
        ClickAt(window, kBeside);
        ClickAt(window, kClose);
        giveUp = CancelLater(3000);
    });
    EXPECT_EQ(about.DoModal(), IDOK);
    ::KillTimer(nullptr, giveUp);
    EXPECT_EQ(s_moves, 0);
}

// A press held beside the areas drags the box by the pointer's way.
TEST_F(AboutInput, APressHeldBesideTheAreasDragsTheBoxByThePointersWay)
{
    CAboutDlg about;
    static RECT before{}, after{};
    static POINT from{}, to{};
    ModalWindowDriver driver(&IsWindowOf<CAboutDlg>, [](HWND window) {
        ::GetWindowRect(window, &before);
        PointAt(window, kBeside);
        ::GetCursorPos(&from);
        Mouse(MOUSEEVENTF_LEFTDOWN);
        // Inside the move: the pointer goes 30 right and 20 down, and lets go.
        ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR timer, DWORD) {
            ::KillTimer(nullptr, timer);
            Mouse(MOUSEEVENTF_MOVE, 30, 20);
            Mouse(MOUSEEVENTF_LEFTUP);
            ::SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR timer, DWORD) {
                ::KillTimer(nullptr, timer);
                ::GetCursorPos(&to);
                EnumThreadWindows(::GetCurrentThreadId(), [](HWND window, LPARAM) {
                    if (IsWindowOf<CAboutDlg>(window)) ::GetWindowRect(window, &after);
                    return TRUE;
                }, 0);
                CancelLater(1);
            });
        });
    });
    EXPECT_EQ(about.DoModal(), IDCANCEL);
    EXPECT_EQ(s_moves, 1);
    ASSERT_NE(to.x, from.x);
    EXPECT_EQ(after.left - before.left, to.x - from.x);
    EXPECT_EQ(after.top - before.top, to.y - from.y);
}

// The click areas are invisible: the picture itself shows the close button's
// label and the link's text, each in ink that differs from its area's ground.
TEST(AboutDlg, ThePictureLabelsTheCloseButtonAndTheLink)
{
    const CPictureLoader picture(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(CAboutDlg::kPictureId), L"PNG",
                                 CPictureLoader::kFillAlpha);
    ASSERT_FALSE(picture.IsEmpty());
    const auto* pixels = reinterpret_cast<const uint32_t*>(picture.Pixels().data());
    const auto pixel = [&](LONG x, LONG y) {  // top-down; the rows are stored bottom-up
        return pixels[size_t(picture.Height() - 1 - y) * size_t(picture.Width()) + size_t(x)];
    };
    // The link's area without its underline, the last row but one.
    const RECT link = CAboutDlg::kLinkRect;
    for (const RECT& area : {CAboutDlg::kCloseRect, RECT{link.left, link.top, link.right, link.bottom - 2}}) {
        const uint32_t ground = pixel(area.left + 1, area.top + 1);
        int ink = 0;
        for (LONG y = area.top; y < area.bottom; ++y)
            for (LONG x = area.left; x < area.right; ++x) ink += pixel(x, y) != ground;
        EXPECT_GT(ink, 40) << "area at " << area.left << "," << area.top;
    }
}

TEST(AboutDlg, TheVersionIsDrawnInDarkGreyAboveItsBaseLine)
{
    SIZE size{};
    const UniqueGdiObject drawn = CAboutDlg::DrawPicture(size);
    ASSERT_TRUE(drawn);
    DIBSECTION section{};
    ASSERT_EQ(::GetObjectW(drawn.Get(), sizeof(section), &section), int(sizeof(section)));
    const CPictureLoader plain(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(CAboutDlg::kPictureId), L"PNG",
                               CPictureLoader::kFillAlpha);
    ASSERT_EQ(plain.Width(), size.cx);
    ASSERT_EQ(plain.Height(), size.cy);
    const auto* after = static_cast<const uint32_t*>(section.dsBm.bmBits);
    const auto* before = reinterpret_cast<const uint32_t*>(plain.Pixels().data());
    int changed = 0, solid = 0;
    RECT ink{size.cx, size.cy, 0, 0};
    for (int y = 0; y < size.cy; ++y) {  // top-down; the rows are stored bottom-up
        for (int x = 0; x < size.cx; ++x) {
            const size_t at = size_t(size.cy - 1 - y) * size_t(size.cx) + size_t(x);
            if (after[at] == before[at]) continue;
            ++changed;
            if (after[at] == 0xFF4D4D4Du) ++solid;
            ink = {std::min(ink.left, LONG(x)), std::min(ink.top, LONG(y)), std::max(ink.right, LONG(x)),
                   std::max(ink.bottom, LONG(y))};
        }
    }
    EXPECT_GT(changed, 100) << "the text is drawn";
    EXPECT_GT(solid, 10) << "inside its strokes the text is 0x4D4D4D";
    EXPECT_GE(ink.left, 39);
    EXPECT_LE(ink.bottom, 144);
    EXPECT_GE(ink.top, 144 - 24) << "one line of 16 pixels";
}

} // namespace
