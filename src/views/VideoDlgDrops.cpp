// Items added to a view's current scene: forwarded adds, window sources and dropped files.
#include <shellapi.h>

#include <string>
#include <vector>

#include "mainwindow/CorvixMavrenView.h"
#include "mainwindow/FileDropListCtrl.h"
#include "platform/Handles.h"
#include "platform/HResult.h"
#include "sources/VideoSource.h"
#include "views/VideoDlg.h"

namespace {

using FolderWalk = std::vector<CFileDropListCtrl::FolderId>;

// Folders already on the walk are skipped: a shortcut to one of them (or to an
// ancestor) would otherwise walk it again without end.
HRESULT AddDroppedPathOnWalk(CCorvixMavrenView& view, const wchar_t* dropped, FolderWalk& walk)
{
    CString path = CFileDropListCtrl::ResolveShortcut(dropped);
    if (path.IsEmpty()) path = dropped;
    WIN32_FIND_DATAW found{};
    {
        const UniqueFind find(::FindFirstFileW(path, &found));
        if (!find) return S_FALSE;
    }
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (view.m_currentScene && view.m_sceneKey.index != -1) {
            ItemAddParams params;
            params.eventType = L"drag_drop";
            view.m_currentScene->AddItem(params, path, nullptr, kSourceMediaFile);
        }
        return S_OK;
    }
    CFileDropListCtrl::FolderId id{};
    if (!CFileDropListCtrl::ReadFolderId(path, id)) return S_FALSE;
    for (const CFileDropListCtrl::FolderId& met : walk)
        if (met == id) return S_OK;
    const UniqueFind find(::FindFirstFileW(path + L"\\*.*", &found));
    if (!find) return S_FALSE;
    walk.push_back(id);
    HRESULT result = S_OK;
    do {
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
        CString entry;
        entry.Format(L"%s\\%s", path.GetString(), found.cFileName);
        result = AddDroppedPathOnWalk(view, entry, walk);
    } while (SUCCEEDED(result) && ::FindNextFileW(find.Get(), &found));
    walk.pop_back();
    return FAILED(result) ? result : S_OK;
}

} // namespace

HRESULT CVideoDlg::AddSourceToScene(const ItemAddParams& params, const wchar_t* path, const wchar_t* name,
                                    uint32_t type, ComPtr<CVideoItem>* added)
{
    RETURN_HR_IF(E_UNEXPECTED, m_view.m_sceneKey.index == -1 || !m_view.m_currentScene);
    return m_view.m_currentScene->AddItem(params, path, name, type, added);
}

HRESULT CVideoDlg::AddWindowSourceItem(const ItemAddParams& params, const CCorvixGameSourceXML_src& game,
                                       int32_t trackActive, const wchar_t* settings, ComPtr<CVideoItem>* added)
{
    RETURN_HR_IF(E_UNEXPECTED, m_view.m_sceneKey.index == -1 || !m_view.m_currentScene);
    return m_view.m_currentScene->AddWindowSourceItem(params, game, trackActive, settings, added);
}

HRESULT CVideoDlg::AddDroppedPath(const wchar_t* path)
{
    RETURN_HR_IF_NULL(E_POINTER, path);
    FolderWalk walk;
    return AddDroppedPathOnWalk(m_view, path, walk);
}

LRESULT CVideoDlg::OnDropFiles(WPARAM wParam, LPARAM lParam)
{
    const HDROP drop = reinterpret_cast<HDROP>(wParam);
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT n = 0; n < count; ++n) {
        const UINT length = ::DragQueryFileW(drop, n, nullptr, 0);
        std::wstring path(length, L'\0');
        ::DragQueryFileW(drop, n, path.data(), length + 1);
        AddDroppedPath(path.c_str());
    }
    ::DragFinish(drop);
    return DefWindowProc(WM_DROPFILES, wParam, lParam);
}
