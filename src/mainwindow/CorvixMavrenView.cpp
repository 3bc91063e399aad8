#include "mainwindow/CorvixMavrenView.h"

#include <new>

#include "platform/HResult.h"

CCorvixMavrenView::CCorvixMavrenView() : CUnknown(L"view", nullptr)
{
    m_transition.m_view = this;
    m_video.m_links.panel = &m_props;
    m_video.m_links.html = &m_html;
}

HRESULT CCorvixMavrenView::CreateInstance(ComPtr<CCorvixMavrenView>& place)
{
    place.Reset();
    CCorvixMavrenView* view = new (std::nothrow) CCorvixMavrenView();
    if (!view) return E_OUTOFMEMORY;
    place = view;
    return S_OK;
}

void CCorvixMavrenView::BindToMainWindow(CCorvixMavrenDlg* owner, int32_t index)
{
    m_owner = owner;
    m_index = index;
    m_primary = index == 0 ? 1 : 0;
    m_enabled = index == 0 ? 1 : 0;
    m_previewDlg.m_mainWindow = owner;
    m_video.m_links.mainDlg = owner;
    for (CControlHtmlDlg* page : {&m_video.m_html, &m_html}) {
        page->m_owner = owner;
        page->m_viewIndex = index;
    }
}

STDMETHODIMP CCorvixMavrenView::SubscribeSourcesList(IEventSubscriber* subscriber, BSTR cookie)
{
    RETURN_IF_FAILED(AddEventHandler(subscriber, cookie, L""));
    m_video.SendSourcesListUpdate();
    m_video.SendSourcesListHighlight();
    m_video.SendSourcesListSelect();
    return S_OK;
}
