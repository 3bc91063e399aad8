#include "common/Test.h"

#include <memory>

#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenPreviewDlg.h"
#include "platform/Handles.h"

namespace {

std::unique_ptr<CCorvixMavrenDlg> NewWindow()
{
    HRESULT hr = E_FAIL;
    auto window = std::make_unique<CCorvixMavrenDlg>(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, nullptr, &hr);
    EXPECT_EQ(hr, S_OK);
    return window;
}

TEST(MainDlgSkin, ColourTextSetsOnlyTheKeysItHas)
{
    auto window = NewWindow();
    const COLORREF initial[8] = {0x353535, 0xE6E6E6, 0x4D4D4D, 0xFFFFFF, 0x80FF80, 0x333333, 0x8080FF, 0};
    struct Case {
        const wchar_t* text;
        HRESULT result;
        int index;        // the one colour that changes, or -1
        COLORREF colour;
    };
    const Case cases[] = {
        {L"<c Static=\"1122867\"/>", S_OK, 1, 0x112233},
        {L"<c Bkgnd=\"3487029\"/>", S_OK, 0, 0x353535},
        {L"<c MainDlg=\"-1\"/>", S_OK, 2, 0xFFFFFFFF},         // a signed 64-bit value kept in 32 bits
        {L"<c volch=\"4294967295\"/>", S_OK, 7, 0xFFFFFFFF},
        {L"<c volmtramp=\"255\" other=\"7\"/>", S_OK, 6, 255},
        {L"", E_INVALIDARG, -1, 0},
        {nullptr, E_INVALIDARG, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : L"(none)");
        std::copy(std::begin(initial), std::end(initial), window->m_skinColors);
        EXPECT_EQ(window->LoadMainDialogSkin(c.text), c.result);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(window->m_skinColors[i], i == c.index ? c.colour : initial[i]) << i;
    }
    EXPECT_TRUE(FAILED(window->LoadMainDialogSkin(L"<c Static=")));
    EXPECT_EQ(window->m_skinColors[1], 0xE6E6E6u);
}

} // namespace

namespace {

COLORREF BrushColour(LRESULT brush)
{
    LOGBRUSH info{};
    ::GetObjectW(reinterpret_cast<HBRUSH>(brush), sizeof info, &info);
    return info.lbColor;
}

TEST(PreviewDialog, PaintsWithTheInterfaceColoursAndTheMainDialogBrush)
{
    auto window = NewWindow();
    CCorvixMavrenPreviewDlg preview(window.get());
    ASSERT_TRUE(preview.Create(CCorvixMavrenPreviewDlg::kTemplateId));
    const UniqueCreatedDc dc(::CreateCompatibleDC(nullptr));
    const WPARAM dcParam = reinterpret_cast<WPARAM>(dc.Get());

    const LRESULT dialogBrush = preview.SendMessage(WM_CTLCOLORDLG, dcParam, LPARAM(preview.m_hWnd));
    EXPECT_EQ(BrushColour(dialogBrush), 0x4D4D4Du);
    EXPECT_EQ(preview.SendMessage(WM_CTLCOLORDLG, dcParam, LPARAM(preview.m_hWnd)), dialogBrush);   // made once

    const LRESULT staticBrush = preview.SendMessage(WM_CTLCOLORSTATIC, dcParam, 0);
    EXPECT_EQ(BrushColour(staticBrush), 0x353535u);
    EXPECT_EQ(::GetTextColor(dc.Get()), 0xE6E6E6u);
    EXPECT_EQ(::GetBkColor(dc.Get()), 0x353535u);
    EXPECT_EQ(preview.SendMessage(WM_CTLCOLORBTN, dcParam, 0), staticBrush);
    EXPECT_NE(preview.SendMessage(WM_CTLCOLOREDIT, dcParam, 0), staticBrush);   // the dialog's own answer
    preview.DestroyWindow();
}

} // namespace
