// The item's overlay page, its show/hide transition, the edge effect and the
// list of effects.
#include <algorithm>

#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/ItemPropertyRows.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace item_overlay_rows {

using Item = CVideoItem;
using Row = PropertyRow<Item>;
template <class Kind, auto Member> using Field = PropertyField<Item, Kind, Member>;

HRESULT RefreshFileOverlay(Item& item)
{
    const HRESULT hr = item.UpdateFileOverlay();
    CCorvixMavrenDlg::RefreshScenesOfItem(&item, 0);
    return hr;
}

// The set answers what the overlay page made of it: no page, the page's error,
// or 1 when it has the text already.
HRESULT SendOverlayConfiguration(Item& item) { return item.SetOverlayConfiguration(); }

void UpdateRegistersOf(Item& item)
{
    if (item.m_holdsSourceUse) item.UpdatePostProcessRegisters();
}

HRESULT RefreshEdgeConfig(Item& item)
{
    item.ApplyPinnedLook(&UpdateRegistersOf);
    item.UpdatePostProcessRegisters();
    return S_OK;
}

void UpdateMaskOf(Item& item)
{
    if (!item.m_holdsSourceUse) return;
    item.UpdateMaskItem();
    item.UpdateRenderObject();
}

HRESULT RefreshEdgeMask(Item& item)
{
    item.ApplyPinnedLook(&UpdateMaskOf);
    item.UpdateMaskItem();
    item.UpdateRenderObject();
    CCorvixMavrenDlg::RefreshScenesOfItem(&item, item.m_source && item.m_source->m_edgeEffectPin);
    return S_OK;
}

HRESULT GetEffects(Item& item, CString& value, const PropertyRequest&)
{
    CXMLSerializeContext context(0, 0);
    RETURN_IF_FAILED(context.NewDocument());
    CXMLSerializeContext root = context.Child(L"effects", CXMLSerializeContext::kElement, true);
    if (!root.ExchangeObject(item.m_effects)) return E_FAIL;
    value = context.GetDocumentXml();
    return S_OK;
}

// Same effects in the same order: only their parameters changed, which the
// registers carry; anything else rebuilds the render objects.
bool SameEffectIds(const CVideoItemEffectsPlace& before, const CVideoItemEffectsPlace& after)
{
    return std::equal(before.m_effects.begin(), before.m_effects.end(), after.m_effects.begin(), after.m_effects.end(),
                      [](const CVideoItemEffectPlace& a, const CVideoItemEffectPlace& b) { return a.m_id == b.m_id; });
}

HRESULT SetEffects(Item& item, CString& value, const PropertyRequest&)
{
    CXMLSerializeContext context(1, 0);
    if (!context.Load(value, false)) return E_INVALIDARG;
    CVideoItemEffectsPlace effects;
    CXMLSerializeContext root = context.Child(L"effects");
    if (!root.ExchangeObject(effects)) return E_INVALIDARG;
    const bool parametersOnly = SameEffectIds(item.m_effects, effects);
    item.m_effects = effects;
    return parametersOnly ? RefreshEdgeConfig(item) : item_refresh::Effects(item);
}

const Row kRows[] = {
    Field<FlagText, &CVideoItemPlace::m_showPosition>::Row(L"ShowPosition", &RefreshFileOverlay),
    Field<PlainText, &CVideoItemPlace::m_overlayUrl>::Row(L"OverlayURL", &RefreshFileOverlay),
    Field<PlainText, &CVideoItemPlace::m_overlayConfig>::Row(L"OverlayConfig", &SendOverlayConfiguration),
    Field<PlainText, &CVideoItemPlace::m_transitionId>::Row(L"transitionid"),
    Field<MillisecondsText, &CVideoItemPlace::m_transitionTime>::Row(L"transitiontime"),
    Field<FlagText, &CVideoItemPlace::m_trsCenter>::Row(L"trscenter"),
    Field<FlagText, &CVideoItemPlace::m_trsCExit>::Row(L"trscexit"),
    ItemPinRow<&CVideoSourcePlace::m_edgeEffectPin>::Make(L"edgeeffect_pin", &item_refresh::Edge),
    Field<PlainText, &CVideoItemPlace::m_edgeEffectId>::Row(L"edgeeffectid", &item_refresh::Edge),
    Field<PlainText, &CVideoItemPlace::m_edgeEffectCfg>::Row(L"edgeeffectcfg", &RefreshEdgeConfig),
    Field<PlainText, &CVideoItemPlace::m_edgeEffectMask>::Row(L"edgeeffectmask", &RefreshEdgeMask),
    Field<IntText, &CVideoItemPlace::m_edgeEffectMaskMode>::Row(L"edgeeffectmaskmode", &item_refresh::Edge),
    ItemPinRow<&CVideoSourcePlace::m_effectsPin>::Make(L"effects_pin", &item_refresh::Effects),
    {L"effects", &GetEffects, &SetEffects},
};

} // namespace item_overlay_rows

ItemRows ItemOverlayRows() { return item_overlay_rows::kRows; }
