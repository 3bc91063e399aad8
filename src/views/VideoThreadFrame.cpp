// One frame of the composition thread: what moves with time, then the engine's
// frame, all under the scene lock.
#include <algorithm>
#include <cstdlib>
#include <list>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/RandomUnit.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "platform/BStr.h"
#include "views/VideoThread.h"

namespace {

// The codes of a device that has to be made again.
bool IsDeviceLost(HRESULT hr)
{
    return hr == HRESULT(0x88760869) || hr == HRESULT(0x887A0005) || hr == HRESULT(0x887A0006) ||
           hr == HRESULT(0x887A0007);
}

// Scenes to redraw once each after the items moved, in the order of the last
// item of each. A frame of an animation stores nothing: the preset or the
// visibility it moves to was recorded as it was applied.
class ScenesToNotify {
public:
    void Add(CVideoPlaceConfig* scene)
    {
        if (!scene) return;
        m_scenes.erase(std::remove_if(m_scenes.begin(), m_scenes.end(),
                                      [scene](const ComPtr<CVideoPlaceConfig>& held) { return held.Get() == scene; }),
                       m_scenes.end());
        m_scenes.emplace_back(scene);
    }
    void NotifyAll()
    {
        for (const ComPtr<CVideoPlaceConfig>& scene : m_scenes) scene->RedrawScene();
    }

private:
    std::vector<ComPtr<CVideoPlaceConfig>> m_scenes;
};

LONGLONG ReadFramesPresented(IRenderEngineObject* workspace, bool& read)
{
    LONGLONG frames = 0;
    read = workspace && SUCCEEDED(workspace->GetInt64Parameter(BStr(L"stats\\framespresent"), &frames));
    return frames;
}

} // namespace

void CVideoThread::ComposeFrame(int64_t frameTime, int64_t due)
{
    ComPtr<IRenderEngine> engine = m_renderEngine;
    if (!engine) return;
    ScopedLock lock(m_sceneLock);
    ApplyEyeTracker(*engine.Get());
    if (m_mainDlg) {
        m_mainDlg->m_noiseSeeds[1] = RandomUnit();
        m_mainDlg->RefreshNoiseObjects();
        AdvanceViews(frameTime);
        AnimateItems(frameTime);
    }
    Present(*engine.Get(), due);
}

void CVideoThread::ApplyEyeTracker(IRenderEngine& engine)
{
    CTobiiCB* tracker = m_mainDlg ? m_mainDlg->m_plugins.tobii.Get() : nullptr;
    bool moved = false, tracking = false;
    int32_t x = 0, y = 0;
    if (tracker) {
        ScopedLock lock(tracker->m_lock);
        moved = std::exchange(tracker->m_gazeUpdated, 0) != 0;
        x = tracker->m_gazeX;
        y = tracker->m_gazeY;
        tracking = tracker->m_deviceStateUpdated && tracker->m_deviceState == L"tracking";
    }
    if (moved) engine.SetIntPairParameter(BStr(L"objtype\\tobii\\pos"), x, y);
    engine.SetIntParameter(BStr(L"objtype\\tobii\\active"), tracking ? 1 : 0);
}

void CVideoThread::AdvanceViews(int64_t frameTime)
{
    CCorvixMavrenDlg& dlg = *m_mainDlg;
    bool stingerOver = false;
    for (size_t index = 0; index < dlg.m_views.size(); ++index) {
        const ComPtr<CCorvixMavrenView> view = dlg.m_views[index];
        if (!view || !view->m_created) continue;
        const CViewTransition::FrameAdvance advance = view->m_video.m_transition.AdvanceFrame(frameTime);
        stingerOver = stingerOver || advance.stingerOver;
        if (view->m_video.IsNoiseRunning()) {
            view->m_video.UpdateNoiseShader();
            view->RebuildWorkspaceObjects();
        } else if (advance.switched) {
            view->RebuildWorkspaceObjects();
        }
    }
    if (!stingerOver) return;
    for (size_t index = 0; index < dlg.m_views.size(); ++index) {
        const ComPtr<CCorvixMavrenView> view = dlg.m_views[index];
        if (view && view->m_created && !view->m_video.m_transition.m_donePosted) view->m_video.m_transition.PostDone();
    }
}

void CVideoThread::AnimateItems(int64_t frameTime)
{
    std::list<ComPtr<CVideoItem>>& items = m_mainDlg->m_animatingItems;
    ScenesToNotify scenes;
    for (auto entry = items.begin(); entry != items.end();) {
        const ComPtr<CVideoItem> item = *entry;
        bool running = false;
        if (item && item->AnimateFrame(frameTime, running)) scenes.Add(item->m_scene);
        entry = running ? std::next(entry) : items.erase(entry);
    }
    scenes.NotifyAll();
}

void CVideoThread::Present(IRenderEngine& engine, int64_t due)
{
    // The first view's picture on screen: its scaled workspace, else its workspace.
    ComPtr<IRenderEngineObject> workspace;
    const bool firstViewMade = m_mainDlg && !m_mainDlg->m_views.empty() && m_mainDlg->m_views[0] &&
                               m_mainDlg->m_views[0]->m_created;
    if (firstViewMade) {
        const CVideoDlg::EngineObjects& objects = m_mainDlg->m_views[0]->m_video.m_objects;
        workspace = objects.scaledWorkspace ? objects.scaledWorkspace : objects.workspace;
    }
    bool readBefore = false, readAfter = false;
    const LONGLONG before = ReadFramesPresented(workspace.Get(), readBefore);
    const HRESULT hr = engine.RenderFrame(due);
    const LONGLONG after = ReadFramesPresented(workspace.Get(), readAfter);
    if (readBefore && readAfter && before != after) ++m_framesPresented;
    if (IsDeviceLost(hr)) {
        LogPrintf(L"QMT - D3D RESET\n");
        engine.ResetDevice(m_startupWindow);
    } else {
        ++m_framesRendered;
    }
}
