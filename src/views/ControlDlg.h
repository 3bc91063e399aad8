// CControlDlg: the per-source control panel embedded in a view's workspace
// window (template 132). It holds no controls yet.
#pragma once

#include "platform/Dialog.h"

class CVideoDlg;

class CControlDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 132;
    CControlDlg() : CDialog(kTemplateId) {}

    CVideoDlg* m_videoDlg = nullptr;  // the workspace window that embeds it

protected:
    void OnOK() override {}
    void OnCancel() override {}
};
