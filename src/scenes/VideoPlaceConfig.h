// One scene of the presentation: its record (the "placement" element with its
// items and presets) and, as later work fills it in, the run-time scene.
#pragma once

#include <cstdint>
#include <list>

#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"
#include "platform/Unknown.h"
#include "scenes/ScenePreset.h"

class CCorvixMavrenDlg;
class CVideoItem;
class CXMLSerializeContext;

using CVideoItemList = std::list<ComPtr<CVideoItem>>;

class CVideoPlaceConfig : public IUnknown, public CUnknown {
public:
    CVideoPlaceConfig();  // a fresh id, the default preset current, no items
    ~CVideoPlaceConfig() override;
    CORVIX_DECLARE_IUNKNOWN

    // True when the items and the presets were exchanged. An item whose element
    // cannot be read is left out of the scene (with a log line), so that one bad
    // item costs neither the items after it nor the rest of the presentation.
    virtual bool Serialize(CXMLSerializeContext& context);

    // A new scene in 'place', which releases what it held.
    static HRESULT CreateInstance(ComPtr<CVideoPlaceConfig>& place);

    // Sets the owner and binds every item to it.
    void BindOwner(CCorvixMavrenDlg* owner);
    CCorvixMavrenDlg* GetOwnerWindow() const { return m_owner; }

    // The box the items cover (each item's effective position, mapped); the unit
    // rectangle and false for a scene without items.
    bool GetItemsBounds(float bounds[4]) const;

    GUID m_id = GUID_NULL;
    GUID m_presetId = GUID_NULL;  // GUID_NULL: the default preset
    int32_t m_presetTransitionTime = 0;  // ms; 0 or less changes at once
    CString m_presetTransitionCurve;
    CString m_transitionId;
    int32_t m_transitionTime = 0;
    CString m_name;
    int32_t m_defaultPosition = 0;
    int64_t m_framesRendered = 0;
    int64_t m_framesPresented = 0;
    CVideoItemList m_items;  // drawing order
    CScenePresetList m_presets;

    CCorvixMavrenDlg* m_owner = nullptr;
    bool m_holding = false;
    CriticalSection m_lock;  // guards the scene's listener list
};

using CVideoPlaceConfigList = std::list<ComPtr<CVideoPlaceConfig>>;

// The scene's items: one new item per "item" element when loading (see Serialize).
bool ExchangeSceneItemList(CVideoItemList& items, CXMLSerializeContext& context, const wchar_t* name);
