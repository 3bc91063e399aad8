#include "views/VideoFpsDlg.h"

#include <algorithm>
#include <cwchar>

namespace {

constexpr int64_t kSecond = 10000000, kDefault = 400000, kShortest = 100000;

} // namespace

CString CVideoFpsDlg::RateText(int64_t frameTime)
{
    if (frameTime < 1) frameTime = kDefault;
    frameTime = std::clamp(frameTime, kShortest, kSecond);
    CString text;
    text.Format(L"%.02f", double(float(double(kSecond) / double(frameTime))));
    text.TrimRight(L"0");
    text.TrimRight(L".");
    return text;
}

int64_t CVideoFpsDlg::FrameTimeOf(const wchar_t* rate)
{
    wchar_t* end = nullptr;
    double value = rate ? wcstod(rate, &end) : 0;
    if (!rate || end == rate || !(value > 0)) value = 25;
    int64_t frameTime = int64_t(double(kSecond) / std::max(value, 1.0));
    if (frameTime < 1) frameTime = kDefault;
    return std::clamp(frameTime, kShortest, kSecond);
}

BOOL CVideoFpsDlg::OnInitDialog()
{
    m_ok.SubclassDlgItem(IDOK, m_hWnd);
    m_cancel.SubclassDlgItem(IDCANCEL, m_hWnd);
    ::SetDlgItemTextW(m_hWnd, kRateEdit, RateText(m_frameTime));
    return TRUE;
}

void CVideoFpsDlg::OnOK()
{
    wchar_t rate[64] = {};
    ::GetDlgItemTextW(m_hWnd, kRateEdit, rate, int(std::size(rate)));
    m_frameTime = FrameTimeOf(rate);
    EndDialog(IDOK);
}
