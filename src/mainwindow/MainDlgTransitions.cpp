// The scene transition every view switches with, and the advertisement item
// shown over every view.
#include <cmath>
#include <cwchar>

#include "core/KRXMLParser.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "sources/VideoSource.h"

namespace {

template <class Action> void ForEachCreatedView(const std::vector<ComPtr<CCorvixMavrenView>>& views, Action action)
{
    for (const ComPtr<CCorvixMavrenView>& view : std::vector(views))
        if (view && view->m_created) action(*view);
}

} // namespace

HRESULT CCorvixMavrenDlg::SetTransition(const wchar_t* transition)
{
    const CString name(transition ? transition : L"");
    ForEachCreatedView(m_views, [](CCorvixMavrenView& view) {
        view.m_video.m_transition.Finish();
        view.RebuildWorkspaceObjects();
    });
    // Without a first view nothing can load yet: the name waits, as media does
    // until the view has its windows.
    HRESULT loaded = S_FALSE;
    if (!m_views.empty() && m_views[0]) loaded = m_views[0]->m_video.m_transition.SetTransition(name);
    m_settings.m_transition = SUCCEEDED(loaded) ? name : CString();
    UpdateTransitionDisplay();
    return S_OK;
}

HRESULT CCorvixMavrenDlg::ReloadTransition()
{
    const CString transition = m_settings.m_transition;
    SetTransition(L"");
    return SetTransition(transition);
}

HRESULT CCorvixMavrenDlg::StartAds(const wchar_t* adsXml)
{
    ComPtr<CVideoItem> previous;
    if (!m_views.empty() && m_views[0]) previous = m_views[0]->m_adOverlay;
    ForEachCreatedView(m_views, [](CCorvixMavrenView& view) { view.m_adOverlay.Reset(); });

    CKRXMLParser2 document;
    RETURN_IF_FAILED(document.LoadXml(adsXml ? adsXml : L""));
    const CString file = document.GetAttributeValue(L"file");
    float rect[4];
    const wchar_t* const edges[4] = {L"left", L"top", L"right", L"bottom"};
    for (int n = 0; n < 4; ++n) {
        const double value = wcstod(document.GetAttributeValue(edges[n]), nullptr);
        // "nan" would pass every comparison below and reach the engine.
        RETURN_HR_IF(E_INVALIDARG, !std::isfinite(value));
        rect[n] = float(value);
    }
    RETURN_HR_IF(E_INVALIDARG, file.IsEmpty());
    RETURN_HR_IF(E_INVALIDARG, rect[0] < 0 || rect[0] >= rect[2] || rect[2] > 1);
    RETURN_HR_IF(E_INVALIDARG, rect[1] < 0 || rect[1] >= rect[3] || rect[3] > 1);

    ComPtr<CVideoItem> item;
    const CVideoSource* source = previous ? previous->GetSource() : nullptr;
    if (source && source->m_item == file) {
        previous->SetEffectiveRectFromScene(rect);
        RETURN_IF_FAILED(previous->UpdateTransform());
        item = previous;
    } else {
        RETURN_HR_IF(E_UNEXPECTED, m_views.empty() || !m_views[0]);
        RETURN_IF_FAILED(m_views[0]->m_video.CreateOverlayItem(item, rect, file));
    }
    ForEachCreatedView(m_views, [&item](CCorvixMavrenView& view) { view.m_adOverlay = item; });
    return S_OK;
}
