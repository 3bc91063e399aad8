// The notifications of a view's sources list to the pages: the view's own page
// and the pages that subscribed to the view.
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenView.h"
#include "views/VideoDlg.h"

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
    CXMLSerializeContext placement = document.Child(L"placement");
    if (!placement.ExchangeObject(*scene)) return;
    CString escaped;
    if (!UrlEscapeString(document.GetDocumentXml(), escaped)) return;
    SendSourcesListScript(FormatString(L"SourcesListUpdate(%u, \"%s\");", unsigned(m_view.m_index), escaped));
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
        if (!ids.IsEmpty()) ids += L",";
        ids += id;
    }
    SendSourcesListScript(FormatString(L"SourcesListSelect(%u, \"%s\");", unsigned(m_view.m_index), ids));
}
