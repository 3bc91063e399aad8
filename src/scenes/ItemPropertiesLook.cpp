// The item's visibility and look: showing and hiding (with the item's own
// show/hide effect), opacity, the border colour and colour correction.
#include <cstdlib>
#include <optional>
#include <strmif.h>

#include "core/RandomUnit.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/ItemPropertyRows.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/ConnectionSeams.h"
#include "sources/VideoSource.h"

namespace item_look_rows {

using Item = CVideoItem;
using Row = PropertyRow<Item>;
template <class Kind, auto Member> using Field = PropertyField<Item, Kind, Member>;

// A preset-aware value: read and written where it is in force now.
template <int32_t& (*Value)(Item&), class Kind = IntText> struct EffectiveRow {
    static HRESULT Get(Item& item, CString& value, const PropertyRequest&)
    {
        Kind::Format(value, Value(item));
        return S_OK;
    }
    static HRESULT Set(Item& item, CString& value, const PropertyRequest&)
    {
        Value(item) = Kind::Parse(value);
        return S_OK;
    }
    static constexpr Row Make(const wchar_t* name, HRESULT (*refresh)(Item&))
    {
        return Row{name, &Get, &Set, refresh}.Takes(Kind::kKind);
    }
};
int32_t& VisibleOf(Item& item) { return item.GetVisibleRef(); }
int32_t& AlphaOf(Item& item) { return item.GetPresetAlpha(); }
int32_t& BrightnessOf(Item& item) { return item.GetPresetBrightness(); }
int32_t& ContrastOf(Item& item) { return item.GetPresetContrast(); }
int32_t& HueOf(Item& item) { return item.GetPresetHue(); }
int32_t& SaturationOf(Item& item) { return item.GetPresetSaturation(); }

bool WantsVisibilityEffect(Item& item, bool show)
{
    CCorvixMavrenDlg* owner = item.GetOwnerWindow();
    return owner && (item.GetVisibleRef() != 0) != show && CCorvixMavrenDlg::kVisibilityTransitions &&
           !item.m_transitionId.IsEmpty() && item.m_transitionTime > 0 &&
           owner->HasTransitionEffect(item.m_transitionId);
}

void RemoveFromAnimated(CCorvixMavrenDlg& owner, Item& item)
{
    owner.m_animatingItems.remove_if([&](const ComPtr<Item>& listed) { return listed.Get() == &item; });
}

// Under the scene lock: the effect starts from where a running one stands, else
// from fully shown (hiding) or fully hidden (showing), on the engine clock.
void StartVisibilityEffect(Item& item, bool show)
{
    CCorvixMavrenDlg& owner = *item.GetOwnerWindow();
    float (&registers)[2][4] = item.m_itemTransitionRegisters;
    const float progress = item.m_itemTransitionRunning ? registers[0][1] : (show ? 0.0f : 1.0f);
    registers[0][0] = progress;
    registers[0][1] = progress;
    registers[0][2] = show ? 1.0f : -1.0f;
    registers[0][3] = 1.0f - progress;
    registers[1][0] = RandomUnit();
    registers[1][1] = RandomUnit();
    RemoveFromAnimated(owner, item);
    ComPtr<IReferenceClock> clock;
    REFERENCE_TIME now = 0;
    if (owner.m_renderEngine && SUCCEEDED(owner.m_renderEngine.As(clock)) && clock &&
        SUCCEEDED(clock->GetTime(&now))) {
        item.m_effectStartTime = now;
        item.m_effectEndTime = 0;
        item.m_itemTransitionRunning = 1;
        item.m_transitionFlags = 0;
        owner.m_animatingItems.emplace_back(&item);
    } else {
        item.m_itemTransitionRunning = 0;
        item.m_transitionFlags = 0;
    }
}

void StopVisibilityEffect(Item& item)
{
    if (CCorvixMavrenDlg* owner = item.GetOwnerWindow()) RemoveFromAnimated(*owner, item);
    item.m_itemTransitionRunning = 0;
    item.m_transitionFlags = 0;
}

void AnnounceLastHidden(Item& item)
{
    CString id;
    FormatGuid(id, item.m_id);
    item.GetOwnerWindow()->m_appEvents.FireAppOnEvent(L"videoitem:lastinsthideinprimaryview", id, L"");
}

bool IsGroupScene(Item& item)
{
    CCorvixMavrenDlg* owner = item.GetOwnerWindow();
    if (!owner || !item.m_scene) return false;
    for (const ComPtr<CVideoPlaceConfig>& nested : owner->m_scenes.m_nestedScenes)
        if (nested.Get() == item.m_scene) return true;
    return false;
}

HRESULT SetVisible(Item& item, CString& value, const PropertyRequest&)
{
    const bool show = property_text::ParseInt(value) != 0;
    CVideoSource* source = item.m_source.Get();
    if (show && source) source->NotifyItemsReady();
    const bool animate = WantsVisibilityEffect(item, show);
    const bool wasVisible = source && source->IsVisibleInPrimaryView();
    const bool inPrimary = item.IsInPrimaryView();
    if (source && inPrimary && show && !wasVisible) {
        if (source->m_refreshOnSrcShow) item.PropertySet(L"refresh", L"", 255);
        CVideoSync* group = source->m_syncGroup.Get();
        if (group && (source->m_lastRunState == 1 || source->m_startOnSrcShow) && !group->IsAnyRunning()) group->RunAll();
    }
    if (source) source->SaveSyncPosition();
    item.GetVisibleRef() = show ? 1 : 0;
    if (source && inPrimary && wasVisible && !source->IsVisibleInPrimaryView()) {
        if (CVideoSync* group = source->m_syncGroup.Get()) group->PauseAll();
        AnnounceLastHidden(item);
    }
    {
        std::optional<ScopedLock> sceneLock;
        if (CriticalSection* lock = item.GetOwnerLock()) sceneLock.emplace(*lock);
        if (animate) StartVisibilityEffect(item, show);
        else StopVisibilityEffect(item);
        item.UpdateRenderObject();
        CCorvixMavrenDlg::RefreshScenesOfItem(&item, 0);
    }
    if (source) connection_seams::ApplyVolume(*source);
    if (IsGroupScene(item)) item.m_scene->NotifySceneChanged();
    return item_refresh::Views(item);
}

HRESULT RefreshAlpha(Item& item)
{
    item.RefreshLook();
    CCorvixMavrenDlg::RefreshScenesOfItem(&item, 0);
    return S_OK;
}

// The border colour is ARGB: read back unsigned, written as any 64-bit number
// whose low 32 bits are kept.
HRESULT GetBorder(Item& item, CString& value, const PropertyRequest&)
{
    property_text::FormatInt64(value, int64_t(uint32_t(item.m_border)));
    return S_OK;
}

HRESULT SetBorder(Item& item, CString& value, const PropertyRequest&)
{
    item.m_border = int32_t(uint32_t(property_text::ParseInt64(value)));
    item.SendBackgroundColorToFlash();  // a movie's background follows the border colour
    return S_OK;
}

const Row kRows[] = {
    Row{L"visible", &EffectiveRow<&VisibleOf, FlagText>::Get, &SetVisible}.Takes(value_kind::Flag()),
    Field<IntText, &CVideoItemPlace::m_visibleAn>::Row(L"visible_an"),
    // 0 transparent to 255 opaque, as the panel's opacity slider writes it.
    EffectiveRow<&AlphaOf>::Make(L"alpha", &RefreshAlpha).Takes(value_kind::Number(0, 255)),
    Field<IntText, &CVideoItemPlace::m_alphaAn>::Row(L"alpha_an"),
    Row{L"border", &GetBorder, &SetBorder, &item_refresh::Transform}.Takes(value_kind::Number()),
    ItemPinRow<&CVideoSourcePlace::m_ccPin>::Make(L"cc_pin", &item_refresh::Look),
    EffectiveRow<&BrightnessOf>::Make(L"cc_brightness", &item_refresh::Look),
    EffectiveRow<&ContrastOf>::Make(L"cc_contrast", &item_refresh::Look),
    EffectiveRow<&HueOf>::Make(L"cc_hue", &item_refresh::Look),
    EffectiveRow<&SaturationOf>::Make(L"cc_saturation", &item_refresh::Look),
    Field<IntText, &CVideoItemPlace::m_ccBrightnessAn>::Row(L"cc_brightness_an"),
    Field<IntText, &CVideoItemPlace::m_ccContrastAn>::Row(L"cc_contrast_an"),
    Field<IntText, &CVideoItemPlace::m_ccHueAn>::Row(L"cc_hue_an"),
    Field<IntText, &CVideoItemPlace::m_ccSaturationAn>::Row(L"cc_saturation_an"),
    Field<IntText, &CVideoItemPlace::m_ccDynamicRange>::Row(L"cc_dynamicrange", &item_refresh::Look),
};

// Keys, "key_" and the item's own.
const Row kKeyRows[] = {
    ItemPinRow<&CVideoSourcePlace::m_keyPin>::Make(L"key_pin", &item_refresh::Key),
    Field<FlagText, &CVideoItemPlace::m_keyChromaKey>::Row(L"key_chromakey", &item_refresh::Key),
    Field<IntText, &CVideoItemPlace::m_keyAntialiasing>::Row(L"key_antialiasing", &item_refresh::Key),
    Field<IntText, &CVideoItemPlace::m_keyChromaKeyType>::Row(L"key_chromakeytype", &item_refresh::Key),
    Field<IntText, &CVideoItemPlace::m_keyChromaHue>::Row(L"key_chromahue", &item_refresh::Key),
    Field<IntText, &CVideoItemPlace::m_keyChromaRang>::Row(L"key_chromarang", &item_refresh::Key),
    Field<IntText, &CVideoItemPlace::m_keyChromaRangA>::Row(L"key_chromaranga", &item_refresh::Key),
    Field<IntText, &CVideoItemPlace::m_keyChromaBr>::Row(L"key_chromabr", &item_refresh::Key),
    Field<IntText, &CVideoItemPlace::m_keyChromaSat>::Row(L"key_chromasat", &item_refresh::Key),
    Field<IntText, &CVideoItemPlace::m_keyColorRgb>::Row(L"key_colorrgb", &item_refresh::Key),
    Field<IntText, &CVideoItemPlace::m_keyColorRang>::Row(L"key_colorrang", &item_refresh::Key),
    Field<IntText, &CVideoItemPlace::m_keyColorRangA>::Row(L"key_colorranga", &item_refresh::Key),
    Field<IntText, &CVideoItemPlace::m_keyChromaRgbPrimary>::Row(L"key_chromargbkeyprimary", &item_refresh::Key),
    Field<IntText, &CVideoItemPlace::m_keyChromaRgbThresh>::Row(L"key_chromargbkeythresh", &item_refresh::Key),
    Field<IntText, &CVideoItemPlace::m_keyChromaRgbBalance>::Row(L"key_chromargbkeybalance", &item_refresh::Key),
};

} // namespace item_look_rows

ItemRows ItemLookRows() { return item_look_rows::kRows; }
ItemRows ItemKeyRows() { return item_look_rows::kKeyRows; }
