// The item's placement and geometry names: position, crop, the sizes the item
// shows at, its place in the scene's drawing order, rotations, offsets, bounds
// and panorama navigation.
#include <algorithm>
#include <iterator>
#include <optional>

#include "scenes/ItemPropertyRows.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace item_placement_rows {

using Item = CVideoItem;
using Row = PropertyRow<Item>;
template <class Kind, auto Member> using Field = PropertyField<Item, Kind, Member>;

HRESULT GetPosition(Item& item, CString& value, const PropertyRequest&)
{
    float rect[4];
    std::copy(std::begin(item.GetPresetPos()), std::end(item.GetPresetPos()), rect);
    item.MapRectFromSceneSource(rect, item.GetRotateXRef(), item.GetRotateYRef());
    property_text::FormatRect(value, rect);
    return S_OK;
}

HRESULT SetPosition(Item& item, CString& value, const PropertyRequest&)
{
    float rect[4];
    if (!property_text::ParseFloats(value, rect, 4)) return E_INVALIDARG;
    item.UnmapRectFromSceneSource(rect, item.GetRotateXRef(), item.GetRotateYRef());
    std::copy(rect, rect + 4, item.GetPresetPos());
    return S_OK;
}

// Four-float members: reads and writes of the rectangle 'Rect' gives.
template <float (&(*Rect)(Item&))[4]> struct RectRow {
    static HRESULT Get(Item& item, CString& value, const PropertyRequest&)
    {
        property_text::FormatRect(value, Rect(item));
        return S_OK;
    }
    static HRESULT Set(Item& item, CString& value, const PropertyRequest&)
    {
        return property_text::ParseFloats(value, Rect(item), 4) ? S_OK : E_INVALIDARG;
    }
};
float (&CropOf(Item& item))[4] { return item.GetCropRef(); }
float (&BoundsOf(Item& item))[4] { return item.m_posBounds; }

// Where the item is drawn now: aspect fit, transition and offset applied.
HRESULT GetDisplayedRect(Item& item, CString& value, const PropertyRequest&)
{
    property_text::FormatRect(value, item.m_displayedRect);
    return S_OK;
}

bool IsQuarterTurn(int32_t degrees) { return degrees == 90 || degrees == 270; }

// The source's picture size, turned with the canvas; false while it has none.
bool SourceSize(Item& item, double& width, double& height)
{
    SIZE size{};
    if (!item.m_source || !item.m_source->GetNativeSize(size, 2)) return false;
    width = size.cx;
    height = size.cy;
    return true;
}

void FormatTurnedSize(Item& item, CString& value, int width, int height)
{
    if (IsQuarterTurn(item.m_rotateCanvas)) std::swap(width, height);
    property_text::FormatSize(value, SIZE{width, height});
}

HRESULT GetResolution(Item& item, CString& value, const PropertyRequest&)
{
    double width, height;
    value.Empty();
    if (SourceSize(item, width, height)) FormatTurnedSize(item, value, int(width), int(height));
    return S_OK;
}

HRESULT GetResolutionAspect(Item& item, CString& value, const PropertyRequest&)
{
    double width, height;
    value.Empty();
    const float* crop = item.GetCropRef();
    const double shareX = 1.0 - crop[0] - crop[2], shareY = 1.0 - crop[1] - crop[3];
    if (!SourceSize(item, width, height) || shareX < 0 || shareY < 0 || shareX == 0 || shareY == 0) return S_OK;
    FormatTurnedSize(item, value, int(width * shareX), int(height * shareY));
    return S_OK;
}

HRESULT GetResolutionIdeal(Item& item, CString& value, const PropertyRequest&)
{
    property_text::FormatSize(value, item.GetFullPixelSize());
    return S_OK;
}

HRESULT GetZOrder(Item& item, CString& value, const PropertyRequest&)
{
    if (!item.m_scene) return S_FALSE;
    const CVideoItemList& items = item.m_scene->m_items;
    const auto found = std::find_if(items.begin(), items.end(), [&](const ComPtr<Item>& i) { return i.Get() == &item; });
    if (found == items.end()) return S_FALSE;
    property_text::FormatInt(value, int32_t(std::distance(items.begin(), found)));
    return S_OK;
}

// "+" one step up the drawing order, "-" one step down, a number: to that place.
HRESULT SetZOrder(Item& item, CString& value, const PropertyRequest&)
{
    if (!item.m_scene) return S_FALSE;
    CVideoItemList& items = item.m_scene->m_items;
    const auto found = std::find_if(items.begin(), items.end(), [&](const ComPtr<Item>& i) { return i.Get() == &item; });
    if (found == items.end()) return S_FALSE;
    const int count = int(items.size());
    const int current = int(std::distance(items.begin(), found));
    int target;
    if (value == L"+") target = current + 1;
    else if (value == L"-") target = current - 1;
    else target = property_text::ParseInt(value);
    if (target < 0 || target >= count || target == current) return S_FALSE;
    {
        // The composition thread walks the list under the scene lock.
        std::optional<ScopedLock> sceneLock;
        if (CriticalSection* lock = item.GetOwnerLock()) sceneLock.emplace(*lock);
        const ComPtr<Item> held = *found;
        items.erase(found);
        items.insert(std::next(items.begin(), target), held);
    }
    return item_refresh::Views(item);
}

// Rotations of a nested-scene source turn the scene's canvas: the positions go
// to the nested scene's space around the change so that the box the items show
// in stays where it is.
template <int32_t& (*Value)(Item&)> struct RotationRow {
    static HRESULT Get(Item& item, CString& value, const PropertyRequest&)
    {
        property_text::FormatInt(value, Value(item));
        return S_OK;
    }
    static HRESULT Set(Item& item, CString& value, const PropertyRequest&)
    {
        const bool nested = item.m_source && item.m_source->m_type == kSourceNestedScene;
        if (nested) item.ToSceneSourceSpace();
        Value(item) = property_text::ParseInt(value);
        if (nested) item.FromSceneSourceSpace();
        return S_OK;
    }
    static constexpr Row Make(const wchar_t* name)
    {
        return Row{name, &Get, &Set, &item_refresh::Transform}.Takes(value_kind::Number());
    }
};
int32_t& RotateXOf(Item& item) { return item.GetRotateXRef(); }
int32_t& RotateYOf(Item& item) { return item.GetRotateYRef(); }
int32_t& RotateZOf(Item& item) { return item.m_rotateZ; }
int32_t& RotateCanvasOf(Item& item) { return item.m_rotateCanvas; }

HRESULT GetSizeBounds(Item& item, CString& value, const PropertyRequest&)
{
    value.Format(L"%.9e,%.9e", double(item.m_sizeBounds[0]), double(item.m_sizeBounds[1]));
    return S_OK;
}

HRESULT SetSizeBounds(Item& item, CString& value, const PropertyRequest&)
{
    return property_text::ParseFloats(value, item.m_sizeBounds, 2) ? S_OK : E_INVALIDARG;
}

HRESULT RefreshPanorama(Item& item)
{
    const HRESULT hr = item.UpdatePanoramaNavigator();
    item_refresh::Render(item);
    return hr;
}

HRESULT GetPanConfig(Item& item, CString& value, const PropertyRequest&)
{
    item.FormatPanConfig(value);
    return S_OK;
}

HRESULT SetPanConfig(Item& item, CString& value, const PropertyRequest&)
{
    item.ParsePanConfig(value);
    item.UpdatePostProcessRegisters();
    return S_OK;
}

constexpr ValueKind kRectangle = value_kind::List(4, L"left,top,right,bottom, fractions of the picture");
constexpr ValueKind kCropped = value_kind::List(4, L"left,top,right,bottom cut off, fractions of the content");

const Row kRows[] = {
    Row{L"pos", &GetPosition, &SetPosition, &item_refresh::Transform}.Takes(kRectangle),
    Field<IntText, &CVideoItemPlace::m_posAn>::Row(L"pos_an"),
    {L"posaspect", &GetDisplayedRect, nullptr},
    Row{L"crop", &RectRow<&CropOf>::Get, &RectRow<&CropOf>::Set, &item_refresh::Transform}.Takes(kCropped),
    Field<IntText, &CVideoItemPlace::m_cropAn>::Row(L"crop_an"),
    Field<FlagText, &CVideoItemPlace::m_pixAlign>::Row(L"pixalign", &item_refresh::Render),
    {L"resolution", &GetResolution, nullptr},
    {L"resolutionaspect", &GetResolutionAspect, nullptr},
    {L"resolutionideal", &GetResolutionIdeal, nullptr},
    Row{L"zorder", &GetZOrder, &SetZOrder}.Takes(value_kind::Number().Or(L"+ -")),
    Field<FlagText, &CVideoItemPlace::m_lockMove>::Row(L"lockmove", &item_refresh::Views),
    Field<FlagText, &CVideoItemPlace::m_keepAr>::Row(L"keep_ar", &item_refresh::Transform),
    RotationRow<&RotateXOf>::Make(L"rotate_x"),
    RotationRow<&RotateYOf>::Make(L"rotate_y"),
    Field<IntText, &CVideoItemPlace::m_rotateXAn>::Row(L"rotate_x_an"),
    Field<IntText, &CVideoItemPlace::m_rotateYAn>::Row(L"rotate_y_an"),
    RotationRow<&RotateZOf>::Make(L"rotate_z"),
    RotationRow<&RotateCanvasOf>::Make(L"rotate_canvas"),
    Field<FloatText, &CVideoItemPlace::m_offsetX>::Row(L"offset_x", &item_refresh::Transform),
    Field<FloatText, &CVideoItemPlace::m_offsetY>::Row(L"offset_y", &item_refresh::Transform),
    Row{L"pos_bounds", &RectRow<&BoundsOf>::Get, &RectRow<&BoundsOf>::Set}.Takes(kRectangle),
    Row{L"size_bounds", &GetSizeBounds, &SetSizeBounds}.Takes(value_kind::List(2, L"width,height")),
    Field<IntText, &CVideoItemPlace::m_pan>::Row(L"pan", &RefreshPanorama),
    {L"pan_config", &GetPanConfig, &SetPanConfig},
};

} // namespace item_placement_rows

ItemRows ItemPlacementRows() { return item_placement_rows::kRows; }
