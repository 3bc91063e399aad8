// Items named by automation paths ("videoitem:{guid}", "videoitem:1:{guid}",
// "videoitem:0:2").
#include <vector>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"

HRESULT CCorvixMavrenDlg::ResolveItemPath(const wchar_t* path, ComPtr<CVideoItem>& item)
{
    RETURN_HR_IF_NULL(E_POINTER, path);
    item.Reset();
    std::vector<CString> parts;
    SplitToVector(parts, path, L':');
    if (parts.size() < 2) return E_INVALIDARG;
    if (parts[1].Left(1) == L"{") return FindItemByGuidText(item, parts[1]) ? S_OK : E_INVALIDARG;
    if (parts.size() < 3) return E_INVALIDARG;
    const int viewIndex = _wtoi(parts[1]);
    ComPtr<CCorvixMavrenView> view;
    if (viewIndex < 0 || size_t(viewIndex) >= m_views.size() || !m_views[size_t(viewIndex)]) return E_INVALIDARG;
    view = m_views[size_t(viewIndex)];
    ScopedLock lock(m_videoThread.m_sceneLock);
    const ComPtr<CVideoPlaceConfig> scene = view->m_currentScene;
    if (!scene) return E_INVALIDARG;
    if (parts[2].Left(1) == L"{") return scene->FindItemById(item, parts[2], false) ? S_OK : E_INVALIDARG;
    const int position = _wtoi(parts[2]);
    if (position < 0) return E_INVALIDARG;
    int index = 0;
    for (const ComPtr<CVideoItem>& each : scene->m_items) {
        if (index++ == position) {
            item = each;
            return item ? S_OK : E_INVALIDARG;
        }
    }
    return E_INVALIDARG;
}
