// CControlDlg: the per-source control panel embedded in a view's workspace
// window (template 132). So far it shows the name of the source of the item it
// is opened for.
#pragma once

#include "platform/ComPtr.h"
#include "platform/Dialog.h"
#include "scenes/VideoItem.h"

class CVideoDlg;

class CControlDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 132;
    static constexpr int kSourceName = 1025;
    CControlDlg() : CDialog(kTemplateId) {}

    // Fills the controls from the item held (none: they are emptied). 0.
    LRESULT UpdateFromItem();

    CVideoDlg* m_videoDlg = nullptr;  // the workspace window that embeds it
    ComPtr<CVideoItem> m_item;        // the item the panel is open for

protected:
    void OnOK() override {}
    void OnCancel() override {}
};
