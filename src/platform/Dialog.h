// CDialog: a modal or modeless dialog from a dialog template in the module's
// resources. Once created, every message of the dialog reaches WindowProc.
#pragma once

#include "platform/Wnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_templateId(templateId), m_parent(parent) {}

    // Runs the dialog modally in a message loop of its own that offers each
    // message to its windows first (WalkPreTranslateTree); the owner is disabled
    // meanwhile. The result is the code given to EndDialog, or -1; a WM_QUIT
    // ends the run and is posted again.
    virtual INT_PTR DoModal();
    // Creates the dialog modelessly.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);
    // Keyboard and mouse messages for the dialog's controls go through the
    // dialog manager (tabbing, default buttons, Escape).
    BOOL PreTranslateMessage(MSG* message) override;
    // A parent that is a window of its own rather than a CWnd; a CWnd parent wins.
    void SetParentWindow(HWND parent) { m_parentWindow = parent; }
    UINT GetTemplateId() const { return m_templateId; }

protected:
    // Whether the system should set the focus to the first control.
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    const MessageMap* GetMessageMap() const override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);

private:
    static INT_PTR CALLBACK StaticDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND ParentHwnd() const { return m_parent ? m_parent->m_hWnd : m_parentWindow; }

    UINT m_templateId;
    CWnd* m_parent;
    HWND m_parentWindow = nullptr;
    bool m_runningModal = false;
    bool m_endModal = false;
    INT_PTR m_modalResult = -1;
};
