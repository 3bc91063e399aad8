#include "mainwindow/CorvixMavrenPreviewDlg.h"

#include "mainwindow/CorvixMavrenDlg.h"

namespace {

// The WM_CTLCOLOR kind of each colour message.
constexpr struct {
    UINT message;
    UINT kind;
} kCtlColorKinds[] = {{WM_CTLCOLORMSGBOX, CTLCOLOR_MSGBOX},     {WM_CTLCOLOREDIT, CTLCOLOR_EDIT},
                      {WM_CTLCOLORLISTBOX, CTLCOLOR_LISTBOX},   {WM_CTLCOLORBTN, CTLCOLOR_BTN},
                      {WM_CTLCOLORDLG, CTLCOLOR_DLG},           {WM_CTLCOLORSCROLLBAR, CTLCOLOR_SCROLLBAR},
                      {WM_CTLCOLORSTATIC, CTLCOLOR_STATIC}};

UINT KindOf(UINT message)
{
    for (const auto& entry : kCtlColorKinds)
        if (entry.message == message) return entry.kind;
    return CTLCOLOR_DLG;
}

} // namespace

const MessageMap* CCorvixMavrenPreviewDlg::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {
        OnMessage(WM_CTLCOLORMSGBOX, &CCorvixMavrenPreviewDlg::OnCtlColor),
        OnMessage(WM_CTLCOLOREDIT, &CCorvixMavrenPreviewDlg::OnCtlColor),
        OnMessage(WM_CTLCOLORLISTBOX, &CCorvixMavrenPreviewDlg::OnCtlColor),
        OnMessage(WM_CTLCOLORBTN, &CCorvixMavrenPreviewDlg::OnCtlColor),
        OnMessage(WM_CTLCOLORDLG, &CCorvixMavrenPreviewDlg::OnCtlColor),
        OnMessage(WM_CTLCOLORSCROLLBAR, &CCorvixMavrenPreviewDlg::OnCtlColor),
        OnMessage(WM_CTLCOLORSTATIC, &CCorvixMavrenPreviewDlg::OnCtlColor)};
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

LRESULT CCorvixMavrenPreviewDlg::OnCtlColor(WPARAM dc, LPARAM control)
{
    HBRUSH brush = reinterpret_cast<HBRUSH>(Default());
    if (!m_mainWindow) return LRESULT(brush);
    const UINT kind = KindOf(CurrentMessage());
    brush = m_mainWindow->SkinCtlColor(brush, HDC(dc), HWND(control), kind);
    if (kind == CTLCOLOR_DLG) brush = m_mainWindow->MainDialogBrush();
    return LRESULT(brush);
}
