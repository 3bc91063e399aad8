// When an item's source starts: a scene that becomes active activates its items,
// and an activated item starts its source once it is shown (or always for
// content that must run while hidden). An item activated while hidden stays
// "prepared" until a preset, a property request or a view shows it.
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/ContentSources.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/ConnectionSeams.h"
#include "sources/VideoSource.h"

namespace seams = connection_seams;

namespace {

bool RunsWhileHidden(const CVideoSource& source)
{
    return IsContentSource(source.m_type) || (source.m_keepLoaded && !*source.GetSourceKind());
}

void SetMipmaps(IRenderEngineObject* object, bool on)
{
    if (object) object->SetIntParameter(BStr(L"params\\mipmaps"), on ? 1 : 0);
}

} // namespace

void CVideoItem::Activate()
{
    m_active = 1;
    m_prepared = 1;
    if (!m_source) return;
    if (GetVisibleRef() || RunsWhileHidden(*m_source)) StartSource();
}

HRESULT CVideoItem::StartSource()
{
    m_prepared = 0;
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_source);
    if (m_source->m_useCount > 0) {
        if (!m_holdsSourceUse) ReloadSource(false);
        const bool mipmaps = m_source->WantsMipmaps();
        SetMipmaps(m_sceneObject.Get(), mipmaps);
        SetMipmaps(m_source->m_engineObject.Get(), mipmaps);
        m_source->ApplyGameCaptureParams(true);
    } else {
        SetSourceMoniker(m_source->m_item, m_source->m_type);
    }
    ApplyPinnedLook(RefreshRenderObjectCallback);
    m_source->ApplyStreamDelay();
    m_source->ApplyAudioDelay();
    m_source->ApplyAudioGain();
    m_source->RefreshItemLooks();
    m_source->ApplyScreenCaptureParams(false);
    seams::ApplyVolume(*m_source);
    return UpdateFileOverlay();
}

bool CVideoItem::IsShownByPreset(const GUID& presetId)
{
    if (IsEqualGUID(presetId, GUID_NULL)) return m_visible != 0;
    const ComPtr<CVideoItemPreset> preset = FindOrCreatePreset(presetId);
    return preset && preset->m_visible != 0;
}

void CVideoItem::ActivateForPreset(const GUID& presetId)
{
    // As before a property call: the waiting source starts and the main window hears of it.
    if (IsShownByPreset(presetId)) PrepareForPropertyCall();
}

void CVideoItem::PrepareForPropertyCall()
{
    if (!m_prepared) return;
    StartSource();
    if (CCorvixMavrenDlg* owner = GetOwnerWindow()) owner->SyncApplicationAudioProcess();
}
