// Keeping a view's engine objects in step: the workspace, the scaled
// workspace, the watermark workspace, the copy and the remixes get their fresh
// texts when the scene, an item, a transition, the noise or a setting changes;
// the optional objects come and go; enabling and disabling a view makes and
// drops its objects.
#include <algorithm>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "views/VideoDlg.h"

namespace {

CString ReadTextParameter(IRenderEngineObject& object, const wchar_t* name)
{
    BStr value;
    if (FAILED(object.GetParameter(BStr(name), value.Put()))) return CString();
    return value.ToString();
}

// The one way an object with a parameter text takes a new text: while
// 'stored' equals the new parameters only its object list is replaced, else
// the object is reconfigured and 'stored' takes them. A failure leaves
// 'stored' as it was.
HRESULT ApplyObjectText(IRenderEngineObject& object, const CString& text, const CString& parameters, CString& stored)
{
    if (parameters == stored) return object.SetParameter(BStr(L"objects"), BStr(text));
    RETURN_IF_FAILED(object.SetObjectXml(BStr(text), 0));
    stored = parameters;
    return S_OK;
}

// Workspaces keep their parameter text in the engine object's "opt".
HRESULT ApplyWorkspaceText(IRenderEngineObject& object, const CString& text, const CString& parameters)
{
    const CString before = ReadTextParameter(object, L"opt");
    CString stored = before;
    RETURN_IF_FAILED(ApplyObjectText(object, text, parameters, stored));
    return stored == before ? S_OK : object.SetParameter(BStr(L"opt"), BStr(stored));
}

// Only the scenes of the list count: a keyed or nested scene with items leaves
// the user's scenes empty.
bool AnyListSceneHoldsItems(const CVideoPlacementXML& scenes)
{
    return std::any_of(scenes.m_scenes.begin(), scenes.m_scenes.end(),
                       [](const ComPtr<CVideoPlaceConfig>& scene) { return scene && !scene->m_items.empty(); });
}

} // namespace

// ---- Remixes ----

void CVideoDlg::RefreshRemixObjects(bool watermarkedOnly)
{
    const BStr objects(L"objects");
    CString text, parameters;
    ScopedLock remixes(m_remixes.lock);
    for (const auto& entry : m_remixes.live) {
        const CViewRemixes::Remix& remix = entry.second;
        if (!remix.object || (watermarkedOnly && !remix.watermark)) continue;
        if (SUCCEEDED(BuildRemixXml(text, remix, parameters))) remix.object->SetParameter(objects, BStr(text));
    }
}

// ---- The workspace and its relatives ----

HRESULT CVideoDlg::SyncWorkspaceObjects()
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_objects.workspace);
    CCorvixMavrenDlg* owner = m_view.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    // The texts read the items, which the composition thread animates under the
    // scene lock; the scene lock comes before the remix lock.
    ScopedLock scene(owner->m_videoThread.m_sceneLock);
    CString text, parameters;
    {
        ScopedLock remixes(m_remixes.lock);
        for (auto& entry : m_remixes.live) {
            CViewRemixes::Remix& remix = entry.second;
            if (remix.object && SUCCEEDED(BuildRemixXml(text, remix, parameters)))
                ApplyObjectText(*remix.object, text, parameters, remix.parameters);
        }
    }
    RETURN_IF_FAILED(BuildWorkspaceXml(text, parameters, 0, 0));
    const HRESULT workspace = ApplyWorkspaceText(*m_objects.workspace, text, parameters);
    HRESULT watermark = S_OK;
    if (m_objects.watermarkWorkspace) {
        watermark = BuildWatermarkWorkspaceXml(text, parameters, int(m_watermarkFormat.compression),
                                               int(m_watermarkFormat.bitCount));
        if (SUCCEEDED(watermark)) watermark = ApplyWorkspaceText(*m_objects.watermarkWorkspace, text, parameters);
    }
    return workspace | watermark;
}

HRESULT CVideoDlg::RebuildWorkspaceObjects()
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_objects.workspace);
    CCorvixMavrenDlg* owner = m_view.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    ScopedLock scene(owner->m_videoThread.m_sceneLock);
    RefreshRemixObjects(false);
    const BStr objects(L"objects");
    WorkspaceTexts& texts = m_workspaceTexts;
    RETURN_IF_FAILED(BuildWorkspaceXml(texts.text, texts.parameters, 0, 0));
    texts.engineText.AssignJoined({texts.text.View()});
    const HRESULT workspace = m_objects.workspace->SetParameter(objects, texts.engineText);
    HRESULT scaled = S_OK;
    if (m_objects.scaledWorkspace && SUCCEEDED(BuildScaledWorkspaceXml(texts.text))) {
        texts.engineText.AssignJoined({texts.text.View()});
        scaled = m_objects.scaledWorkspace->SetParameter(objects, texts.engineText);
    }
    return FAILED(workspace) ? workspace : scaled;
}

HRESULT CVideoDlg::SetWorkspaceProperty(const wchar_t* name, const wchar_t* value)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_objects.workspace);
    CCorvixMavrenDlg* owner = m_view.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    ScopedLock scene(owner->m_videoThread.m_sceneLock);
    const BStr property(name), text(value);
    {
        ScopedLock remixes(m_remixes.lock);
        for (const auto& entry : m_remixes.live)
            if (entry.second.object) entry.second.object->SetParameter(property, text);
    }
    return m_objects.workspace->SetParameter(property, text);
}

bool CVideoDlg::WantsScaledWorkspace() const
{
    const CCorvixMavrenDlg* owner = m_view.m_owner;
    const SIZE viewport = m_view.m_viewportSize;
    // A viewport without a side works at the output size.
    const bool ownSize = owner && viewport.cx && viewport.cy &&
                         (viewport.cx != LONG(owner->m_settings.m_renderWidth) ||
                          viewport.cy != LONG(owner->m_settings.m_renderHeight));
    const bool sharpOverlay = m_view.m_tutorialItem || m_view.m_overlayItem || m_view.m_enhancedScaling;
    return ownSize && sharpOverlay && m_view.m_enabled && m_view.m_displayed;
}

HRESULT CVideoDlg::UpdateScaledWorkspace()
{
    const ComPtr<IRenderEngine> engine = GetRenderEngine();
    if (!engine) return S_FALSE;
    // Held throughout: while the scaled member stands in for the workspace
    // below, a frame's light update must not hand the workspace a scaled text.
    ScopedLock scene(m_view.m_owner->m_videoThread.m_sceneLock);
    const bool had = static_cast<bool>(m_objects.scaledWorkspace);
    const bool wanted = WantsScaledWorkspace();
    HRESULT made = S_OK;
    if (wanted) {
        CString text;
        made = BuildScaledWorkspaceXml(text);
        if (SUCCEEDED(made) && m_objects.scaledWorkspace) {
            made = m_objects.scaledWorkspace->SetObjectXml(BStr(text), 0);
        } else if (SUCCEEDED(made)) {
            // The workspace goes off screen first, so that it never presents
            // into the window beside the scaled workspace.
            m_objects.scaledWorkspace = m_objects.workspace;
            SyncWorkspaceObjects();
            m_objects.scaledWorkspace.Reset();
            made = engine->CreateObject(BStr(text), nullptr, m_objects.scaledWorkspace.Put());
        }
    }
    if (FAILED(made) || !wanted) m_objects.scaledWorkspace.Reset();
    // The workspace presents into the window exactly while there is no scaled one.
    if (had != static_cast<bool>(m_objects.scaledWorkspace)) SyncWorkspaceObjects();
    return S_OK;
}

HRESULT CVideoDlg::UpdateWorkspaceCopy()
{
    CCorvixMavrenDlg* owner = m_view.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    ScopedLock scene(owner->m_videoThread.m_sceneLock);
    const int32_t mipmaps = m_view.m_mipmaps;
    CString text;
    RETURN_IF_FAILED(BuildWorkspaceCopyXml(text));
    // The workspace's parameters carry the copy's mipmaps.
    if (m_view.m_mipmaps != mipmaps) SyncWorkspaceObjects();
    if (text.IsEmpty() || (m_view.m_index != 0 && !m_view.m_enabled)) {
        m_objects.workspaceCopy.Reset();
        return S_OK;
    }
    if (m_objects.workspaceCopy) return m_objects.workspaceCopy->SetObjectXml(BStr(text), 0);
    const ComPtr<IRenderEngine> engine = GetRenderEngine();
    RETURN_HR_IF_NULL(E_UNEXPECTED, engine);
    ComPtr<IRenderEngineObject> created;
    RETURN_IF_FAILED(engine->CreateObject(BStr(text), nullptr, created.Put()));
    m_objects.workspaceCopy = created;
    return S_OK;
}

HRESULT CVideoDlg::UpdateWatermarkWorkspace()
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_objects.watermarkWorkspace);
    CCorvixMavrenDlg* owner = m_view.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    ScopedLock scene(owner->m_videoThread.m_sceneLock);
    RefreshRemixObjects(true);
    CString text, parameters;
    RETURN_IF_FAILED(BuildWatermarkWorkspaceXml(text, parameters, int(m_watermarkFormat.compression),
                                                int(m_watermarkFormat.bitCount)));
    return m_objects.watermarkWorkspace->SetParameter(BStr(L"objects"), BStr(text));
}

HRESULT CVideoDlg::UpdateTutorial()
{
    CCorvixMavrenDlg* owner = m_view.m_owner;
    RETURN_HR_IF_NULL(E_UNEXPECTED, owner);
    const int32_t hint = owner->m_settings.m_showEmptySceneHint;
    const bool firstView = m_view.m_index == 0;
    if (firstView && (hint == 2 || (hint != 0 && !AnyListSceneHoldsItems(owner->m_scenes)))) return ShowTutorial();
    // The workspace texts read the item under the scene lock.
    ComPtr<CVideoItem> released;
    {
        ScopedLock scene(owner->m_videoThread.m_sceneLock);
        released.Swap(m_view.m_tutorialItem);
    }
    return S_OK;
}

// ---- Enabling and resetting ----

HRESULT CVideoDlg::CreateMissingWorkspaceObjects()
{
    CString text, parameters;
    if (!m_objects.workspace) {
        RETURN_IF_FAILED(BuildWorkspaceXml(text, parameters, 0, 0));
        RETURN_IF_FAILED(CreateViewObject(m_objects.workspace, text, parameters));
    }
    if (!m_objects.watermarkWorkspace) {
        RETURN_IF_FAILED(BuildWatermarkWorkspaceXml(text, parameters, 0, 0));
        RETURN_IF_FAILED(CreateViewObject(m_objects.watermarkWorkspace, text, parameters));
    }
    return S_OK;
}

HRESULT CVideoDlg::ApplyViewEnabled()
{
    const ComPtr<IRenderEngine> engine = GetRenderEngine();
    RETURN_HR_IF_NULL(E_UNEXPECTED, engine);
    CriticalSection& sceneLock = m_view.m_owner->m_videoThread.m_sceneLock;
    if (m_view.m_index == 0 || m_view.m_enabled) {
        {
            ScopedLock scene(sceneLock);
            RETURN_IF_FAILED(CreateMissingWorkspaceObjects());
        }
        ResetWorkspace();
        UpdateWorkspaceCopy();
        if (IsNoiseRunning()) {
            // The backbuffer was of the workspace as it was: made again.
            StopNoise();
            CreateNoiseObject();
            RebuildWorkspaceObjects();
        }
        return S_OK;
    }
    if (m_links.panel) m_links.panel->SelectScene(SceneKey());
    ScopedLock scene(sceneLock);
    m_transition.Finish();
    StopNoise();
    m_objects.workspaceCopy.Reset();
    m_objects.watermarkWorkspace.Reset();
    m_objects.workspace.Reset();
    return S_OK;
}

HRESULT CVideoDlg::ResetWorkspace()
{
    m_watermarkFormat.compression = 0;
    m_watermarkFormat.bitCount = 0;
    SyncWorkspaceObjects();
    UpdateWorkspaceCopy();
    if (!m_view.m_owner) return S_OK;
    ScopedLock scene(m_view.m_owner->m_videoThread.m_sceneLock);
    for (CVideoItem* item : {m_view.m_tutorialItem.Get(), m_view.m_overlayItem.Get(), m_view.m_adOverlay.Get()})
        if (item) item->UpdateTransform();
    RebuildWorkspaceObjects();
    return S_OK;
}
