// The view's selection and highlighted item, and the listeners that follow them:
// the pages, the panel's rows and the scene's selection frames.
#include <algorithm>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "views/VideoDlg.h"

namespace {

using Selection = std::vector<ComPtr<CVideoItem>>;

// Takes every entry of the item out of the selection; true when one was there.
bool EraseFromSelection(Selection& selection, const CVideoItem* item)
{
    const auto kept = std::remove_if(selection.begin(), selection.end(),
                                     [item](const ComPtr<CVideoItem>& entry) { return entry.Get() == item; });
    const bool erased = kept != selection.end();
    selection.erase(kept, selection.end());
    return erased;
}

} // namespace

void CVideoDlg::NotifySelectionChanged()
{
    SendSourcesListSelect();
    if (m_links.panel) m_links.panel->SelectItems(m_view.m_selection);
    if (m_view.m_currentScene) m_view.m_currentScene->NotifySceneChanged();
}

LRESULT CVideoDlg::OnSelectionChanged()
{
    NotifySelectionChanged();
    return 0;
}

HRESULT CVideoDlg::SelectItem(CVideoItem* item)
{
    Selection& selection = m_view.m_selection;
    if (!item && selection.empty()) return S_OK;
    if (item && selection.size() == 1 && selection.front().Get() == item) return S_OK;
    selection.clear();
    if (item) selection.emplace_back(item);
    NotifySelectionChanged();
    return S_OK;
}

HRESULT CVideoDlg::SelectItemsById(const wchar_t* ids)
{
    Selection found;
    if (ids && *ids) {
        std::vector<CString> pieces;
        SplitToVector(pieces, ids, L',');
        for (const CString& piece : pieces) {
            ComPtr<CVideoItem> item = FindVideoItem(piece, false);
            if (!item) return E_INVALIDARG;
            found.push_back(std::move(item));
        }
    }
    m_view.m_selection = std::move(found);
    NotifySelectionChanged();
    return S_OK;
}

HRESULT CVideoDlg::AddToSelection(CVideoItem* item)
{
    EraseFromSelection(m_view.m_selection, item);
    if (item) m_view.m_selection.emplace_back(item);
    NotifySelectionChanged();
    return S_OK;
}

HRESULT CVideoDlg::RemoveFromSelection(CVideoItem* item)
{
    EraseFromSelection(m_view.m_selection, item);
    NotifySelectionChanged();
    return S_OK;
}

HRESULT CVideoDlg::SetHighlightedItem(CVideoItem* item)
{
    ComPtr<CVideoItem>& highlighted = m_view.m_highlightedItem;
    if (highlighted.Get() == item) return S_FALSE;
    m_mouse.wheelChoice = 0;
    if (highlighted) highlighted->SetHighlight(0);
    // A highlight set from a page or the list during a drag ends the drag.
    m_mouse.dragging = 0;
    highlighted = item;
    const CCorvixMavrenDlg* owner = m_view.m_owner;
    if (item && owner && owner->m_settings.m_highlightSources && item != m_view.m_tutorialItem.Get())
        item->SetHighlight(1);
    SendSourcesListHighlight();
    if (m_links.panel && m_links.panel->m_hWnd) ::InvalidateRect(m_links.panel->m_hWnd, nullptr, TRUE);
    if (m_view.m_currentScene) m_view.m_currentScene->NotifySceneChanged();
    return S_OK;
}

HRESULT CVideoDlg::ForgetItem(CVideoItem* item)
{
    if (item) {
        const bool selected = std::any_of(m_view.m_selection.begin(), m_view.m_selection.end(),
                                          [item](const ComPtr<CVideoItem>& entry) { return entry.Get() == item; });
        if (selected) RemoveFromSelection(item);
        if (m_view.m_highlightedItem.Get() == item) SetHighlightedItem(nullptr);
    } else {
        if (!m_view.m_selection.empty()) {
            m_view.m_selection.clear();
            NotifySelectionChanged();
        }
        SetHighlightedItem(nullptr);
    }
    // A press or a content's hold must not reach an item that has left the scene;
    // the hold ends with its item, so the buttons it held go to no other one.
    if (!item || m_mouse.pressTarget.Get() == item) m_mouse.pressTarget.Reset();
    if (!item || m_mouse.contentItem.Get() == item) {
        m_mouse.contentItem.Reset();
        m_mouse.contentCapture = 0;
    }
    return S_OK;
}
