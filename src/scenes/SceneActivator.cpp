#include "scenes/SceneActivator.h"

#include <utility>

#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

void UpdateActivationOfItems(CVideoPlaceConfig& scene)
{
    for (const ComPtr<CVideoItem>& item : CVideoItemList(scene.m_items)) scene.UpdateItemActivation(item.Get());
}

} // namespace

bool CVideoPlaceConfigActivator::Set(CVideoPlaceConfig* scene, int32_t shown)
{
    if (m_scene) {
        CVideoPlaceConfig& old = *m_scene;
        if (m_shown && --old.m_showCount == 0) old.UpdateRenderObjects();
        if (--old.m_activationCount == 0) {
            // The last look at the scene before its items stop.
            old.RefreshThumbnail(1);
            UpdateActivationOfItems(old);
            old.UpdateRenderObjects();
        }
    }
    m_scene = scene;  // takes the new reference before the old one goes
    m_shown = shown;
    if (!m_scene) return true;

    bool first = false;
    if (++m_scene->m_activationCount == 1) {
        UpdateActivationOfItems(*m_scene);
        m_scene->UpdateRenderObjects();
        first = true;
    }
    if (m_shown && ++m_scene->m_showCount == 1) m_scene->UpdateRenderObjects();
    return first;
}

void CVideoPlaceConfigActivator::Reset()
{
    Set(nullptr, 0);
    m_scene.Reset();
}

void CVideoPlaceConfigActivator::Swap(CVideoPlaceConfigActivator& other)
{
    m_scene.Swap(other.m_scene);
    std::swap(m_shown, other.m_shown);
}

void CVideoPlaceConfigActivator::Exchange(CVideoPlaceConfigActivator& other, int32_t shown)
{
    const ComPtr<CVideoPlaceConfig> previous = m_scene;
    Set(other.m_scene.Get(), shown);
    other.m_scene = previous;
}

void CVideoPlaceConfig::UpdateItemActivation(CVideoItem* item)
{
    if (!item) return;
    const CVideoSource* source = item->GetSource();
    const bool keepLoaded = source && source->m_keepLoaded && !*source->GetSourceKind();
    if (m_activationCount <= 0 && !keepLoaded) {
        item->Deactivate();
        return;
    }
    const bool gamesDisabled = source && source->m_type == kSourceGame && m_owner && !m_owner->m_enableGameSources;
    if (!gamesDisabled) item->Activate();
}
