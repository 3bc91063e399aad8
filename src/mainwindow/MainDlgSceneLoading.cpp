// Loading a scene into a view, and what it brings in line afterwards: the scenes
// of a source, the waiting device graphs and the application-audio process.
#include <algorithm>
#include <cstdlib>
#include <set>

#include <windows.h>
#include <commctrl.h>

#include "core/RandomUnit.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/ConnectionSeams.h"
#include "sources/VideoSource.h"

namespace {

std::vector<CVideoSource*> SourcesOf(const CVideoPlaceConfig* scene)
{
    std::vector<CVideoSource*> sources;
    if (!scene) return sources;
    for (const ComPtr<CVideoItem>& item : scene->m_items)
        if (CVideoSource* source = item->GetSource()) sources.push_back(source);
    return sources;
}

// Whether a source shown again starts afresh. The first view restarts a source
// that does not remember its position once its playlist begins again at the first
// playable entry; any view restarts one that asks for a reload with every load
// of its scene ("RefreshOnScnLoad"). The playlist is asked first: a source that
// reloads anyway still goes back to its first entry.
bool NeedsRestart(CVideoSource& source, bool firstView)
{
    const bool rewound = firstView && source.m_rememberPosition == 0 && source.PlayFirstFileEntry() == 1;
    return rewound || source.m_refreshOnScnLoad;
}

} // namespace

SceneKey& CCorvixMavrenDlg::FirstViewScene()
{
    static SceneKey none;
    if (m_views.empty() || !m_views[0]) return none = SceneKey();
    return m_views[0]->m_sceneKey;
}

HRESULT CCorvixMavrenDlg::LoadScene(unsigned viewIndex, int userSwitch, const wchar_t* transitionText,
                                    int transitionAllowed)
{
    if (!m_windowThread.Check("CCorvixMavrenDlg::LoadScene")) return RPC_E_WRONG_THREAD;
    if (viewIndex >= m_views.size() || !m_views[viewIndex]) return S_FALSE;
    const ComPtr<CCorvixMavrenView> view = m_views[viewIndex];
    CVideoDlg& video = view->m_video;
    CViewTransition& transition = video.m_transition;
    const bool firstView = viewIndex == 0;

    ComPtr<CVideoPlaceConfig> fetched;
    video.GetScene(fetched);
    transition.Finish();
    view->RebuildWorkspaceObjects();
    if (firstView) {
        const bool own = fetched && !fetched->m_transitionId.IsEmpty();
        transition.SetTransition(own ? fetched->m_transitionId : m_settings.m_transition);
        transition.m_time = own ? fetched->m_transitionTime : m_settings.m_transitionTime;
    }
    for (CVideoSource* source : SourcesOf(fetched.Get())) {
        bool refound = false;
        if (source->m_type == kSourceScreen) source->QueryScreenCaptureState(refound);
        if (source->m_type == kSourceSceneById) source->UpdateSceneSourceName();
    }
    if (view->m_props.m_sourceList) ::SendMessageW(view->m_props.m_sourceList, LVM_DELETEALLITEMS, 0, 0);
    video.ForgetItem(nullptr);  // nothing selected, highlighted or pressed stays from the scene left

    CVideoPlaceConfigActivator oldHolder;
    ComPtr<CVideoPlaceConfig> oldScene, scene;
    {
        ScopedLock lock(m_videoThread.m_sceneLock);
        oldHolder.Swap(view->m_sceneHolder);
        oldScene = view->m_currentScene;
        if (!oldScene) {
            RETURN_IF_FAILED(m_scenes.CreateBlankScene(oldScene));
            oldHolder.Set(oldScene.Get(), 0);
        }
        ComPtr<CVideoPlaceConfig> placeholder;
        RETURN_IF_FAILED(m_scenes.CreateBlankScene(placeholder));
        scene = fetched ? fetched : placeholder;
        if (firstView) {
            const float registers[8] = {RandomUnit(),
                                        RandomUnit(),
                                        1.0f,
                                        0.0f,
                                        float(m_settings.m_renderWidth),
                                        float(m_settings.m_renderHeight),
                                        1.0f,
                                        float(std::max(oldScene->m_items.size(), scene->m_items.size()) + 101)};
            std::copy(std::begin(registers), std::end(registers), transition.m_registers);
            transition.Prepare(oldScene.Get());
            view->RebuildWorkspaceObjects();
        }
    }

    for (CVideoSource* source : SourcesOf(scene.Get())) {
        if (!NeedsRestart(*source, firstView)) continue;
        const ComPtr<CVideoSource> held(source);
        source->SetMoniker(source->m_item, source->m_type);
        if (source->m_useCount > 0) source->ReloadItems();
    }

    const bool same = scene == oldScene;
    // The old holder still keeps the scene loaded again, so it stays active in
    // between. A scene that was active already (this view's own, or one another
    // holder keeps) did not build its render objects for this view: they are renewed.
    if (!video.SetCurrentScene(scene.Get())) ResetSceneRenderObjects(*scene);

    for (CVideoSource* source : SourcesOf(scene.Get())) {
        CString ignored;
        source->InvokeContentFunction(ignored, L"OnSceneLoad", nullptr);
    }
    const CVideoItemList items = scene->m_items;  // held while their sources reload
    for (const ComPtr<CVideoItem>& item : items) {
        if (!userSwitch) {
            CVideoPlaceConfig::ReloadItemSource(*item);
        } else if (firstView) {
            scene->UpdateReplayItem(*item);  // a replay runs while the first view shows it
        }
    }
    video.UpdateTutorial();
    for (const ComPtr<CVideoItem>& item : items) CVideoPlaceConfig::FinishItemMedia(*item);
    view->m_video.RefreshSourcesListUnselected();

    // A stinger or luma wipe plays its media; anything else needs its effect.
    const bool effectFound =
        !CCorvixMavrenView::kTransitionsDisabled && (transition.m_stingerItem || SUCCEEDED(transition.FindEffect()));
    {
        ScopedLock lock(m_videoThread.m_sceneLock);
        if (!effectFound || !userSwitch || !transitionAllowed) transition.Finish();
        view->RebuildWorkspaceObjects();
        video.UpdateScaledWorkspace();
        transition.Start(transitionText);
    }

    if (!same)
        for (CVideoSource* source : SourcesOf(oldScene.Get())) source->ApplyVolume();
    oldHolder.Reset();
    SyncDeviceGraphsWithShownScenes();
    view->m_props.Layout();
    view->m_props.UpdatePresetButtons();

    CString key;
    RETURN_IF_FAILED(EscapeJsString(key, view->m_sceneKey.ToText()));
    RunScriptInScriptContexts(FormatString(L"OnSceneLoad(%u, '%s');", viewIndex, key));
    if (firstView) SyncApplicationAudioProcess();
    return S_OK;
}

HRESULT CCorvixMavrenDlg::ResetSceneObjects(CVideoPlaceConfig* scene)
{
    RETURN_HR_IF_NULL(E_POINTER, scene);
    scene->RestartAllItems();
    ResetSceneRenderObjects(*scene);
    return S_OK;
}

void CCorvixMavrenDlg::ColourSceneButtons()
{
    for (const ComPtr<CCorvixMavrenView>& view : m_views)
        if (view) view->m_props.ColourSceneButtons();
}

void CCorvixMavrenDlg::SyncDeviceGraphsWithShownScenes() { SyncPreloadedSources(); }

void CCorvixMavrenDlg::SyncApplicationAudioProcess()
{
    DWORD process = 0;
    if (m_foregroundWindow) GetWindowThreadProcessId(m_foregroundWindow, &process);
    if (!process || m_views.empty() || !m_views[0]) return;
    for (CVideoSource* source : SourcesOf(m_views[0]->m_currentScene.Get()))
        if (source->m_processId == process) {
            m_applicationAudioProcess = process;
            SetupApplicationAudioCapture();
            return;
        }
}
