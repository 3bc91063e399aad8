// CInputDlg: asks for a free text, possibly of many lines, under a caption the
// caller chooses.
#pragma once

#include "platform/Dialog.h"

class CInputDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 184;
    static constexpr int kTextEdit = 1051;

    explicit CInputDlg(HWND parent = nullptr) : CDialog(kTemplateId) { SetParentWindow(parent); }

    CString m_title;  // the window caption
    CString m_text;   // in: the text shown; out after IDOK: the text confirmed

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CWnd m_edit;
};
