#include "scenes/VideoPlaceConfig.h"

#include <algorithm>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "model/RecordCollections.h"
#include "model/ReferenceCountedRecord.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"
#include "mainwindow/CorvixMavrenView.h"

CVideoPlaceConfig::CVideoPlaceConfig() : CUnknown(L"scene", nullptr)
{
    CoCreateGuid(&m_id);
}

CVideoPlaceConfig::~CVideoPlaceConfig()
{
    RemoveAllItems();
    m_listeners.clear();
    m_presets.clear();
}

HRESULT CVideoPlaceConfig::CreateInstance(ComPtr<CVideoPlaceConfig>& place)
{
    return CreateRecordInstance(place, [](CVideoPlaceConfig&) { return S_OK; });
}

void CVideoPlaceConfig::BindOwner(CCorvixMavrenDlg* owner)
{
    m_owner = owner;
    for (const ComPtr<CVideoItem>& item : m_items) item->BindOwnerFromSource(this);
}

bool CVideoPlaceConfig::LeftOutOf(const CXMLSerializeContext& context) const
{
    const auto kept = context.GetOptions().find(CString(kLeftOutScenesOption));
    if (kept == context.GetOptions().end()) return false;
    CString id;
    FormatGuid(id, m_id);
    return kept->second.Find(id) >= 0;
}

bool CVideoPlaceConfig::Serialize(CXMLSerializeContext& context)
{
    const bool loading = context.IsLoading();
    if (!loading && LeftOutOf(context)) return true;
    context.ExchangeField(L"name", m_name, L"");
    if (loading) {
        GUID fresh = GUID_NULL;
        CoCreateGuid(&fresh);
        m_id = fresh;
        context.Child(L"id", CXMLSerializeContext::kAttribute).ExchangeGuid(m_id);
    } else {
        context.ExchangeField(L"id", m_id, GUID_NULL);
    }
    context.ExchangeField(L"preset_id", m_presetId, GUID_NULL);
    context.ExchangeField(L"preset_trtime", m_presetTransitionTime, 0);
    context.ExchangeField(L"preset_trfunc", m_presetTransitionCurve, L"");
    context.ExchangeField(L"defpos", m_defaultPosition, 0);
    if (context.HasOption(L"stats")) {
        context.ExchangeField(L"FramesRendered", m_framesRendered, 0);
        context.ExchangeField(L"FramesPresented", m_framesPresented, 0);
    }
    bool result = ExchangeSceneItemList(m_items, context, L"item");
    if (loading)
        for (const ComPtr<CVideoItem>& item : m_items) item->BindOwnerFromSource(this);
    result = ExchangeScenePresetList(m_presets, context, L"preset") && result;
    context.ExchangeField(L"trid", m_transitionId, L"");
    context.ExchangeField(L"trtime", m_transitionTime, 0);
    return result;
}

bool ExchangeSceneItemList(CVideoItemList& items, CXMLSerializeContext& context, const wchar_t* name)
{
    auto exchange = [](CXMLSerializeContext& child, ComPtr<CVideoItem>& item) { return child.ExchangeObject(*item); };
    if (!context.IsLoading()) return collection_detail::ForEachEntry(context, name, items, exchange);

    items.clear();
    const size_t count = collection_detail::EntryCount(context, name);
    bool whole = true;
    for (size_t index = 0; index < count; ++index) {
        ComPtr<CVideoItem> item;
        if (FAILED(CreateVideoItem(item)) || !item) {
            items.clear();
            return true;
        }
        CXMLSerializeContext child = context.Child(collection_detail::EntryName(name, index));
        // An item not read whole keeps what was read, and the items after it load:
        // nothing of the document is lost, but the scene answers that it is not whole.
        if (!exchange(child, item)) {
            CString id;
            FormatGuid(id, item->m_id);
            LogPrintf(L"Scene item %d (%s) was not read whole", int(index), id);
            whole = false;
        }
        items.push_back(std::move(item));
    }
    return whole;
}

bool CVideoPlaceConfig::GetItemsBounds(float bounds[4]) const
{
    if (m_items.empty()) {
        const float unit[4] = {0, 0, 1, 1};
        std::copy(unit, unit + 4, bounds);
        return false;
    }
    bool first = true;
    for (const ComPtr<CVideoItem>& item : m_items) {
        float rect[4];
        item->GetEffectiveRect(rect);
        if (first) std::copy(rect, rect + 4, bounds);
        bounds[0] = std::min(bounds[0], rect[0]);
        bounds[1] = std::min(bounds[1], rect[1]);
        bounds[2] = std::max(bounds[2], rect[2]);
        bounds[3] = std::max(bounds[3], rect[3]);
        first = false;
    }
    return true;
}

CVideoPlaceConfig* CVideoPlaceConfig::GetHoldingScene() const
{
    return m_owner ? m_owner->m_scenes.m_holdingScene.Get() : nullptr;
}

void CVideoPlaceConfig::RemoveAllItems()
{
    NoteShowChanged();
    CVideoPlaceConfig* holding = GetHoldingScene();
    while (!m_items.empty()) {
        const ComPtr<CVideoItem> item = std::move(m_items.front());
        m_items.pop_front();
        item->Deactivate();
        // Items that outlive the scene (held by a view or a page) must not point back at it.
        item->BindOwnerFromSource(holding != this ? holding : nullptr);
    }
}

bool CVideoPlaceConfig::FindItemByGuid(ComPtr<CVideoItem>& found, const GUID& id, bool searchGroups)
{
    found.Reset();
    for (const ComPtr<CVideoItem>& item : m_items) {
        if (IsEqualGUID(item->m_id, id)) {
            found = item;
            return true;
        }
        const CVideoSource* source = item->GetSource();
        if (!searchGroups || !source || source->m_type != kSourceNestedScene || !source->m_nestedScene) continue;
        // One level down only: a group inside the group is not searched.
        if (source->m_nestedScene->FindItemByGuid(found, id, false)) return true;
    }
    return false;
}

bool CVideoPlaceConfig::FindItemById(ComPtr<CVideoItem>& found, const wchar_t* id, bool searchGroups)
{
    found.Reset();
    GUID guid = GUID_NULL;
    if (!id || FAILED(IIDFromString(id, &guid))) return false;
    return FindItemByGuid(found, guid, searchGroups);
}

int CVideoPlaceConfig::FindSceneSourceItem(ComPtr<CVideoItem>& groupItem, const CVideoItem* item)
{
    groupItem.Reset();
    if (!item || !item->m_scene || item->m_scene == this) return 0;
    for (const ComPtr<CVideoItem>& candidate : m_items) {
        const CVideoSource* source = candidate->GetSource();
        if (source && source->m_type == kSourceNestedScene && source->m_nestedScene.Get() == item->m_scene) {
            groupItem = candidate;
            return 1;
        }
    }
    return 0;
}
