#include "views/VideoSizeDlg.h"

#include <cwchar>

int32_t CVideoSizeDlg::ValueOf(const wchar_t* text, int32_t minimum)
{
    const long value = text ? wcstol(text, nullptr, 10) : 0;
    return value > minimum ? int32_t(value) : minimum;
}

BOOL CVideoSizeDlg::OnInitDialog()
{
    m_ok.SubclassDlgItem(IDOK, m_hWnd);
    m_cancel.SubclassDlgItem(IDCANCEL, m_hWnd);
    ::SetDlgItemTextW(m_hWnd, kWidthEdit, FormatString(L"%d", int(m_width)));
    ::SetDlgItemTextW(m_hWnd, kHeightEdit, FormatString(L"%d", int(m_height)));
    return TRUE;
}

void CVideoSizeDlg::TakeEdit(int edit, int32_t& value, int32_t minimum)
{
    wchar_t text[32] = {};
    ::GetDlgItemTextW(m_hWnd, edit, text, int(std::size(text)));
    value = ValueOf(text, minimum);
    ::SetDlgItemTextW(m_hWnd, edit, FormatString(L"%d", int(value)));
}

// A number typed into an edit that still has the focus when Enter confirms
// counts as if the edit had lost it.
void CVideoSizeDlg::OnOK()
{
    TakeEdit(kWidthEdit, m_width, kMinimumWidth);
    TakeEdit(kHeightEdit, m_height, kMinimumHeight);
    EndDialog(IDOK);
}

const MessageMap* CVideoSizeDlg::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {OnMessage(WM_COMMAND, &CVideoSizeDlg::OnCommand)};
    static const MessageMap map{CSkinnedDlg::GetMessageMap(), entries};
    return &map;
}

LRESULT CVideoSizeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == EN_KILLFOCUS && LOWORD(wParam) == kWidthEdit)
        TakeEdit(kWidthEdit, m_width, kMinimumWidth);
    else if (HIWORD(wParam) == EN_KILLFOCUS && LOWORD(wParam) == kHeightEdit)
        TakeEdit(kHeightEdit, m_height, kMinimumHeight);
    else
        return CDialog::OnCommand(wParam, lParam);
    return 0;
}
