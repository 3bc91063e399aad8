// CSkinnedDlg: a dialog whose colour requests go to the main window's skin
// colour handler when an owner is set.
#pragma once

#include "platform/Dialog.h"

class CCorvixMavrenDlg;

class CSkinnedDlg : public CDialog {
public:
    CSkinnedDlg(UINT templateId, HWND parent) : CDialog(templateId) { SetParentWindow(parent); }

    CCorvixMavrenDlg* m_owner = nullptr;

protected:
    const MessageMap* GetMessageMap() const override;

private:
    LRESULT OnCtlColor(WPARAM dc, LPARAM control);
};
