#include "platform/Dialog.h"

INT_PTR CDialog::DoModal()
{
    HWND owner = ParentHwnd();
    if (owner && (::GetWindowLongPtrW(owner, GWL_STYLE) & WS_CHILD)) owner = ::GetAncestor(owner, GA_ROOT);
    m_runningModal = true;
    m_endModal = false;
    m_modalResult = -1;
    // The owner is disabled already while the dialog initialises.
    const bool disableOwner = owner && ::IsWindowEnabled(owner);
    if (disableOwner) ::EnableWindow(owner, FALSE);
    const HWND window = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), owner,
                                             &StaticDialogProc, reinterpret_cast<LPARAM>(this));
    if (!window) {
        if (disableOwner) ::EnableWindow(owner, TRUE);
        m_runningModal = false;
        return -1;
    }
    if (!m_endModal) ::ShowWindow(window, SW_SHOWNORMAL);
    MSG message{};
    while (!m_endModal && ::IsWindow(window)) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            ::PostQuitMessage(int(message.wParam));
            break;
        }
        if (got == -1) break;
        if (WalkPreTranslateTree(&message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    // The owner comes back before the dialog goes, so that it is activated.
    if (disableOwner) ::EnableWindow(owner, TRUE);
    if (::IsWindow(window)) ::DestroyWindow(window);
    m_runningModal = false;
    return m_endModal ? m_modalResult : -1;
}

void CDialog::EndDialog(int result)
{
    if (!m_runningModal) {
        ::EndDialog(m_hWnd, result);
        return;
    }
    m_modalResult = result;
    m_endModal = true;
    ::ShowWindow(m_hWnd, SW_HIDE);
    // Wakes the loop up, which then ends.
    ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

BOOL CDialog::PreTranslateMessage(MSG* message)
{
    const bool input = (message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST) ||
                       (message->message >= WM_MOUSEFIRST && message->message <= WM_MOUSELAST);
    // Input for the dialog window itself has no control to move to; the dialog
    // manager would turn its Enter and Escape into IDOK and IDCANCEL.
    return input && m_hWnd && message->hwnd != m_hWnd && ::IsDialogMessageW(m_hWnd, message);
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
