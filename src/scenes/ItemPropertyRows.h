// The item's property tables, one per topic, and the refresh steps their sets
// end with. Only the item dispatcher and its table files include this.
#pragma once

#include <span>

#include "platform/HResult.h"
#include "scenes/PropertyTable.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

using ItemRows = std::span<const PropertyRow<CVideoItem>>;

// In the order they are searched.
ItemRows ItemIdentityRows();   // type, name, item, views, scene, id, activation, shared source
ItemRows ItemPlacementRows();  // position, crop, sizes, order, rotations, bounds, panorama
ItemRows ItemLookRows();       // visibility, opacity, border, colour correction
ItemRows ItemKeyRows();        // colour keys
ItemRows ItemOverlayRows();    // overlay, show/hide transitions, edge effect, effects

// The pin flags belong to the source and are shared by every item that shows it.
template <int32_t CVideoSourcePlace::*Pin> struct ItemPinRow {
    static HRESULT Get(CVideoItem& item, CString& value, const PropertyRequest&)
    {
        if (!item.m_source) return E_UNEXPECTED;
        property_text::FormatFlag(value, item.m_source.Get()->*Pin);
        return S_OK;
    }
    static HRESULT Set(CVideoItem& item, CString& value, const PropertyRequest&)
    {
        if (!item.m_source) return E_UNEXPECTED;
        item.m_source.Get()->*Pin = property_text::ParseFlag(value);
        return S_OK;
    }
    static constexpr PropertyRow<CVideoItem> Make(const wchar_t* name, HRESULT (*refresh)(CVideoItem&))
    {
        return PropertyRow<CVideoItem>{name, &Get, &Set, refresh}.Takes(value_kind::Flag());
    }
};

// The item's commands, matched before the "prop:" names; kPropertyNotFound for
// any other name.
HRESULT DispatchItemCommand(CVideoItem& item, const wchar_t* name, CString& value, int get, int level);

// Refresh steps that make a set visible.
namespace item_refresh {
HRESULT Transform(CVideoItem& item);  // new geometry, then the item's scene
HRESULT Look(CVideoItem& item);       // colour matrices and look, all scenes when "cc_pin"
HRESULT Key(CVideoItem& item);        // pinned copy, render object, all scenes when "key_pin"
HRESULT Edge(CVideoItem& item);       // the same with "edgeeffect_pin"
HRESULT Effects(CVideoItem& item);    // the same with "effects_pin"
HRESULT Render(CVideoItem& item);     // render object, then the item's scene
HRESULT Views(CVideoItem& item);      // the source lists of the views that show the item
} // namespace item_refresh
