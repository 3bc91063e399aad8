// Groups (items whose source shows a nested scene of their own), the items'
// z-order numbers and the reordering of a scene by a list of item ids.
#include <algorithm>
#include <map>
#include <vector>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"
#include "mainwindow/CorvixMavrenView.h"

namespace {

// A comma-separated id list; 'trim' takes white space off the ends first.
std::vector<CString> SplitIds(const wchar_t* ids, bool trim)
{
    CString text(ids);
    if (trim) text.Trim();
    std::vector<CString> pieces;
    if (!text.IsEmpty()) SplitToVector(pieces, text, L',');
    return pieces;
}

bool IsGroup(const CVideoItem& item)
{
    const CVideoSource* source = item.GetSource();
    return source && source->m_type == kSourceNestedScene;
}

bool Holds(const CVideoItemList& items, const CVideoItem* item)
{
    return std::any_of(items.begin(), items.end(), [item](const ComPtr<CVideoItem>& entry) { return entry.Get() == item; });
}

void SortByZOrder(CVideoItemList& items)
{
    items.sort([](const ComPtr<CVideoItem>& a, const ComPtr<CVideoItem>& b) { return a->m_zOrder < b->m_zOrder; });
}

// The item keeps what it shows now as its position: a running animation ends in place.
void SettleForMove(CVideoItem& item)
{
    if (item.m_holdsSourceUse) {
        float shown[4];
        item.GetAnimatedRect(shown);
        item.SetEffectiveRectFromScene(shown);
    }
    item.m_keepAr = 0;
}

CString ItemIdText(const CVideoItem& item)
{
    CString id;
    FormatGuid(id, item.m_id);
    return id;
}

} // namespace

void CVideoPlaceConfig::RenumberItems()
{
    int32_t position = 0;
    for (const ComPtr<CVideoItem>& item : m_items) item->m_zOrder = position++;
    NoteShowChanged();
}

HRESULT CVideoPlaceConfig::ResolveItemsToGroup(ComPtr<CVideoItem>& group, CVideoItemList& items, const wchar_t* ids,
                                               bool intoExisting)
{
    group.Reset();
    items.clear();
    for (const CString& id : SplitIds(ids, true)) {
        ComPtr<CVideoItem> item;
        RETURN_HR_IF(E_INVALIDARG, !FindItemById(item, id, false) || !item->GetSource());
        if (!IsGroup(*item)) {
            items.push_back(item);
            continue;
        }
        // Only an existing group takes items, and only one.
        RETURN_HR_IF(E_INVALIDARG, !intoExisting || group);
        group = item;
    }
    if (intoExisting) RETURN_HR_IF(E_INVALIDARG, !group || !NestedSceneOf(*group));
    return S_OK;
}

HRESULT CVideoPlaceConfig::CanGroupItems(const wchar_t* ids, bool intoExisting)
{
    ComPtr<CVideoItem> group;
    CVideoItemList items;
    RETURN_IF_FAILED(ResolveItemsToGroup(group, items, ids, intoExisting));
    return items.empty() ? E_INVALIDARG : S_OK;
}

HRESULT CVideoPlaceConfig::GroupItems(const ItemAddParams& params, const wchar_t* ids, bool intoExisting,
                                      ComPtr<CVideoItem>& group)
{
    CVideoItemList items;
    RETURN_IF_FAILED(ResolveItemsToGroup(group, items, ids, intoExisting));
    if (m_owner) RETURN_IF_FAILED(m_owner->m_scenes.CheckGroupNesting(this, 1 + CVideoPlacementXML::GroupNestingOfItems(items)));
    RenumberItems();
    SortByZOrder(items);

    if (!group) {
        // The new group lands directly above the topmost listed item (or the
        // item whose number the caller gives).
        ItemAddParams placed = params;
        if (placed.insertPosition < 0 && !items.empty()) placed.insertPosition = items.back()->m_zOrder;
        if (placed.insertPosition >= 0)
            placed.insertPosition = static_cast<int32_t>(m_items.size()) - placed.insertPosition - 1;
        RETURN_IF_FAILED(AddItem(placed, L"", L"Group", kSourceNestedScene, &group));
        group->m_keepAr = 0;
    }
    if (items.empty())
        for (CCorvixMavrenView* view : ViewsShowingScene()) view->m_video.RefreshSourcesListUnselected();
    for (const ComPtr<CVideoItem>& item : items) MoveItemIntoGroup(group.Get(), item.Get());
    return S_OK;
}

HRESULT CVideoPlaceConfig::MoveItemIntoGroup(CVideoItem* group, CVideoItem* item)
{
    ScopedLockIf lock(GetSceneLock());
    RETURN_HR_IF(E_INVALIDARG, !group || !item || group == item || !Holds(m_items, group) || !Holds(m_items, item));
    CVideoPlaceConfig* nested = NestedSceneOf(*group);
    RETURN_HR_IF_NULL(E_INVALIDARG, nested);
    const ComPtr<CVideoItem> held(item);

    SettleForMove(*item);
    // The nested scene has presets of its own: the item keeps what the current preset shows.
    item->CopyPreset(GUID_NULL, m_presetId);
    item->m_presets.clear();
    item->m_currentPreset.Reset();
    item->m_cachedPresetId = GUID_NULL;
    group->MapRectIntoNestedScene(item->m_position);
    item->m_rotateCanvas = (item->m_rotateCanvas - group->m_rotateCanvas + 360) % 360;

    m_items.remove(held);
    if (group->m_zOrder < item->m_zOrder)
        nested->m_items.push_back(held);
    else
        nested->m_items.push_front(held);
    item->BindOwnerFromSource(nested);
    for (CCorvixMavrenView* view : ViewsShowingScene()) {
        view->m_video.ForgetItem(item);
        view->m_video.RefreshSourcesListUnselected();
    }
    item->UpdateTransform();
    nested->NotifySceneChanged();
    group->UpdateTransform();
    NotifySceneChanged();
    return S_OK;
}

HRESULT CVideoPlaceConfig::MoveItemOutOfGroup(CVideoItem* group, CVideoItem* item)
{
    ScopedLockIf lock(GetSceneLock());
    RETURN_HR_IF(E_INVALIDARG, !group || !item || !Holds(m_items, group));
    CVideoPlaceConfig* nested = NestedSceneOf(*group);
    RETURN_HR_IF(E_INVALIDARG, !nested || !Holds(nested->m_items, item));
    const ComPtr<CVideoItem> held(item);

    SettleForMove(*item);
    group->MapRectOutOfNestedScene(item->m_position);
    item->m_rotateCanvas = (group->m_rotateCanvas + item->m_rotateCanvas) % 360;

    nested->m_items.remove(held);
    const auto at = std::find_if(m_items.begin(), m_items.end(), [group](const ComPtr<CVideoItem>& entry) { return entry.Get() == group; });
    m_items.insert(at, held);
    item->BindOwnerFromSource(this);
    for (CCorvixMavrenView* view : ViewsShowingScene()) view->m_video.RefreshSourcesListUnselected();
    item->UpdateTransform();
    nested->NotifySceneChanged();
    group->UpdateTransform();
    NotifySceneChanged();
    return S_OK;
}

HRESULT CVideoPlaceConfig::ResolveGroup(ComPtr<CVideoItem>& group, CVideoItemList& items, const wchar_t* ids, bool all)
{
    group.Reset();
    items.clear();
    std::vector<CString> remaining = SplitIds(ids, true);
    for (auto id = remaining.begin(); id != remaining.end(); ++id) {
        ComPtr<CVideoItem> item;
        if (!FindItemById(item, *id, false)) continue;
        RETURN_HR_IF(E_INVALIDARG, !item->GetSource());
        if (IsGroup(*item)) {
            group = item;
            remaining.erase(id);
            break;
        }
    }
    RETURN_HR_IF(E_INVALIDARG, !group || !NestedSceneOf(*group));
    CVideoPlaceConfig& nested = *NestedSceneOf(*group);

    if (all) {
        items = nested.m_items;
        if (remaining.empty()) return S_OK;
        // The rest must name exactly the group's items.
        std::vector<GUID> named;
        for (const CString& id : remaining) {
            GUID guid = GUID_NULL;
            if (FAILED(IIDFromString(id, &guid))) guid = GUID_NULL;
            named.push_back(guid);
        }
        auto isItem = [&](const GUID& guid) {
            return std::any_of(items.begin(), items.end(), [&](const ComPtr<CVideoItem>& item) { return IsEqualGUID(item->m_id, guid); });
        };
        auto isNamed = [&](const ComPtr<CVideoItem>& item) {
            return std::any_of(named.begin(), named.end(), [&](const GUID& guid) { return IsEqualGUID(item->m_id, guid); });
        };
        RETURN_HR_IF(E_INVALIDARG, !std::all_of(items.begin(), items.end(), isNamed));
        RETURN_HR_IF(E_INVALIDARG, !std::all_of(named.begin(), named.end(), isItem));
        return kAllItemsOfGroup;
    }

    if (remaining.empty()) return S_FALSE;
    while (!remaining.empty()) {
        const CString id = remaining.front();
        remaining.erase(std::remove(remaining.begin(), remaining.end(), id), remaining.end());
        ComPtr<CVideoItem> item;
        RETURN_HR_IF(E_INVALIDARG, !nested.FindItemById(item, id, false));
        items.push_back(item);
    }
    return items.size() == nested.m_items.size() ? kAllItemsOfGroup : S_OK;
}

HRESULT CVideoPlaceConfig::CanUngroupItems(const wchar_t* ids, bool all)
{
    ComPtr<CVideoItem> group;
    CVideoItemList items;
    return ResolveGroup(group, items, ids, all);
}

HRESULT CVideoPlaceConfig::UngroupItems(const ItemAddParams&, const wchar_t* ids, bool all, ComPtr<CVideoItem>& group)
{
    CVideoItemList items;
    const HRESULT resolved = ResolveGroup(group, items, ids, all);
    if (FAILED(resolved) || resolved == S_FALSE) return resolved;
    RenumberItems();
    NestedSceneOf(*group)->RenumberItems();
    SortByZOrder(items);
    if (items.empty())
        for (CCorvixMavrenView* view : ViewsShowingScene()) view->m_video.RefreshSourcesListUnselected();
    // The group stays in the scene, empty or not.
    for (const ComPtr<CVideoItem>& item : items) MoveItemOutOfGroup(group.Get(), item.Get());
    return resolved;
}

HRESULT CVideoPlaceConfig::FindGroupContainingItems(ComPtr<CVideoItem>& group, const wchar_t* ids)
{
    group.Reset();
    const std::vector<CString> listed = SplitIds(ids, true);
    RETURN_HR_IF(E_INVALIDARG, listed.empty());
    for (const ComPtr<CVideoItem>& candidate : m_items) {
        CVideoPlaceConfig* nested = NestedSceneOf(*candidate);
        if (!nested) continue;
        const bool holdsAll = std::all_of(listed.begin(), listed.end(), [nested](const CString& id) {
            ComPtr<CVideoItem> item;
            return nested->FindItemById(item, id, false);
        });
        if (holdsAll) {
            group = candidate;
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

HRESULT CVideoPlaceConfig::ReorderItems(const wchar_t* ids, int32_t& changed)
{
    NoteShowChanged();
    ScopedLockIf lock(GetSceneLock());
    // Numbers by the order of the ids that read as GUIDs; a repeated id keeps its last.
    std::map<CString, int32_t> numbers;
    int32_t next = 0;
    std::vector<CString> entries;
    if (ids && *ids) SplitToVector(entries, ids, L',');
    for (const CString& entry : entries) {
        GUID guid;
        if (FAILED(IIDFromString(entry, &guid))) continue;
        CString normal;
        FormatGuid(normal, guid);
        numbers[normal] = next++;
    }

    for (const ComPtr<CVideoItem>& item : CVideoItemList(m_items)) {
        const auto number = numbers.find(ItemIdText(*item));
        if (number != numbers.end()) {
            item->m_zOrder = number->second;
            continue;
        }
        // Not listed: the item leaves the scene.
        changed = 1;
        AnnounceItemRemoval(*item);
        RemoveItem(item.Get());
    }
    SortByZOrder(m_items);
    NotifySceneChanged();
    return S_OK;
}
