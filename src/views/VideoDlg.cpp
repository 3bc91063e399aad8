#include "views/VideoDlg.h"

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "sources/VideoSource.h"

HRESULT CVideoDlg::GetScene(ComPtr<CVideoPlaceConfig>& scene) const
{
    scene.Reset();
    if (!m_view.m_owner) return E_UNEXPECTED;
    return m_view.m_owner->m_scenes.GetScene(scene, m_view.m_sceneKey, false);
}

bool CVideoDlg::SetCurrentScene(CVideoPlaceConfig* scene)
{
    m_view.m_currentScene = scene;
    // Held, not shown: the view draws the scene through its own workspace objects,
    // so the scene needs no scene object of its own for it.
    return m_view.m_sceneHolder.Set(scene, 0);
}

ComPtr<CVideoItem> CVideoDlg::FindVideoItem(const wchar_t* id, bool nested) const
{
    ComPtr<CVideoItem> item;
    GUID guid{};
    if (id && SUCCEEDED(IIDFromString(id, &guid))) FindItemInView(&m_view, guid, nested, item);
    return item;
}

HRESULT CVideoDlg::CreateOverlayItem(ComPtr<CVideoItem>& item, const float rect[4], const wchar_t* path,
                                     void (*setup)(CVideoItem&))
{
    CVideoPlaceConfig* scene = m_view.m_overlayScene.Get();
    RETURN_HR_IF_NULL(E_UNEXPECTED, scene);
    ComPtr<CVideoItem> created;
    RETURN_IF_FAILED(CreateVideoItem(created));
    created->BindOwnerFromSource(scene);
    created->m_lockMove = 1;
    created->SetEffectiveRectFromScene(rect);
    if (setup) setup(*created);
    uint32_t type = kSourceMediaFile;
    bool animated = false;
    DetectSourceType(CString(path), type, animated);
    RETURN_IF_FAILED(created->SetSourceMoniker(path, type));
    item = created;
    return S_OK;
}

void CVideoDlg::BindTransitionControls(HWND label, CButtonSkin* favourite)
{
    m_transitionLabel = label;
    m_favouriteButton = favourite;
}

void CVideoDlg::ShowTransition(const wchar_t* label, int32_t favourite)
{
    if (m_transitionLabel) ::SetWindowTextW(m_transitionLabel, label);
    if (!m_favouriteButton) return;
    m_favouriteButton->m_pressedLook = favourite ? FALSE : TRUE;
    m_favouriteButton->SetState(favourite, TRUE);
    if (m_favouriteButton->m_hWnd) ::UpdateWindow(m_favouriteButton->m_hWnd);
}

HRESULT CVideoDlg::AcquireRemix(ComPtr<IUnknown>& remover, CString& id, uint32_t width, uint32_t height,
                                int64_t frameTime, uint32_t colorFormat, int32_t watermark)
{
    remover.Reset();
    RETURN_HR_IF(E_INVALIDARG, !width || !height || width > kMostRemixSide || height > kMostRemixSide || frameTime < 0);
    const ComPtr<IRenderEngine> engine = GetRenderEngine();
    RETURN_HR_IF_NULL(E_UNEXPECTED, engine);
    const CString made = FormatString(L"workspace-remix-id:%u-w:%u-h:%u-ft:%I64d-c:%u-wm:%u", unsigned(m_view.m_index),
                                      width, height, frameTime, colorFormat, watermark ? 1u : 0u);
    // The lock is held across the engine's create call: two callers asking for
    // the same remix at once make one object.
    ScopedLock lock(m_remixes.lock);
    if (!m_remixes.live.count(made)) {
        CViewRemixes::Remix remix;
        remix.id = made;
        remix.width = width;
        remix.height = height;
        remix.frameTime = frameTime;
        remix.colorCode = colorFormat;
        remix.watermark = watermark;
        CString text;
        RETURN_IF_FAILED(BuildRemixXml(text, remix, remix.parameters));
        RETURN_IF_FAILED(engine->CreateObject(BStr(text), nullptr, remix.object.Put()));
        m_remixes.live.emplace(made, std::move(remix));
    }
    ComPtr<CViewRemixRemover> taken;
    const HRESULT created = CViewRemixRemover::Create(m_view, made, taken);
    if (FAILED(created)) {
        const auto found = m_remixes.live.find(made);
        if (found != m_remixes.live.end() && found->second.users == 0) m_remixes.live.erase(found);
        return created;
    }
    remover = ComPtr<IUnknown>(static_cast<IUnknown*>(taken.Get()));
    id = made;
    return S_OK;
}
