#include "views/SkinnedDlg.h"

#include "mainwindow/CorvixMavrenDlg.h"

const MessageMap* CSkinnedDlg::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {
        OnMessage(WM_CTLCOLORMSGBOX, &CSkinnedDlg::OnCtlColor),  OnMessage(WM_CTLCOLOREDIT, &CSkinnedDlg::OnCtlColor),
        OnMessage(WM_CTLCOLORLISTBOX, &CSkinnedDlg::OnCtlColor), OnMessage(WM_CTLCOLORBTN, &CSkinnedDlg::OnCtlColor),
        OnMessage(WM_CTLCOLORDLG, &CSkinnedDlg::OnCtlColor),     OnMessage(WM_CTLCOLORSCROLLBAR, &CSkinnedDlg::OnCtlColor),
        OnMessage(WM_CTLCOLORSTATIC, &CSkinnedDlg::OnCtlColor)};
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

LRESULT CSkinnedDlg::OnCtlColor(WPARAM dc, LPARAM control)
{
    const HBRUSH brush = reinterpret_cast<HBRUSH>(Default());
    if (!m_owner) return LRESULT(brush);
    // The colour messages run in the order of their CTLCOLOR_ kinds.
    const UINT kind = CurrentMessage() - WM_CTLCOLORMSGBOX;
    return LRESULT(m_owner->SkinCtlColor(brush, HDC(dc), HWND(control), kind));
}
