#include "platform/HResult.h"
#include "scenes/VideoItem.h"

void CVideoItem::ReleasePanoramaNavigator()
{
    // A view may still hold the navigator: it must not reach this item any more.
    if (m_panoramaNavigator) m_panoramaNavigator->SetItem(nullptr);
    m_panoramaNavigator.Reset();
}

HRESULT CVideoItem::UpdatePanoramaNavigator()
{
    if (!m_pan) {
        ReleasePanoramaNavigator();
        return S_OK;
    }
    if (m_panoramaNavigator) return S_OK;
    RETURN_IF_FAILED(CPanoramaNavigate::Create(m_panoramaNavigator));
    m_panoramaNavigator->SetItem(this);
    return S_OK;
}
