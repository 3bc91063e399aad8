// A view's sources list: the panel's rows, the item order pages and the panel
// send back, and the notifications of the pages that follow the list (the
// view's own page and the pages that subscribed to the view).
#include <commctrl.h>

#include <set>

#include "core/PageDataKinds.h"
#include "core/StringHelpers.h"
#include "core/TextList.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "mainwindow/MainDlgPropertiesScene.h"
#include "model/SourceGrantXml.h"
#include "sources/VideoSource.h"
#include "views/VideoDlg.h"

void CVideoDlg::WriteSourcesListRow(int row, int oldRowCount, CVideoItem& item, int indent, bool selected)
{
    CFileDropListCtrl& list = m_links.panel->m_sourceList;
    LVITEMW entry{};
    entry.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT;
    entry.iItem = row;
    entry.pszText = LPSTR_TEXTCALLBACKW;
    entry.iImage = I_IMAGECALLBACK;
    entry.lParam = reinterpret_cast<LPARAM>(&item);
    entry.iIndent = indent;
    list.SendMessage(row < oldRowCount ? LVM_SETITEMW : LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
    list.SetItemStateQuiet(row, INDEXTOSTATEIMAGEMASK(item.GetVisibleRef() ? 2 : 1));
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = selected ? LVIS_SELECTED : 0;
    list.SendMessage(LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&state));
}

HRESULT CVideoDlg::RefreshSourcesList(int startGraphs)
{
    CVideoPlaceConfig* scene = m_view.m_currentScene.Get();
    if (scene) scene->NotifySceneChanged();
    CPropsDlg* panel = m_links.panel;
    if (panel && panel->m_sourceList.m_hWnd) {
        CFileDropListCtrl& list = panel->m_sourceList;
        const int oldRowCount = int(list.SendMessage(LVM_GETITEMCOUNT));
        // Rows keep their selection by item, whatever place the item takes now.
        std::set<LPARAM> selected;
        for (int row = int(list.SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); row >= 0;
             row = int(list.SendMessage(LVM_GETNEXTITEM, WPARAM(row), LVNI_SELECTED))) {
            LVITEMW entry{};
            entry.mask = LVIF_PARAM;
            entry.iItem = row;
            if (list.SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry))) selected.insert(entry.lParam);
        }
        panel->m_listGuard = 1;
        int row = 0;
        if (scene) {
            int32_t zOrder = int32_t(scene->m_items.size());
            // The top-most item first: the scene keeps its items bottom layer first.
            for (auto item = scene->m_items.rbegin(); item != scene->m_items.rend(); ++item) {
                CVideoItem& top = **item;
                top.m_zOrder = --zOrder;
                WriteSourcesListRow(row, oldRowCount, top, 0, selected.count(reinterpret_cast<LPARAM>(&top)) != 0);
                ++row;
                const CVideoPlaceConfig* nested = NestedSceneOf(top);
                if (!nested || !top.m_expanded) continue;
                for (auto child = nested->m_items.rbegin(); child != nested->m_items.rend(); ++child, ++row)
                    WriteSourcesListRow(row, oldRowCount, **child, 1,
                                        selected.count(reinterpret_cast<LPARAM>(child->Get())) != 0);
            }
        }
        for (int count = int(list.SendMessage(LVM_GETITEMCOUNT)); count > row; --count)
            list.SendMessage(LVM_DELETEITEM, WPARAM(count - 1));
        panel->m_listGuard = 0;
        ::InvalidateRect(list.m_hWnd, nullptr, TRUE);
    }
    SendSourcesListUpdate();
    if (panel) {
        panel->FitListColumns();
        panel->OnSelectionChanged();
    }
    CCorvixMavrenDlg* owner = m_view.m_owner;
    if (owner && owner->m_presentationReady) owner->ResetViewFrameStats(m_view.m_index, 0);
    if (owner && startGraphs) owner->StartSourceGraph(nullptr);
    // The item under the cursor may have moved, gone or come: the hover follows.
    RefreshHover();
    return S_OK;
}

HRESULT CVideoDlg::ReorderItems(const wchar_t* order)
{
    if (!GetRenderEngine()) return E_POINTER;
    CVideoPlaceConfig* scene = m_view.m_currentScene.Get();
    if (!scene) return E_UNEXPECTED;
    CCorvixMavrenDlg& owner = *m_view.m_owner;
    ScopedLock lock(owner.m_videoThread.m_sceneLock);
    CString mainOrder, nestedOrder;
    int32_t nestedChanged = 0;
    std::vector<CString> tokens;
    SplitToVector(tokens, order, L',');
    for (CString& token : tokens) {
        token.Trim();
        if (token.IsEmpty()) continue;
        if (token[0] == L'#') {
            AppendToList(nestedOrder, token.TrimLeft(L"#"));
            continue;
        }
        // "-" names the group whose nested scene takes the "#" ids gathered before it.
        const bool group = token[0] == L'-';
        AppendToList(mainOrder, token.TrimLeft(L"-+"));
        ComPtr<CVideoItem> item;
        if (group && scene->FindItemById(item, token, false))
            if (CVideoPlaceConfig* nested = NestedSceneOf(*item)) nested->ReorderItems(nestedOrder, nestedChanged);
        nestedOrder.Empty();
    }
    ApplyItemOrder(mainOrder);
    if (nestedChanged) owner.StartSourceGraph(nullptr);
    return S_OK;
}

void CVideoDlg::ApplyItemOrder(const wchar_t* ids)
{
    CVideoPlaceConfig* scene = m_view.m_currentScene.Get();
    if (!scene || !GetRenderEngine()) return;
    CCorvixMavrenDlg& owner = *m_view.m_owner;
    ScopedLock lock(owner.m_videoThread.m_sceneLock);
    int32_t changed = 0;
    scene->ReorderItems(ids, changed);
    RefreshSourcesList(0);
    if (changed) owner.StartSourceGraph(nullptr);
}

bool CVideoDlg::SourcesListHasListeners()
{
    return (m_links.html && m_links.html->m_hWnd) || m_view.HasEventHandlers(L"");
}

void CVideoDlg::SendSourcesListScript(const CString& script)
{
    if (m_links.html && m_links.html->m_hWnd) m_links.html->ExecuteScript(script);
    m_view.FireEvent(script, L"");
}

void CVideoDlg::SendSourcesListUpdate()
{
    CVideoPlaceConfig* scene = m_view.m_currentScene.Get();
    if (!scene || !SourcesListHasListeners()) return;
    CXMLSerializeContext document(0, 0);
    if (FAILED(document.NewDocument())) return;
    document.GetOptions()[kNoDllGrantOption] = L"1";  // pages hear the list: no plug-in grants in it
    CXMLSerializeContext placement = document.Child(L"placement");
    if (!placement.ExchangeObject(*scene)) return;
    CString escaped;
    if (!UrlEscapeString(document.GetDocumentXml(), escaped)) return;
    const CString script = FormatString(L"SourcesListUpdate(%u, \"%s\");", unsigned(m_view.m_index), escaped);
    if (m_links.html && m_links.html->m_hWnd) m_links.html->ExecuteScript(script);
    // The list is the scene's document: a page below full access hears none the black list keeps.
    CCorvixMavrenDlg& owner = *m_view.m_owner;
    const bool kept = BlackListKeepsScene(owner, owner.m_plugins.blacklistGet, *scene);
    m_view.FireEventForLevels(
        [&](UINT level) { return kept && !page_data::MayReceive(level, page_data::kBlackListed) ? CString() : script; },
        L"");
}

void CVideoDlg::SendSourcesListHighlight()
{
    if (!SourcesListHasListeners()) return;
    CString id;
    if (m_view.m_highlightedItem) FormatGuid(id, m_view.m_highlightedItem->m_id);
    SendSourcesListScript(FormatString(L"SourcesListHighlight(%u, \"%s\");", unsigned(m_view.m_index), id));
}

void CVideoDlg::SendSourcesListSelect()
{
    if (!SourcesListHasListeners()) return;
    CString ids;
    for (const ComPtr<CVideoItem>& item : m_view.m_selection) {
        CString id;
        FormatGuid(id, item->m_id);
        AppendToList(ids, id);
    }
    SendSourcesListScript(FormatString(L"SourcesListSelect(%u, \"%s\");", unsigned(m_view.m_index), ids));
}
