// Keeping the engine's picture of the scenes in step with the model: every
// scene and output view rebuilt, the scenes of an item or a source refreshed,
// and each view's selected scene kept valid after the scene list changes.
#include <algorithm>
#include <vector>

#include "mainwindow/CarriedSourceRefreshes.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

int CCorvixMavrenDlg::RebuildAllSceneObjects()
{
    if (!m_renderEngine) return 0;
    {
        ScopedLock lock(m_videoThread.m_sceneLock);
        std::vector<ComPtr<CVideoPlaceConfig>> scenes;
        m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
            scenes.emplace_back(&scene);
            return true;
        });
        for (const ComPtr<CVideoPlaceConfig>& scene : scenes) scene->RestartAllItems();
        for (const ComPtr<CVideoPlaceConfig>& scene : scenes) scene->NotifySceneChanged();
        for (const ComPtr<CCorvixMavrenView>& view : m_views)
            if (view && view->m_window) view->m_video.ResetWorkspace();
    }
    UpdateVCamState();
    ScopedLock lock(m_outputs.lock);
    std::vector<CCorvixStreamingOutput*> rebuilt;
    for (const auto* outputs : {&m_outputs.streams, &m_outputs.vcams})
        for (const auto& [name, output] : *outputs) {
            CCorvixStreamingOutput* view = output.outputView.Get();
            if (!view || !view->m_sceneObject || std::find(rebuilt.begin(), rebuilt.end(), view) != rebuilt.end())
                continue;
            rebuilt.push_back(view);
            CString text;
            if (SUCCEEDED(BuildOutputViewSceneXml(*view, text)))
                view->m_sceneObject->SetParameter(BStr(L"objects"), BStr(text));
        }
    return 0;
}

HRESULT CCorvixMavrenDlg::RefreshScenesOfItem(CVideoItem* item, int allScenes)
{
    RETURN_HR_IF_NULL(E_POINTER, item);
    if (allScenes) {
        if (item->GetSource()) RefreshScenesOfSource(*item->GetSource());
    } else if (item->m_scene) {
        const ComPtr<CVideoPlaceConfig> scene(item->m_scene);
        scene->NotifySceneChanged();
    }
    return 0;
}

void CCorvixMavrenDlg::RefreshScenesOfSource(CVideoSource& source)
{
    // A page sizing itself calls in on its browser's thread: the walk of the
    // source's items and the redraw of its scenes in the views are the
    // window's, so the whole refresh is carried there.
    CCorvixMavrenDlg* const owner = source.m_owner;
    if (owner && !owner->m_windowThread.OnOwnerThread()) {
        carried_refreshes::Carry(*owner, source);
        return;
    }
    // The show is told once, of the source: every scene that shows it, groups too.
    if (owner) owner->NoteShowChange(ShowChange::OfSource(&source));
    // Each scene once, at the place of the last item it holds.
    std::vector<ComPtr<CVideoPlaceConfig>> scenes;
    for (CVideoItem* item : source.m_itemList) {
        if (!item->m_scene) continue;
        const auto found = std::find_if(scenes.begin(), scenes.end(),
                                        [&](const ComPtr<CVideoPlaceConfig>& held) { return held.Get() == item->m_scene; });
        if (found != scenes.end()) scenes.erase(found);
        scenes.emplace_back(item->m_scene);
    }
    for (const ComPtr<CVideoPlaceConfig>& scene : scenes) scene->RedrawScene();
}

int CCorvixMavrenDlg::SyncSceneSelection()
{
    const int32_t userScenes = int32_t(m_scenes.m_scenes.size());
    for (size_t index = 0; index < m_views.size(); ++index) {
        if (!m_views[index]) continue;
        SceneKey& key = m_views[index]->m_sceneKey;
        if (index == 0) {
            // A keyed selection (-2) is left alone.
            if (key.index > userScenes - 1) key = SceneKey(std::max(userScenes - 1, -1), CString());
            continue;
        }
        if (key.index == -1) continue;
        bool clear = key.index > userScenes - 1;
        for (size_t earlier = 0; earlier < index && !clear; ++earlier) {
            const SceneKey* other = m_views[earlier] ? &m_views[earlier]->m_sceneKey : nullptr;
            clear = other && other->index == key.index && other->id == key.id;
        }
        if (clear) key = SceneKey();
    }
    return RefreshAllViews();
}

int CCorvixMavrenDlg::RefreshAllViews()
{
    for (const ComPtr<CCorvixMavrenView>& view : m_views)
        if (view) view->m_props.UpdateSceneButtons(true);  // also moves the pressed look and the name
    return 0;
}
