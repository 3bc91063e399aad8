// Window options: the options text, the record a page's window gets, and the
// styles its flags give.
#include "HtmlDialogTesting.h"
#include "html/HtmlDialogHelpers.h"

namespace {

CString Fields(const CHtmlWindowParams& p)
{
    return FormatString(L"%d %d %d %d %d %u %u %u %d %d %d", p.cx, p.cy, p.min_cx, p.min_cy, p.track, p.flags,
                        p.timeout, p.bkgnd, p.setasdefaults, p.nopopups, p.showcmd);
}

TEST(HtmlWindowParams, OptionTexts)
{
    // Every case starts from a record whose fields are all 5 (show command 5 too).
    const struct {
        const wchar_t* text;
        const wchar_t* fields;  // cx cy min_cx min_cy track flags timeout bkgnd setasdefaults nopopups showcmd
    } cases[] = {
        {L"cx:800&cy:600", L"800 600 5 5 5 5 5 5 5 5 5"},
        {L"flags:0x40", L"5 5 5 5 5 0 5 5 5 5 5"},
        {L"flags:64", L"5 5 5 5 5 64 5 5 5 5 5"},
        {L"cx:100&cx:200", L"200 5 5 5 5 5 5 5 5 5 5"},
        {L"track", L"5 5 5 5 0 5 5 5 5 5 5"},
        {L"track:1&setasdefaults:7&nopopups:0", L"5 5 5 5 1 5 5 5 1 0 5"},
        {L"timeout:-1&bkgnd:255", L"5 5 5 5 5 5 4294967295 255 5 5 5"},
        {L"CX:100&cx: 12px&min_cx:-3&min_cy:x&showcmd:3", L"12 5 -3 0 5 5 5 5 5 5 3"},
        {L"&&unknown:1&:2", L"5 5 5 5 5 5 5 5 5 5 5"},
    };
    for (const auto& test : cases) {
        CHtmlWindowParams params;
        params.cx = params.cy = params.min_cx = params.min_cy = params.track = 5;
        params.flags = params.timeout = params.bkgnd = 5;
        params.setasdefaults = params.nopopups = params.showcmd = 5;
        params.text = L"title";
        CControlHtmlDlg::ParseWindowParams(params, test.text);
        EXPECT_EQ(Fields(params), CString(test.fields)) << test.text;
        EXPECT_EQ(params.text, CString(L"title"));
    }
    EXPECT_EQ(Fields(CHtmlWindowParams()), CString(L"0 0 0 0 0 0 0 0 0 0 1"));
}

TEST(HtmlWindowParams, TheRecordAWindowGets)
{
    CTestHtmlDlg page;
    CHtmlWindowParams named, defaults, chosen;
    named.cx = 1;
    defaults.cx = 2;
    defaults.setasdefaults = 1;
    page.SetNamedWindowParams(L"w", named);
    page.SetDefaultWindowParams(defaults);
    EXPECT_TRUE(page.ChooseWindowParams(L"w", chosen));
    EXPECT_EQ(chosen.cx, 1);
    EXPECT_TRUE(page.ChooseWindowParams(L"other", chosen));
    EXPECT_EQ(chosen.cx, 2);
    EXPECT_EQ(chosen.valid, 1);

    // The next generation keeps the record as its own default.
    CTestHtmlDlg child;
    child.ApplyWindowParams(chosen);
    CHtmlWindowParams inherited;
    EXPECT_TRUE(child.ChooseWindowParams(L"any", inherited));
    EXPECT_EQ(inherited.cx, 2);
    EXPECT_EQ(child.m_initialSize.cx, 2);

    page.ClearDefaultWindowParams();
    EXPECT_FALSE(page.ChooseWindowParams(L"other", chosen));
    EXPECT_EQ(chosen.cx, 0);  // a cleared default is not used, though its fields stay
    page.RemoveNamedWindowParams(L"w");
    EXPECT_FALSE(page.LookupWindowParams(L"w", chosen));
}

TEST(HtmlWindowParams, StylesOfTheFlags)
{
    const struct {
        uint32_t flags;
        DWORD add, remove, addEx, removeEx;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {0x1, WS_BORDER, 0, 0, 0},
        {0x3, WS_CAPTION, 0, 0, 0},
        {0x4 | 0x8, WS_THICKFRAME | WS_MINIMIZEBOX, 0, 0, WS_EX_TOOLWINDOW},
        {0x10 | 0x20, WS_MAXIMIZEBOX, 0, WS_EX_APPWINDOW, WS_EX_TOOLWINDOW},
        {0x40 | 0x2, WS_CHILD | WS_CAPTION, 0x80CF0000, 0, 0},
        {0x80 | 0x10000, 0, 0, WS_EX_TRANSPARENT, 0},
    };
    for (const auto& test : cases) {
        const HtmlWindowStyleChange change = HtmlWindowStyles(test.flags);
        EXPECT_EQ(change.addStyle, test.add) << test.flags;
        EXPECT_EQ(change.removeStyle, test.remove) << test.flags;
        EXPECT_EQ(change.addExStyle, test.addEx) << test.flags;
        EXPECT_EQ(change.removeExStyle, test.removeEx) << test.flags;
    }

    CTestHtmlDlg dialog;
    dialog.m_windowFlags = 64;
    ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
    const LONG_PTR style = ::GetWindowLongPtrW(dialog.m_hWnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & (WS_POPUP | WS_CAPTION));
}

} // namespace

namespace {

TEST(HtmlDialogHelpers, WithoutAWindowTheValuesKeepTheirDpi)
{
    int32_t values[3] = {96, 48, 10};
    ScaleForMonitorDpi(nullptr, values, 3, MONITOR_DEFAULTTONEAREST);
    EXPECT_EQ(values[0], 96);  // no window: unchanged
}

} // namespace
