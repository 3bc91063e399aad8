// CCorvixMavrenPreviewDlg: the preview dialog, on the main dialog's template. Its
// only own behaviour is to paint with the main window's interface colours.
#pragma once

#include "platform/Dialog.h"

class CCorvixMavrenDlg;

class CCorvixMavrenPreviewDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 102;

    explicit CCorvixMavrenPreviewDlg(CCorvixMavrenDlg* mainWindow, CWnd* parent = nullptr)
        : CDialog(kTemplateId, parent), m_mainWindow(mainWindow)
    {
    }

    CCorvixMavrenDlg* m_mainWindow;
    CWnd m_child;

protected:
    const MessageMap* GetMessageMap() const override;

private:
    LRESULT OnCtlColor(WPARAM dc, LPARAM control);
};
