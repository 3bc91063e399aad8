// CVideoFpsDlg: asks for the video stream's frame rate and hands it back as a
// frame duration in 100 ns units, at most 100 and at least 1 frame per second.
#pragma once

#include <cstdint>

#include "mainwindow/ButtonSkin.h"
#include "views/SkinnedDlg.h"

class CVideoFpsDlg : public CSkinnedDlg {
public:
    static constexpr UINT kTemplateId = 152;
    static constexpr int kRateEdit = 1052;

    explicit CVideoFpsDlg(HWND parent = nullptr) : CSkinnedDlg(kTemplateId, parent) {}

    // In: the duration shown; out after IDOK: the duration entered.
    int64_t m_frameTime = 400000;

    // The rate shown for a duration, brought into range first: "25", "12.5", "29.97".
    static CString RateText(int64_t frameTime);
    // The duration of an entered rate; no number, or 0 and below, count as 25.
    static int64_t FrameTimeOf(const wchar_t* rate);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CButtonSkin m_ok, m_cancel;
};
