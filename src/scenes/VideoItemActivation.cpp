// When an item's source starts: a scene that becomes active activates its items,
// and an activated item starts its source once it is shown (or always for
// content that must run while hidden). An item activated while hidden stays
// "prepared" until a preset, a property request or a view shows it.
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/ConnectionSeams.h"
#include "sources/VideoSource.h"

namespace seams = connection_seams;

namespace {

bool RunsWhileHidden(const CVideoSource& source)
{
    const uint32_t type = source.m_type;
    return type == kSourceFlash || type == kSourceWebPage || type == kSourceModel3d ||
           (source.m_keepLoaded && !*source.GetSourceKind());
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
        // The game-capture parameters are re-applied here once game capture has its setters.
    } else {
        SetSourceMoniker(m_source->m_item, m_source->m_type);
    }
    ApplyPinnedLook(RefreshRenderObjectCallback);
    // Stream delay, audio delay, audio gain and the screen-capture parameters join
    // the volume here once the source has their setters.
    seams::ApplyVolume(*m_source);
    return UpdateFileOverlay();
}

void CVideoItem::ActivateForPreset(const GUID& presetId)
{
    if (!m_prepared) return;
    bool shown = false;
    if (IsEqualGUID(presetId, GUID_NULL)) {
        shown = m_visible != 0;
    } else if (const ComPtr<CVideoItemPreset> preset = FindOrCreatePreset(presetId)) {
        shown = preset->m_visible != 0;
    }
    if (shown) StartSource();
}

void CVideoItem::PrepareForPropertyCall()
{
    if (!m_prepared) return;
    StartSource();
    // The owner's application-audio input follows once the outputs track it.
}
