#include "platform/Dialog.h"

INT_PTR CDialog::DoModal()
{
    return ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), ParentHwnd(),
                             &StaticDialogProc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    if (m_hWnd) return FALSE;
    m_templateId = templateId;
    m_parent = parent;
    return ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), ParentHwnd(),
                                &StaticDialogProc, reinterpret_cast<LPARAM>(this)) != nullptr;
}

const MessageMap* CDialog::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {OnMessage(WM_COMMAND, &CDialog::OnCommand)};
    static const MessageMap map{CWnd::GetMessageMap(), entries};
    return &map;
}

LRESULT CDialog::OnCommand(WPARAM wParam, LPARAM)
{
    switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return 0;
    case IDCANCEL: OnCancel(); return 0;
    default: return Default();
    }
}

INT_PTR CALLBACK CDialog::StaticDialogProc(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG) return FALSE;
    // From here on the dialog's messages go through WindowProc; the dialog
    // manager's own procedure stays underneath as the default processing.
    auto* self = reinterpret_cast<CDialog*>(lParam);
    if (!self || !self->SubclassWindow(window)) return TRUE;
    return self->OnInitDialog();
}
