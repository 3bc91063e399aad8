// CFileDropListCtrl: set-up, dropped files and dragging rows. The moves are in
// FileDropListCtrlMoves.cpp.
#include "mainwindow/FileDropListCtrl.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <string>

#include "platform/ComPtr.h"
#include "platform/Handles.h"

namespace {

POINT PointOf(LPARAM lParam) { return {short(LOWORD(lParam)), short(HIWORD(lParam))}; }

} // namespace

CFileDropListCtrl::CFileDropListCtrl()
{
    // OLE may be up already (the program's own start-up); then its owner undoes
    // it, and the call made here is balanced at once.
    const HRESULT hr = ::OleInitialize(nullptr);
    if (hr == S_OK) {
        m_oleInitialised = TRUE;
    } else if (SUCCEEDED(hr)) {
        ::OleUninitialize();
    } else {
        ::MessageBoxW(nullptr, L"OLE initialization failed.\n\nMake sure that the OLE libraries are the correct version.",
                      nullptr, MB_OK | MB_ICONERROR);
    }
}

CFileDropListCtrl::~CFileDropListCtrl()
{
    if (m_hWnd) DestroyWindow();
    if (m_oleInitialised) ::OleUninitialize();
}

const MessageMap* CFileDropListCtrl::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {
        OnMessage(WM_CREATE, &CFileDropListCtrl::OnCreate),
        OnMessage(WM_DROPFILES, &CFileDropListCtrl::OnDropFiles),
        OnMessage(WM_MOUSEMOVE, &CFileDropListCtrl::OnMouseMove),
        OnMessage(WM_MOUSELEAVE, &CFileDropListCtrl::OnMouseLeave),
        OnMessage(WM_LBUTTONDOWN, &CFileDropListCtrl::OnLButtonDown),
        OnMessage(WM_LBUTTONDBLCLK, &CFileDropListCtrl::OnLButtonDblClk),
        OnMessage(WM_LBUTTONUP, &CFileDropListCtrl::OnLButtonUp),
        OnMessage(WM_NCCALCSIZE, &CFileDropListCtrl::OnNcCalcSize)};
    static const MessageMap map{CWnd::GetMessageMap(), entries};
    return &map;
}

void CFileDropListCtrl::PreSubclassWindow()
{
    SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP,
                LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
}

LRESULT CFileDropListCtrl::OnCreate(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    ::DragAcceptFiles(m_hWnd, TRUE);
    return result;
}

LRESULT CFileDropListCtrl::OnNcCalcSize(WPARAM, LPARAM)
{
    // The list never shows a horizontal scroll bar.
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & ~LONG_PTR(WS_HSCROLL));
    return Default();
}

int CFileDropListCtrl::RowCount() const { return int(SendMessage(LVM_GETITEMCOUNT)); }

int CFileDropListCtrl::OwnerDrop(const wchar_t* text, int kind, int* index) const
{
    return m_owner ? m_owner->OnDropItem(const_cast<CFileDropListCtrl*>(this), text, kind, index) : 0;
}

void CFileDropListCtrl::InsertPath(const wchar_t* path, int index)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index < 0 ? RowCount() : index;
    item.pszText = const_cast<wchar_t*>(path);
    SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

CString CFileDropListCtrl::ResolveShortcut(const wchar_t* path)
{
    if (!path || !*path) return CString(path);
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (FAILED(link.CreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER)) || FAILED(link.As(file)) ||
        FAILED(file->Load(path, STGM_READ)))
        return CString();
    wchar_t target[MAX_PATH] = {};
    if (FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_UNCPRIORITY))) return CString();
    return CString(target);
}

int CFileDropListCtrl::AddPath(const wchar_t* path, int& index)
{
    std::vector<FolderId> walk;
    return AddPath(path, index, walk);
}

bool CFileDropListCtrl::ReadFolderId(const wchar_t* path, FolderId& id)
{
    const UniqueHandle handle(::CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle || !::GetFileInformationByHandle(handle.Get(), &info)) return false;
    id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

int CFileDropListCtrl::AddPath(const wchar_t* dropped, int& index, std::vector<FolderId>& walk)
{
    CString path = ResolveShortcut(dropped);
    if (path.IsEmpty()) path = dropped;
    WIN32_FIND_DATAW found{};
    {
        const UniqueFind find(::FindFirstFileW(path, &found));
        if (!find) return 1;
    }
    const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!folder) {
        if (const int answer = OwnerDrop(path, IFileDropListCtrlCB::kFile, &index)) return answer < 0 ? answer : 0;
        InsertPath(path, index);
        if (index >= 0) ++index;
        return 0;
    }
    // A shortcut or junction back to a folder being walked would walk it again
    // without end: a folder already on the walk is skipped.
    FolderId id{};
    if (!ReadFolderId(path, id)) return 1;
    if (std::find(walk.begin(), walk.end(), id) != walk.end()) return 1;
    if (const int answer = OwnerDrop(path, IFileDropListCtrlCB::kFolder, &index)) return answer < 0 ? answer : 0;
    walk.push_back(id);
    const int result = WalkFolder(path, index, walk);
    walk.pop_back();
    return result;
}

int CFileDropListCtrl::WalkFolder(const CString& folder, int& index, std::vector<FolderId>& walk)
{
    WIN32_FIND_DATAW found{};
    const UniqueFind find(::FindFirstFileW(folder + L"\\*.*", &found));
    if (!find) return 1;
    do {
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
        CString entry;
        entry.Format(L"%s\\%s", folder.GetString(), found.cFileName);
        const int result = AddPath(entry, index, walk);
        if (result < 0) return result;
    } while (::FindNextFileW(find.Get(), &found));
    return 0;
}

int CFileDropListCtrl::DropIndex(POINT point) const
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    const int row = int(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    const int top = int(SendMessage(LVM_GETTOPINDEX));
    if ((hit.flags & LVHT_ONITEM) && row >= 0) return row;
    if (hit.flags & LVHT_BELOW) {
        const int below = top + int(SendMessage(LVM_GETCOUNTPERPAGE));
        return below >= RowCount() ? -1 : below;
    }
    if (hit.flags & LVHT_ABOVE) return top;
    return -1;
}

LRESULT CFileDropListCtrl::OnDropFiles(WPARAM wParam, LPARAM)
{
    const HDROP drop = reinterpret_cast<HDROP>(wParam);
    POINT point{};
    ::DragQueryPoint(drop, &point);
    int index = DropIndex(point);
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    // A dropped folder can bring thousands of rows: the list is drawn once, at the end.
    SendMessage(WM_SETREDRAW, FALSE);
    for (UINT n = 0; n < count; ++n) {
        const UINT length = ::DragQueryFileW(drop, n, nullptr, 0);
        std::wstring path(length, L'\0');
        ::DragQueryFileW(drop, n, path.data(), length + 1);
        if (AddPath(path.c_str(), index) < 0) break;
    }
    SendMessage(WM_SETREDRAW, TRUE);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    int none = -1;
    if (m_owner) OwnerDrop(L"", IFileDropListCtrlCB::kDropEnded, &none);
    ::DragFinish(drop);
    return 0;
}

bool CFileDropListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (message != WM_NOTIFY || header->code != LVN_BEGINDRAG)
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    m_dragging = TRUE;
    m_dragAnchor = reinterpret_cast<const NMLISTVIEW*>(lParam)->iItem;
    ::SetCapture(m_hWnd);
    *result = 0;
    return true;
}

LRESULT CFileDropListCtrl::OnMouseMove(WPARAM wParam, LPARAM lParam)
{
    if (m_dragging) DragTo(PointOf(lParam));
    if (m_owner) m_owner->OnMouseMove(this, UINT(wParam), PointOf(lParam));
    return Default();
}

LRESULT CFileDropListCtrl::OnMouseLeave(WPARAM, LPARAM)
{
    if (m_owner) m_owner->OnMouseLeave(this);
    return Default();
}

LRESULT CFileDropListCtrl::OnLButtonDown(WPARAM wParam, LPARAM lParam)
{
    if (m_owner && m_owner->OnLButtonDown(this, UINT(wParam), PointOf(lParam))) return 0;
    return Default();
}

LRESULT CFileDropListCtrl::OnLButtonDblClk(WPARAM wParam, LPARAM lParam)
{
    if (m_owner && m_owner->OnLButtonDblClk(this, UINT(wParam), PointOf(lParam))) return 0;
    return Default();
}

LRESULT CFileDropListCtrl::OnLButtonUp(WPARAM wParam, LPARAM lParam)
{
    if (m_dragging) {
        m_dragging = FALSE;
        ::ReleaseCapture();
    }
    if (m_owner && m_owner->OnLButtonUp(this, UINT(wParam), PointOf(lParam))) return 0;
    return Default();
}
