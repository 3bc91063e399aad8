#include "common/Test.h"

#include <commctrl.h>

#include <memory>

#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"
#include "mainwindow/TooltipStaticWrapper.h"
#include "platform/BStr.h"

namespace {

constexpr int kRecordId = 1001, kTitleId = 1002;

// One panel: a window with a tooltip window, a skinned button and a static, registered in a target.
struct Panel {
    HWND window, toolTip;
    CButtonSkin button;
    CTooltipStaticWrapper title;

    explicit Panel(PanelControlTarget& target)
    {
        window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        toolTip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, window, nullptr, nullptr,
                                    nullptr);
        button.SubclassWindow(::CreateWindowW(L"BUTTON", L"Rec", WS_CHILD, 0, 0, 50, 20, window,
                                              reinterpret_cast<HMENU>(kRecordId), nullptr, nullptr));
        title.SubclassWindow(::CreateWindowW(L"STATIC", L"Title", WS_CHILD, 0, 30, 50, 20, window,
                                             reinterpret_cast<HMENU>(kTitleId), nullptr, nullptr));
        target.Register(kRecordId, button);
        target.Register(kTitleId, title);
        target.toolTipWindow = toolTip;
    }
    ~Panel()
    {
        button.DestroyWindow();
        title.DestroyWindow();
        ::DestroyWindow(toolTip);
        ::DestroyWindow(window);
    }
    // The control's tooltip text; empty without a tool.
    CString Tip(const CWnd& control) const
    {
        wchar_t text[80] = {};
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = window;
        tool.uId = reinterpret_cast<UINT_PTR>(control.m_hWnd);
        tool.lpszText = text;
        if (!::SendMessageW(toolTip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool))) return CString();
        ::SendMessageW(toolTip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
        return text;
    }
};

// A main window with two views, each with a properties panel and a video dialog.
class MainDlgTooltips : public testing::Test {
protected:
    MainDlgTooltips() : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"tooltips"))
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&controls);
        dlg.m_hWnd = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        for (int n = 0; n < 2; ++n) {
            dlg.m_views.emplace_back();
            CCorvixMavrenView::CreateInstance(dlg.m_views.back());
            props.push_back(std::make_unique<Panel>(dlg.m_views.back()->m_props.m_controlTarget));
            video.push_back(std::make_unique<Panel>(dlg.m_views.back()->m_video.m_controlTarget));
        }
    }
    ~MainDlgTooltips() override
    {
        props.clear();
        video.clear();
        ::DestroyWindow(std::exchange(dlg.m_hWnd, nullptr));
    }
    HRESULT Apply(const wchar_t* text) { return dlg.SetProperty(L"tooltips", text, 255); }

    CCorvixMavrenDlg dlg;
    std::vector<std::unique_ptr<Panel>> props, video;
};

TEST_F(MainDlgTooltips, SectionsReachEveryViewsPanelsAndLaterSettingsWin)
{
    ASSERT_HRESULT_SUCCEEDED(Apply(
        L"<tips><props><ctrl id='1001' text='Record'/><ctrl id='1002' text='Name' label='Scene'/>"
        L"<ctrl id='77' text='nobody'/></props>"
        L"<controls><ctrl id='1002' label='Video'/></controls>"
        L"<menu_add><ctrl id='cam' label='Camera...'/></menu_add>"
        L"<settings><ctrl id='respath' label='C:\\skin'/><ctrl id='mode' label='1'/>"
        L"<ctrl id='mode' label='2'/></settings></tips>"));
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(props[n]->Tip(props[n]->button), L"Record");
        EXPECT_EQ(props[n]->button.GetWindowText(), L"Rec");   // no label: the caption stays
        EXPECT_EQ(props[n]->Tip(props[n]->title), L"Name");
        EXPECT_EQ(props[n]->title.GetWindowText(), L"Scene");
        EXPECT_EQ(video[n]->Tip(video[n]->title), L"");
        EXPECT_EQ(video[n]->title.GetWindowText(), L"Video");
    }
    EXPECT_EQ(dlg.m_panelSettings, (std::map<CString, CString>{{L"respath", L"C:\\skin"}, {L"mode", L"2"}}));
    EXPECT_EQ(dlg.GetLocalPagesFolder(), L"C:\\skin");
    BStr stored;
    ASSERT_HRESULT_SUCCEEDED(dlg.GetProperty(L"tooltips", stored.Put(), 255));
    EXPECT_EQ(stored.ToString().Left(6), L"<tips>");

    // A present but empty text removes that tooltip; what the text leaves out loses its tooltip too.
    ASSERT_HRESULT_SUCCEEDED(Apply(L"<tips><props><ctrl id='1001' text=''/></props></tips>"));
    EXPECT_EQ(props[0]->Tip(props[0]->button), L"");
    EXPECT_EQ(props[1]->Tip(props[1]->title), L"");
    EXPECT_EQ(props[1]->title.GetWindowText(), L"Scene");
    // No "settings": only "respath", empty.
    EXPECT_EQ(dlg.m_panelSettings, (std::map<CString, CString>{{L"respath", L""}}));
}

TEST_F(MainDlgTooltips, AnEmptyTextRemovesTheTooltipsAndKeepsTheSettings)
{
    ASSERT_HRESULT_SUCCEEDED(Apply(L"<t><props><ctrl id='1001' text='Record'/></props><menu_add><ctrl id='a' "
                                   L"label='A'/></menu_add><settings><ctrl id='k' label='v'/></settings></t>"));
    EXPECT_EQ(props[1]->Tip(props[1]->button), L"Record");
    for (const wchar_t* text : {L"", L"<not xml"}) {
        SCOPED_TRACE(text);
        ASSERT_HRESULT_SUCCEEDED(Apply(text));
        EXPECT_EQ(props[0]->Tip(props[0]->button), L"");
        EXPECT_EQ(props[1]->Tip(props[1]->button), L"");
        EXPECT_EQ(dlg.m_panelSettings, (std::map<CString, CString>{{L"k", L"v"}, {L"respath", L""}}));
    }
}

} // namespace
