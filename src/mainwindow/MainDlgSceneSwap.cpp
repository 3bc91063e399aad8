// Two views exchange the scenes they show, and a scene's render objects are
// brought in line with its activation after a load.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/RandomUnit.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "sources/VideoSource.h"

HRESULT CCorvixMavrenDlg::SwapViewScenes(unsigned a, unsigned b, const wchar_t* transitionText, int animate)
{
    // Both views must exist with their windows: an absent or unmade view is
    // never touched.
    ComPtr<CCorvixMavrenView> views[2];
    if (a > INT_MAX || b > INT_MAX || !GetViewRef(views[0], int(a)) || !GetViewRef(views[1], int(b))) return S_FALSE;
    CCorvixMavrenView* first = nullptr;  // view 0, when it takes part
    for (const ComPtr<CCorvixMavrenView>& view : views)
        if (view->m_index == 0) first = view.Get();

    for (int n = 0; n < 2; ++n) {
        CCorvixMavrenView& view = *views[n];
        CViewTransition& transition = view.m_video.m_transition;
        transition.Finish();
        view.RebuildWorkspaceObjects();
        if (&view != first) continue;
        const CVideoPlaceConfig* incoming = views[1 - n]->m_currentScene.Get();
        const bool own = incoming && !incoming->m_transitionId.IsEmpty();
        transition.SetTransition(own ? incoming->m_transitionId : m_settings.m_transition);
        transition.m_time = own ? incoming->m_transitionTime : m_settings.m_transitionTime;
    }
    for (const ComPtr<CCorvixMavrenView>& view : views) {
        if (view->m_props.m_sourceList) ::SendMessageW(view->m_props.m_sourceList, LVM_DELETEALLITEMS, 0, 0);
        view->m_video.ForgetItem(nullptr);
        view->m_video.UpdateTutorial();
    }

    {
        ScopedLock lock(m_videoThread.m_sceneLock);
        if (first) {
            const auto count = [](const CCorvixMavrenView& view) {
                return view.m_currentScene ? view.m_currentScene->m_items.size() : size_t(0);
            };
            CViewTransition& transition = first->m_video.m_transition;
            const float registers[8] = {RandomUnit(),
                                        RandomUnit(),
                                        1.0f,
                                        0.0f,
                                        float(m_settings.m_renderWidth),
                                        float(m_settings.m_renderHeight),
                                        1.0f,
                                        float(std::max(count(*views[0]), count(*views[1])) + 101)};
            std::copy(std::begin(registers), std::end(registers), transition.m_registers);
            transition.Prepare(first->m_currentScene.Get());
        }
        if (views[0] != views[1]) {
            views[0]->m_sceneHolder.Swap(views[1]->m_sceneHolder);
            std::swap(views[0]->m_currentScene, views[1]->m_currentScene);
            std::swap(views[0]->m_sceneKey, views[1]->m_sceneKey);
        }
        for (const ComPtr<CCorvixMavrenView>& view : views) {
            view->m_video.RefreshSourcesListUnselected();
            view->m_video.UpdateScaledWorkspace();
            view->m_video.m_transition.m_refreshPending = 1;
        }
    }

    if (first) {
        first->m_video.m_transition.RefreshItems();
        if (CVideoPlaceConfig* scene = first->m_currentScene.Get())
            for (const ComPtr<CVideoItem>& item : CVideoItemList(scene->m_items))
                CVideoPlaceConfig::FinishItemMedia(*item);
    }
    bool available[2];
    for (int n = 0; n < 2; ++n) {
        CViewTransition& transition = views[n]->m_video.m_transition;
        available[n] = transition.m_stingerItem || SUCCEEDED(transition.FindEffect());
    }
    {
        ScopedLock lock(m_videoThread.m_sceneLock);
        bool animated[2];
        for (int n = 0; n < 2; ++n) {
            CCorvixMavrenView& view = *views[n];
            animated[n] = views[n].Get() == first && available[n] && animate;
            if (!animated[n]) view.m_video.m_transition.Finish();
            view.RebuildWorkspaceObjects();
            view.m_video.UpdateScaledWorkspace();
        }
        for (const ComPtr<CCorvixMavrenView>& view : views) view->m_video.m_transition.Start(transitionText);
    }
    for (const ComPtr<CCorvixMavrenView>& view : views) {
        CViewTransition& transition = view->m_video.m_transition;
        if (!transition.IsRunning() && transition.m_refreshPending) transition.RefreshItems();
    }
    SilenceHiddenPreloadedSources();
    for (const ComPtr<CCorvixMavrenView>& view : views) {
        view->m_props.Layout();
        view->m_props.UpdatePresetButtons();
    }
    for (const ComPtr<CCorvixMavrenView>& view : views) {
        CString key;
        RETURN_IF_FAILED(EscapeJsString(key, view->m_sceneKey.ToText()));
        RunScriptInScriptContexts(FormatString(L"OnSceneLoad(%u, '%s');", unsigned(view->m_index), key));
    }
    if (first) SyncApplicationAudioProcess();
    return S_OK;
}

void CCorvixMavrenDlg::ResetSceneRenderObjects(CVideoPlaceConfig& scene)
{
    for (const ComPtr<CVideoItem>& item : CVideoItemList(scene.m_items)) scene.UpdateItemActivation(item.Get());
    if (scene.m_showCount > 0) {
        scene.CreateRenderObjects();
        return;
    }
    scene.m_sceneObject.Reset();
    scene.m_sceneObjectsObject.Reset();
    scene.m_sceneObjectsDupObject.Reset();
}
