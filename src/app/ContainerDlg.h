// CContainerDlg: the hidden top-level parent of a main window that an automation
// object made. It never ends by itself; its owner destroys it.
#pragma once

#include "platform/Dialog.h"

class CContainerDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 169;
    CContainerDlg() : CDialog(kTemplateId) {}

protected:
    void OnOK() override {}
    void OnCancel() override {}
};
