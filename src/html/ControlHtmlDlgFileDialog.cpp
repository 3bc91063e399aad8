// The system's file and folder dialogs for pages, and the cursor brought back
// under an auto dialog after such a dialog.
#include <shobjidl.h>

#include <algorithm>
#include <vector>

#include "core/StringHelpers.h"
#include "html/ControlHtmlDlgExternal.h"
#include "html/ScriptCall.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/ComPtr.h"
#include "platform/HResult.h"

namespace {

// Hook procedures and templates name what a page never supplies.
constexpr DWORD kUnsuppliedFlags = OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE;

// The dialog options that the classic flags ask for.
FILEOPENDIALOGOPTIONS OptionsOf(DWORD flags)
{
    static const struct {
        DWORD flag;
        FILEOPENDIALOGOPTIONS option;
    } kOptions[] = {
        {OFN_OVERWRITEPROMPT, FOS_OVERWRITEPROMPT}, {OFN_NOCHANGEDIR, FOS_NOCHANGEDIR},
        {OFN_NOVALIDATE, FOS_NOVALIDATE},           {OFN_ALLOWMULTISELECT, FOS_ALLOWMULTISELECT},
        {OFN_PATHMUSTEXIST, FOS_PATHMUSTEXIST},     {OFN_FILEMUSTEXIST, FOS_FILEMUSTEXIST},
        {OFN_CREATEPROMPT, FOS_CREATEPROMPT},       {OFN_SHAREAWARE, FOS_SHAREAWARE},
        {OFN_NOREADONLYRETURN, FOS_NOREADONLYRETURN}, {OFN_NOTESTFILECREATE, FOS_NOTESTFILECREATE},
        {OFN_NODEREFERENCELINKS, FOS_NODEREFERENCELINKS}, {OFN_DONTADDTORECENT, FOS_DONTADDTORECENT},
        {OFN_FORCESHOWHIDDEN, FOS_FORCESHOWHIDDEN},
    };
    FILEOPENDIALOGOPTIONS options = 0;
    for (const auto& entry : kOptions)
        if (flags & entry.flag) options |= entry.option;
    return options;
}

std::wstring PathOf(IShellItem* item)
{
    wchar_t* path = nullptr;
    if (!item || FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return {};
    std::wstring text(path);
    ::CoTaskMemFree(path);
    return text;
}

// Every readable path of the selection joined with "|"; unreadable ones are skipped.
CString JoinedPaths(IFileOpenDialog* dialog)
{
    CString joined;
    ComPtr<IShellItemArray> items;
    DWORD count = 0;
    if (FAILED(dialog->GetResults(items.Put())) || !items || FAILED(items->GetCount(&count))) return joined;
    for (DWORD i = 0; i < count; ++i) {
        ComPtr<IShellItem> item;
        if (FAILED(items->GetItemAt(i, item.Put()))) continue;
        const std::wstring path = PathOf(item.Get());
        if (path.empty()) continue;
        if (!joined.IsEmpty()) joined += L'|';
        joined += path.c_str();
    }
    return joined;
}

} // namespace

// "description|pattern|description|pattern||"; the closing bars are optional
// and a description without its pattern is dropped.
void ParseFileDialogFilter(const wchar_t* filter, std::vector<CString>& names, std::vector<CString>& patterns)
{
    std::vector<CString> parts;
    SplitToVector(parts, filter, L'|');
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].IsEmpty() && parts[i + 1].IsEmpty()) break;
        names.push_back(parts[i]);
        patterns.push_back(parts[i + 1]);
    }
}

HWND CControlHtmlDlg::ViewTarget() const
{
    // Asked on the browser's thread too: the main window is held while it answers.
    const CallbackOwner<CCorvixMavrenDlg>::Hold studio(m_owner.GetLifetime());
    CCorvixMavrenDlg* owner = m_owner;
    return CCorvixMavrenDlg::GetViewTarget(owner, owner && m_viewIndex >= 0 ? m_viewIndex : 0, m_hWnd);
}

bool CControlHtmlDlg::RunFileDialog(CHtmlUIEvent* event, CString& result)
{
    if (!event) return false;
    const int mode = event->m_number2;
    const DWORD flags = DWORD(event->m_number1) & ~kUnsuppliedFlags;
    const HWND parent = ViewTarget();

    ComPtr<IFileDialog> dialog;
    if (FAILED(::CoCreateInstance(mode == 0 ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                                  CLSCTX_INPROC_SERVER, mode == 0 ? IID_IFileSaveDialog : IID_IFileOpenDialog,
                                  reinterpret_cast<void**>(dialog.Put()))))
        return false;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    options |= OptionsOf(flags);
    if (mode == 2) {
        // The folder picker: the name argument is its initial folder; no extension, no filter.
        options |= FOS_PICKFOLDERS;
        ComPtr<IShellItem> folder;
        if (event->m_text2.Length() > 0 &&
            SUCCEEDED(::SHCreateItemFromParsingName(event->m_text2, nullptr, IID_IShellItem,
                                                    reinterpret_cast<void**>(folder.Put()))))
            dialog->SetFolder(folder.Get());
    } else {
        if (mode == 0) options &= ~FOS_ALLOWMULTISELECT;
        if (event->m_text1.Length() > 0) dialog->SetDefaultExtension(event->m_text1);
        if (event->m_text2.Length() > 0) dialog->SetFileName(event->m_text2);
        std::vector<CString> names, patterns;
        ParseFileDialogFilter(event->m_text3, names, patterns);
        std::vector<COMDLG_FILTERSPEC> specs;
        for (size_t i = 0; i < names.size(); ++i) specs.push_back({names[i], patterns[i]});
        if (!specs.empty()) dialog->SetFileTypes(UINT(specs.size()), specs.data());
    }
    dialog->SetOptions(options);

    HRESULT shown = E_FAIL;
    {
        CModalStepGuard step(*this);
        {
            ScopedLock lock(m_shownFileDialogsLock);
            m_shownFileDialogs.push_back(dialog);
        }
        // Listed before asking: a dialog whose end began meanwhile closes no dialog listed after it.
        shown = m_destroyed ? HRESULT_FROM_WIN32(ERROR_CANCELLED) : dialog->Show(parent);
        ScopedLock lock(m_shownFileDialogsLock);
        std::erase_if(m_shownFileDialogs, [&](const ComPtr<IFileDialog>& listed) { return listed.Get() == dialog.Get(); });
    }
    if (FAILED(shown)) return false;

    CString chosen;
    ComPtr<IFileOpenDialog> open;
    if (mode != 0 && SUCCEEDED(dialog.As(open)) && (options & FOS_ALLOWMULTISELECT)) {
        chosen = JoinedPaths(open.Get());
    } else {
        ComPtr<IShellItem> item;
        if (SUCCEEDED(dialog->GetResult(item.Put()))) chosen = PathOf(item.Get()).c_str();
    }
    result = chosen;
    return true;
}

void CControlHtmlDlg::CloseShownFileDialogs()
{
    std::vector<ComPtr<IFileDialog>> shown;
    {
        ScopedLock lock(m_shownFileDialogsLock);
        shown = m_shownFileDialogs;
    }
    for (const ComPtr<IFileDialog>& dialog : shown) dialog->Close(HRESULT_FROM_WIN32(ERROR_CANCELLED));
}

void CControlHtmlDlg::RecaptureCursor()
{
    if (!m_auto || !m_hWnd) return;
    POINT cursor{};
    if (!::GetCursorPos(&cursor)) return;
    const HWND under = ::WindowFromPoint(cursor);
    if (under == m_hWnd || (under && ::GetAncestor(under, GA_ROOT) == m_hWnd)) return;
    ::SetForegroundWindow(m_hWnd);
    RECT window{};
    GetWindowRect(&window);
    if (m_pinned || ::PtInRect(&window, cursor)) return;
    constexpr LONG kInset = 10;
    const LONG x = std::clamp(cursor.x, window.left + kInset, std::max(window.left + kInset, window.right - kInset));
    const LONG y = std::clamp(cursor.y, window.top + kInset, std::max(window.top + kInset, window.bottom - kInset));
    ::SetCursorPos(x, y);
}

// ---- The page functions ----

HRESULT CHtmlExternalKinds::FillFileDialog(const ExternalCall& call, Event& event)
{
    event.m_number2 = event.m_number1;  // the row's dialog type
    event.m_number1 = 0;
    event.m_text1 = BStr();
    event.m_text2 = BStr();
    if (event.m_number2 == 2) {
        event.m_text2 = BStr(call.Text(0));
        event.m_number1 = int32_t(wcstoul(call.IsText(1) ? call.Text(1) : L"0", nullptr, 10));
        return S_OK;
    }
    event.m_text1 = BStr(call.Text(0));
    event.m_text2 = BStr(call.Text(1));
    event.m_number1 = int32_t(wcstoul(call.IsText(2) ? call.Text(2) : L"0", nullptr, 10));
    event.m_text3 = BStr(call.Text(3));
    return S_OK;
}

HRESULT CHtmlExternalKinds::FileDialogNow(ExternalCall& call, int32_t type)
{
    ComPtr<Event> event;
    RETURN_IF_FAILED(Event::Create(event));
    RETURN_IF_FAILED(event->SetCaller(call.frame));
    event->m_kind = 43;
    event->m_number1 = type;
    RETURN_IF_FAILED(FillFileDialog(call, *event));
    CString chosen;
    if (!call.dialog.RunFileDialog(event.Get(), chosen)) {
        call.result->vt = VT_NULL;
        return S_OK;
    }
    return ReplyText(call.result, chosen);
}

HRESULT CHtmlExternalKinds::SaveFileDialog(ExternalCall& call) { return FileDialogNow(call, 0); }
HRESULT CHtmlExternalKinds::OpenFileDialog(ExternalCall& call) { return FileDialogNow(call, 1); }
HRESULT CHtmlExternalKinds::OpenFolderDialog(ExternalCall& call) { return FileDialogNow(call, 2); }

HRESULT CHtmlExternalKinds::FileDialogAsync(CControlHtmlDlg& dialog, Event& event)
{
    CString chosen;
    const bool ok = dialog.RunFileDialog(&event, chosen);
    CString statement = AsyncAnswer::Null(event.m_asyncId);
    if (ok && FAILED(AsyncAnswer::Text(statement, event.m_asyncId, chosen)))
        statement = AsyncAnswer::Null(event.m_asyncId);
    dialog.AnswerStarter(event, statement);
    return ok ? S_OK : S_FALSE;
}
