#include "views/InputDlg.h"

BOOL CInputDlg::OnInitDialog()
{
    SetWindowText(m_title);
    m_edit.SubclassDlgItem(kTextEdit, m_hWnd);
    m_edit.SetWindowText(m_text);
    return TRUE;
}

void CInputDlg::OnOK()
{
    m_text = m_edit.GetWindowText();
    EndDialog(IDOK);
}
