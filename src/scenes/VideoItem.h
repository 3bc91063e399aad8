// CVideoItem: one placement of a source in a scene. Its persisted part is the
// CVideoItemPlace base; its values that differ per scene preset live in its item
// presets, and its event base lets pages follow it.
#pragma once

#include <atomic>

#include "model/VideoItemPlace.h"
#include "model/VideoItemPreset.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"
#include "platform/Unknown.h"
#include "scenes/CorvixMavrenEventHandlers.h"

class CCorvixMavrenDlg;
class CVideoPlaceConfig;
class CVideoSource;

class CVideoItem : public IUnknown, public CUnknown, public CVideoItemPlace, public CCorvixMavrenEventHandlers {
public:
    // 'result' receives the failure of creating the item's own new source.
    explicit CVideoItem(HRESULT* result);
    ~CVideoItem() override;
    CORVIX_DECLARE_IUNKNOWN

    // The placement, then the source's attributes and children, then the item presets.
    bool Serialize(CXMLSerializeContext& context) override;

    // Refreshes the preset cache for the scene's current preset (under the owner's
    // scene lock, which the composition thread also reads the cache under).
    void SyncCurrentPreset();
    // The item preset for a scene preset, created from the item's own values on a
    // miss; null for GUID_NULL or when it cannot be created.
    ComPtr<CVideoItemPreset> FindOrCreatePreset(const GUID& presetId);
    void GetEffectivePresetValues(CVideoItemPresetConfig& values);
    // Null stands for the item's own fields.
    void CopyPresetValues(CVideoItemPresetConfig* target, const CVideoItemPresetConfig* source);
    void CopyPreset(const GUID& targetId, const GUID& sourceId);

    // The values in force: the current item preset's while the "_an" flag is set
    // and there is one, else the item's own. Writable through the reference.
    float (&GetPresetPos())[4];
    float (&GetCropRef())[4];
    int32_t& GetVisibleRef();
    int32_t& GetPresetAlpha();
    int32_t& GetPresetBrightness();
    int32_t& GetPresetContrast();
    int32_t& GetPresetHue();
    int32_t& GetPresetSaturation();
    int32_t& GetRotateXRef();
    int32_t& GetRotateYRef();

    // Gives the other items of the source the settings its pin flags share: colour
    // correction (each item's values in force), keys, edge effect, effects. The
    // callback then runs for each item changed.
    using PinnedLookCallback = void (*)(CVideoItem& changed);
    void ApplyPinnedLook(PinnedLookCallback callback);

    // Leaves the current source (its item list and the item's reference) and shows
    // 'source' instead; null only detaches.
    void AttachSource(CVideoSource* source);
    CVideoSource* GetSource() const { return m_source.Get(); }

    // The scene, and through it the owner when the scene has one.
    void BindOwnerFromSource(CVideoPlaceConfig* scene);
    void BindOwner();
    CCorvixMavrenDlg* GetOwnerWindow() const { return m_owner.load(); }
    // The owner's scene lock; null without an owner.
    CriticalSection* GetOwnerLock() const;

    ComPtr<CVideoSource> m_source;
    CVideoItemPresetList m_presets;  // creation order
    ComPtr<CVideoItemPreset> m_currentPreset;
    GUID m_cachedPresetId = GUID_NULL;
    CVideoItemPresetConfig m_fromState;  // values shown when a preset transition began
    int32_t m_holdsSourceUse = 0;
    int32_t m_active = 0;
    int32_t m_prepared = 0;
    CString m_objectId;         // the item's render-engine object name
    CString m_overlayObjectId;  // the overlay object's
    CVideoPlaceConfig* m_scene = nullptr;  // no reference
    std::atomic<CCorvixMavrenDlg*> m_owner{nullptr};

private:
    template <class T> T& PresetAware(int32_t flag, T CVideoItemPresetConfig::*inPreset, T CVideoItemPlace::*own);
};

// A new item with its own new source in 'place', which releases what it held.
HRESULT CreateVideoItem(ComPtr<CVideoItem>& place);
