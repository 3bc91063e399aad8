// CVideoSizeDlg: asks for the video stream's width and height in pixels, never
// less than 80 x 60.
#pragma once

#include <cstdint>

#include "mainwindow/ButtonSkin.h"
#include "views/SkinnedDlg.h"

class CVideoSizeDlg : public CSkinnedDlg {
public:
    static constexpr UINT kTemplateId = 131;
    static constexpr int kWidthEdit = 1007, kHeightEdit = 1008;
    static constexpr int32_t kMinimumWidth = 80, kMinimumHeight = 60;

    explicit CVideoSizeDlg(HWND parent = nullptr) : CSkinnedDlg(kTemplateId, parent) {}

    // In: the size shown; out after IDOK: the size entered.
    int32_t m_width = kMinimumWidth;
    int32_t m_height = kMinimumHeight;

    // An edit's number, raised to the minimum.
    static int32_t ValueOf(const wchar_t* text, int32_t minimum);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

private:
    // Reads the edit into 'value' by the rule and writes the value back.
    void TakeEdit(int edit, int32_t& value, int32_t minimum);
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);

    CButtonSkin m_ok, m_cancel;
};
