#include "scenes/VideoItem.h"

#include <algorithm>
#include <new>

#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

// The ten preset-aware values carry the same member names in the item and in its presets.
template <class To, class From> void CopyPresetFields(To& to, const From& from)
{
    std::copy(std::begin(from.m_position), std::end(from.m_position), std::begin(to.m_position));
    std::copy(std::begin(from.m_crop), std::end(from.m_crop), std::begin(to.m_crop));
    to.m_visible = from.m_visible;
    to.m_alpha = from.m_alpha;
    to.m_ccBrightness = from.m_ccBrightness;
    to.m_ccContrast = from.m_ccContrast;
    to.m_ccHue = from.m_ccHue;
    to.m_ccSaturation = from.m_ccSaturation;
    to.m_rotateX = from.m_rotateX;
    to.m_rotateY = from.m_rotateY;
}

} // namespace

HRESULT CreateVideoItem(ComPtr<CVideoItem>& place)
{
    place.Reset();
    HRESULT result = S_OK;
    CVideoItem* item = new (std::nothrow) CVideoItem(&result);
    if (!item) return E_OUTOFMEMORY;
    place = item;
    return FAILED(result) ? result : S_OK;
}

CVideoItem::CVideoItem(HRESULT* result) : CUnknown(L"scene item", nullptr)
{
    ComPtr<CVideoSource> source;
    const HRESULT created = CreateVideoSource(source);
    if (FAILED(created)) {
        if (result) *result = created;
    } else {
        AttachSource(source);
    }
    m_objectId = NewObjectId(L"obj-%s-%I64u");
    m_overlayObjectId = NewObjectId(L"obj-%s-%I64u");
    UpdateColorMatrices();
}

CVideoItem::~CVideoItem()
{
    if (HasEventHandlers(L"")) {
        CString id, escaped, script;
        FormatGuid(id, m_id);
        if (SUCCEEDED(EscapeJsString(escaped, id))) {
            script.Format(L"OnEvent('itemdestroyed', '%s');", escaped);
            FireEvent(script, L"");
        }
    }
    ClearEventHandlers();
    ReleaseSource();
    AttachSource(nullptr);
    ReleasePanoramaNavigator();
    m_currentPreset.Reset();
    m_presets.clear();
}

bool CVideoItem::Serialize(CXMLSerializeContext& context)
{
    bool result = CVideoItemPlace::Serialize(context);
    if (m_source) result = m_source->Serialize(context) && result;
    result = ExchangeItemPresetList(m_presets, context, L"preset") && result;
    if (context.IsLoading()) {
        // The cache may name a preset the load replaced.
        m_currentPreset.Reset();
        m_cachedPresetId = GUID_NULL;
    }
    return result;
}

CriticalSection* CVideoItem::GetOwnerLock() const
{
    CCorvixMavrenDlg* owner = GetOwnerWindow();
    return owner ? &owner->m_videoThread.m_sceneLock : nullptr;
}

void CVideoItem::SyncCurrentPreset()
{
    CriticalSection* lock = GetOwnerLock();
    if (lock) lock->Lock();
    const GUID current = m_scene ? m_scene->m_presetId : GUID_NULL;
    if (current != m_cachedPresetId) {
        m_currentPreset = FindOrCreatePreset(current);
        m_cachedPresetId = current;
    }
    if (lock) lock->Unlock();
}

ComPtr<CVideoItemPreset> CVideoItem::FindOrCreatePreset(const GUID& presetId)
{
    if (presetId == GUID_NULL) return nullptr;
    for (const ComPtr<CVideoItemPreset>& preset : m_presets)
        if (preset->m_id == presetId) return preset;
    ComPtr<CVideoItemPreset> preset;
    if (FAILED(CVideoItemPreset::CreateInstance(preset)) || !preset) return nullptr;
    preset->m_id = presetId;
    CopyPresetFields(*preset, *this);
    m_presets.push_back(preset);
    return preset;
}

template <class T> T& CVideoItem::PresetAware(int32_t flag, T CVideoItemPresetConfig::*inPreset, T CVideoItemPlace::*own)
{
    SyncCurrentPreset();
    if (flag && m_currentPreset) return m_currentPreset.Get()->*inPreset;
    return this->*own;
}

float (&CVideoItem::GetPresetPos())[4]
{
    return PresetAware(m_posAn, &CVideoItemPresetConfig::m_position, &CVideoItemPlace::m_position);
}
float (&CVideoItem::GetCropRef())[4] { return PresetAware(m_cropAn, &CVideoItemPresetConfig::m_crop, &CVideoItemPlace::m_crop); }
int32_t& CVideoItem::GetVisibleRef()
{
    return PresetAware(m_visibleAn, &CVideoItemPresetConfig::m_visible, &CVideoItemPlace::m_visible);
}
int32_t& CVideoItem::GetPresetAlpha() { return PresetAware(m_alphaAn, &CVideoItemPresetConfig::m_alpha, &CVideoItemPlace::m_alpha); }
int32_t& CVideoItem::GetPresetBrightness()
{
    return PresetAware(m_ccBrightnessAn, &CVideoItemPresetConfig::m_ccBrightness, &CVideoItemPlace::m_ccBrightness);
}
int32_t& CVideoItem::GetPresetContrast()
{
    return PresetAware(m_ccContrastAn, &CVideoItemPresetConfig::m_ccContrast, &CVideoItemPlace::m_ccContrast);
}
int32_t& CVideoItem::GetPresetHue() { return PresetAware(m_ccHueAn, &CVideoItemPresetConfig::m_ccHue, &CVideoItemPlace::m_ccHue); }
int32_t& CVideoItem::GetPresetSaturation()
{
    return PresetAware(m_ccSaturationAn, &CVideoItemPresetConfig::m_ccSaturation, &CVideoItemPlace::m_ccSaturation);
}
int32_t& CVideoItem::GetRotateXRef()
{
    return PresetAware(m_rotateXAn, &CVideoItemPresetConfig::m_rotateX, &CVideoItemPlace::m_rotateX);
}
int32_t& CVideoItem::GetRotateYRef()
{
    return PresetAware(m_rotateYAn, &CVideoItemPresetConfig::m_rotateY, &CVideoItemPlace::m_rotateY);
}

void CVideoItem::GetEffectivePresetValues(CVideoItemPresetConfig& values)
{
    std::copy(std::begin(GetPresetPos()), std::end(GetPresetPos()), std::begin(values.m_position));
    std::copy(std::begin(GetCropRef()), std::end(GetCropRef()), std::begin(values.m_crop));
    values.m_visible = GetVisibleRef();
    values.m_alpha = GetPresetAlpha();
    values.m_ccBrightness = GetPresetBrightness();
    values.m_ccContrast = GetPresetContrast();
    values.m_ccHue = GetPresetHue();
    values.m_ccSaturation = GetPresetSaturation();
    values.m_rotateX = GetRotateXRef();
    values.m_rotateY = GetRotateYRef();
}

void CVideoItem::CopyPresetValues(CVideoItemPresetConfig* target, const CVideoItemPresetConfig* source)
{
    if (target == source) return;
    if (target && source) CopyPresetFields(*target, *source);
    else if (target) CopyPresetFields(*target, static_cast<const CVideoItemPlace&>(*this));
    else CopyPresetFields(static_cast<CVideoItemPlace&>(*this), *source);
}

void CVideoItem::CopyPreset(const GUID& targetId, const GUID& sourceId)
{
    ComPtr<CVideoItemPreset> target = FindOrCreatePreset(targetId);
    ComPtr<CVideoItemPreset> source = FindOrCreatePreset(sourceId);
    // A preset that could not be created must not stand in for the item's own fields.
    if ((targetId != GUID_NULL && !target) || (sourceId != GUID_NULL && !source)) return;
    CopyPresetValues(target.Get(), source.Get());
}

void CVideoItem::ApplyPinnedLook(PinnedLookCallback callback)
{
    if (!m_source) return;
    const CVideoSource& source = *m_source;
    if (!source.m_ccPin && !source.m_keyPin && !source.m_edgeEffectPin && !source.m_effectsPin) return;
    // A copy: a callback may change the source's list.
    const std::vector<CVideoItem*> items = source.m_itemList;
    for (CVideoItem* other : items) {
        if (other == this) continue;
        if (source.m_ccPin) {
            other->GetPresetBrightness() = GetPresetBrightness();
            other->GetPresetContrast() = GetPresetContrast();
            other->GetPresetHue() = GetPresetHue();
            other->GetPresetSaturation() = GetPresetSaturation();
            other->m_ccDynamicRange = m_ccDynamicRange;
            other->m_colorMatrix = m_colorMatrix;
            other->UpdateColorMatrices();
        }
        if (source.m_keyPin) {
            other->m_keyAntialiasing = m_keyAntialiasing;
            other->m_keyChromaKey = m_keyChromaKey;
            other->m_keyChromaKeyType = m_keyChromaKeyType;
            other->m_keyChromaHue = m_keyChromaHue;
            other->m_keyChromaRang = m_keyChromaRang;
            other->m_keyChromaRangA = m_keyChromaRangA;
            other->m_keyChromaBr = m_keyChromaBr;
            other->m_keyChromaSat = m_keyChromaSat;
            other->m_keyColorRgb = m_keyColorRgb;
            other->m_keyColorRang = m_keyColorRang;
            other->m_keyColorRangA = m_keyColorRangA;
            other->m_keyChromaRgbPrimary = m_keyChromaRgbPrimary;
            other->m_keyChromaRgbThresh = m_keyChromaRgbThresh;
            other->m_keyChromaRgbBalance = m_keyChromaRgbBalance;
        }
        if (source.m_edgeEffectPin) {
            other->m_edgeEffectId = m_edgeEffectId;
            other->m_edgeEffectCfg = m_edgeEffectCfg;
            other->m_edgeEffectMask = m_edgeEffectMask;
            other->m_edgeEffectMaskMode = m_edgeEffectMaskMode;
        }
        if (source.m_effectsPin) other->m_effects = m_effects;
        if (callback) callback(*other);
    }
}

void CVideoItem::BindOwnerFromSource(CVideoPlaceConfig* scene)
{
    m_scene = scene;
    BindOwner();
}

void CVideoItem::BindOwner()
{
    if (!m_scene || !m_scene->GetOwnerWindow()) return;
    CCorvixMavrenDlg* owner = m_scene->GetOwnerWindow();
    m_owner.store(owner);
    if (!m_source) return;
    m_source->m_owner = owner;
    if (m_source->m_nestedScene) m_source->m_nestedScene->BindOwner(owner);
}
