// The source's grouped names: remembered device settings ("global:"), statistics,
// the sync group, run-time queries and device dialogs; the device controls are
// in DeviceControls.cpp.
#include <vfwmsgs.h>

#include <algorithm>

#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "interfaces/FileInformation.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/CorvixMavrenSyncXML.h"
#include "sources/AssociatedAudio.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/PropertyTable.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/SourceQuery.h"
#include "sources/SourceQueries.h"
#include "sources/VideoItemCefBrowserCB.h"
#include "sources/VideoSource.h"

namespace {

bool IsDeviceSource(const CVideoSource& source) { return wcscmp(source.GetSourceKind(), L"moniker") == 0; }

// --- "global:": the device's remembered settings.

struct GlobalQuery {
    CVideoSource& source;
    CVideoPlaceGlobalCam& record;
};

HRESULT SetFrameTime(GlobalQuery& query, CString& value, const PropertyRequest&)
{
    constexpr int64_t kShortestFrameTime = 100000;  // 100 frames a second
    query.record.m_frameTime = std::max(property_text::ParseInt64(value), kShortestFrameTime);
    return S_OK;
}

HRESULT GetSubtype(GlobalQuery& query, CString& value, const PropertyRequest&)
{
    CString text;
    FormatGuid(text, query.record.m_videoSubtype);
    if (text.IsEmpty()) return E_FAIL;
    value = text;
    return S_OK;
}

HRESULT SetSubtype(GlobalQuery& query, CString& value, const PropertyRequest&)
{
    GUID subtype{};
    RETURN_IF_FAILED(IIDFromString(value, &subtype));
    query.record.m_videoSubtype = subtype;
    return S_OK;
}

// The two error texts of the device's preloaded entry: what the graph's start
// or run reported, and the error the running graph clears.
template <CString ExtSourceEntry::*Text> HRESULT GetErrorText(GlobalQuery& query, CString& value, const PropertyRequest&)
{
    CCorvixMavrenDlg* owner = query.source.m_owner;
    CString objectId;
    query.source.MakeObjectId(objectId);
    ScopedLock lock(owner->m_preloadedSourceLock);
    const auto found = owner->m_preloadedSources.find(objectId);
    value = found == owner->m_preloadedSources.end() ? CString(L"unavailable") : found->second.*Text;
    return S_OK;
}

// A field of the record, reached through the query.
template <class Kind, auto Member> struct RecordField {
    static HRESULT Get(GlobalQuery& query, CString& value, const PropertyRequest&)
    {
        Kind::Format(value, query.record.*Member);
        return S_OK;
    }
    static HRESULT Set(GlobalQuery& query, CString& value, const PropertyRequest&)
    {
        query.record.*Member = Kind::Parse(value);
        return S_OK;
    }
};

const PropertyRow<GlobalQuery> kGlobalNames[] = {
    {L"width", &RecordField<IntText, &CVideoPlaceGlobalCam::m_width>::Get,
     &RecordField<IntText, &CVideoPlaceGlobalCam::m_width>::Set},
    {L"height", &RecordField<IntText, &CVideoPlaceGlobalCam::m_height>::Get,
     &RecordField<IntText, &CVideoPlaceGlobalCam::m_height>::Set},
    {L"frametime", &RecordField<Int64Text, &CVideoPlaceGlobalCam::m_frameTime>::Get, &SetFrameTime},
    {L"subtype", &GetSubtype, &SetSubtype},
    {L"interlaceflags", &RecordField<UIntText, &CVideoPlaceGlobalCam::m_videoInterlaceFlags>::Get,
     &RecordField<UIntText, &CVideoPlaceGlobalCam::m_videoInterlaceFlags>::Set},
    {L"xbarroute1", &RecordField<PlainText, &CVideoPlaceGlobalCam::m_xbarRoute1>::Get,
     &RecordField<PlainText, &CVideoPlaceGlobalCam::m_xbarRoute1>::Set},
    {L"xbarroute2", &RecordField<PlainText, &CVideoPlaceGlobalCam::m_xbarRoute2>::Get,
     &RecordField<PlainText, &CVideoPlaceGlobalCam::m_xbarRoute2>::Set},
    {L"camerror", &GetErrorText<&ExtSourceEntry::m_statusText>, nullptr},
    {L"camerror2", &GetErrorText<&ExtSourceEntry::m_errorText>, nullptr},
};

HRESULT GlobalSettingsQuery(SourceQuery& query, const wchar_t* rest)
{
    if (!IsDeviceSource(query.source)) return E_UNEXPECTED;
    CVideoPlaceGlobalCam* record = query.source.GetDeviceSettings();
    if (!record) return E_FAIL;
    GlobalQuery global{query.source, *record};
    return DispatchPropertyRow(kGlobalNames, global, rest, query.value, query.get, {query.name, query.level});
}

// --- "GameCap": five of the source's game-capture settings, as behind "prop:".

HRESULT GameCaptureQuery(SourceQuery& query, const wchar_t*)
{
    static const wchar_t* const kNames[] = {L"GameCapShowMouse", L"GameCapSurfSharing", L"GameCapTrackActive",
                                            L"GameCapTrackActiveFullscreen", L"GameCapHideInactive"};
    for (const wchar_t* name : kNames) {
        if (wcscmp(name, query.name) != 0) continue;
        CString full(L"prop:");
        full += name;
        return query.source.DispatchSourceProperty(full, query.value, query.get, query.level);
    }
    return kPropertyNotFound;
}

// --- "stats:"

HRESULT StatisticsQuery(SourceQuery& query, const wchar_t* rest)
{
    if (wcscmp(rest, L"frames") != 0) return kPropertyNotFound;
    if (!query.get) return E_INVALIDARG;
    if (!query.source.m_engineObject) return E_UNEXPECTED;
    LONGLONG frames = 0;
    RETURN_IF_FAILED(query.source.m_engineObject->GetInt64Parameter(BStr(L"stats\\frames"), &frames));
    property_text::FormatInt64(query.value, frames);
    return S_OK;
}

// --- "sync:"

HRESULT SetSyncState(CVideoSync& group, const CString& value)
{
    if (value == L"running") return group.IsAnyRunning() ? S_FALSE : group.RunAll();
    if (value == L"stopped") return group.IsAnyRunning() ? group.PauseAll() : S_FALSE;
    return E_INVALIDARG;
}

// The audio capture device that belongs to the source's video device.
HRESULT AssociatedAudioQuery(SourceQuery& query, const wchar_t*)
{
    return FindAssociatedAudioDevice(query.source.m_item, query.value);
}

// "1" when the device's own filter has an audio output, "0" when not.
HRESULT BuiltInAudioQuery(SourceQuery& query, const wchar_t*)
{
    const HRESULT result = HasBuiltInAudioPin(query.source.m_item);
    if (FAILED(result)) return result;
    query.value = result == S_OK ? L"1" : L"0";
    return S_OK;
}

// The process that has the device open, as the device helper names it.
HRESULT CameraProcessQuery(SourceQuery& query, const wchar_t*) { return AskDeviceHelper(query.source.m_item, query.value); }

// The device probes are read-only and ask live devices only.
template <HRESULT (*Probe)(SourceQuery&, const wchar_t*)>
HRESULT DeviceProbe(SourceQuery& query, const wchar_t* rest)
{
    if (!query.get) return E_NOTIMPL;
    if (query.source.m_type != kSourceDevice) return E_UNEXPECTED;
    return Probe(query, rest);
}

// --- Run-time queries of the content.

HRESULT DepthCameraQuery(SourceQuery& query, const wchar_t*)
{
    if (!query.get) return E_INVALIDARG;
    query.value.Format(L"%d", query.source.CanLoadInSourceFilter());
    return S_OK;
}

// The render process of the page's browser; 0 without a browser.
HRESULT PageRenderProcessQuery(SourceQuery& query, const wchar_t*)
{
    if (!query.get) return E_INVALIDARG;
    DWORD process = 0;
    if (query.source.m_pageBrowser) RETURN_IF_FAILED(query.source.m_pageBrowser->GetRenderProcessId(&process));
    query.value.Format(L"%u", unsigned(process));
    return S_OK;
}

// What the file-information object tells of a file kind's path.
HRESULT FileInfoQuery(SourceQuery& query, const wchar_t*)
{
    if (!query.get) return E_INVALIDARG;
    if (!HasMediaPath(VideoSourceType(query.source.m_type))) return E_NOTIMPL;
    ComPtr<IFileInformation> information;
    RETURN_IF_FAILED(information.CreateInstance(CLSID_FileInformation, nullptr, CLSCTX_ALL));
    BStr text;
    RETURN_IF_FAILED(information->GetFileInformation(BStr(query.source.m_item), text.Put()));
    query.value = text.ToString();
    return S_OK;
}

HRESULT SyncGroupQuery(SourceQuery& query, const wchar_t* rest)
{
    CVideoSource& source = query.source;
    CVideoSync* group = source.m_syncGroup.Get();
    const CString name(rest);
    const bool needsGroup = name == L"position" || name == L"duration" || name == L"state" || name == L"count";
    if (needsGroup && !group) return E_UNEXPECTED;
    if (name == L"position") {
        if (!query.get) return group->Seek(property_text::ParseInt64(query.value));
        property_text::FormatInt64(query.value, group->GetGraphTime());
        return S_OK;
    }
    if (name == L"state") {
        if (!query.get) return SetSyncState(*group, query.value);
        query.value = group->IsAnyRunning() ? L"running" : L"stopped";
        return S_OK;
    }
    const bool known = needsGroup || name == L"syncable" || name == L"list";
    if (!known) return kPropertyNotFound;
    if (!query.get) return E_INVALIDARG;
    if (name == L"duration") property_text::FormatInt64(query.value, group->GetLatestTime());
    else if (name == L"count") property_text::FormatInt(query.value, int32_t(group->GetCount()));
    else if (name == L"syncable") property_text::FormatFlag(query.value, source.m_positionTracking);
    else return FormatJoinableSyncGroups(source, query.value);
    return S_OK;
}

// --- Run-time queries.

HRESULT ItemListQuery(SourceQuery& query, const wchar_t*)
{
    if (!query.get) return E_INVALIDARG;
    CString list, id;
    for (const CVideoItem* item : query.source.m_itemList) {
        FormatGuid(id, item->m_id);
        if (!list.IsEmpty()) list += L',';
        list += id;
    }
    query.value = list;
    return S_OK;
}

HRESULT MixerResolutionQuery(SourceQuery& query, const wchar_t*)
{
    if (!query.get) return E_INVALIDARG;
    if (!query.source.m_owner) return E_UNEXPECTED;
    property_text::FormatSize(query.value, query.source.m_owner->m_settings.RenderSize());
    return S_OK;
}

HRESULT ScreenResolutionQuery(SourceQuery& query, const wchar_t*)
{
    if (!query.get) return E_INVALIDARG;
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    query.value.Format(L"%d,%d,%d,%d", left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                       top + GetSystemMetrics(SM_CYVIRTUALSCREEN));
    return S_OK;
}

// --- Device dialogs.

// The graph of a device's preloaded object: the first object it holds that is one.
ComPtr<IGraphBuilderEngine> PreloadedDeviceGraph(CVideoSource& source)
{
    ComPtr<IGraphBuilderEngine> graph;
    CCorvixMavrenDlg* owner = source.m_owner;
    if (!owner || !IsDeviceSource(source)) return graph;
    CString objectId;
    source.MakeObjectId(objectId);
    ScopedLock lock(owner->m_preloadedSourceLock);
    const auto found = owner->m_preloadedSources.find(objectId);
    if (found == owner->m_preloadedSources.end()) return graph;
    for (const ComPtr<IUnknown>& object : found->second.m_objects)
        if (object && SUCCEEDED(object.As(graph))) break;
    return graph;
}

HRESULT DeviceDialogQuery(SourceQuery& query, const wchar_t* rest)
{
    if (!query.get) return E_INVALIDARG;
    const ComPtr<IGraphBuilderEngine> graph = DeviceDialogGraph(query.source);
    if (!graph) return E_UNEXPECTED;
    query.value.Format(L"%u", unsigned(IsolationGraphPropertyCall(graph, rest, nullptr, 0)));
    return S_OK;
}

// --- The groups, in the order they are recognised.

struct QueryGroup {
    const wchar_t* prefix;
    bool wholeName;  // the name must equal the prefix
    HRESULT (*handler)(SourceQuery& query, const wchar_t* rest);
};

// A name of a group that the group does not know: the item's names are tried next.
HRESULT UnknownName(SourceQuery&, const wchar_t*) { return kPropertyNotFound; }

// The load state the page's callback keeps.
HRESULT PageLoadStatusQuery(SourceQuery& query, const wchar_t*)
{
    if (!query.get) return E_INVALIDARG;
    RETURN_HR_IF_NULL(NTE_NOT_SUPPORTED, query.source.m_pageCallback);
    static const wchar_t* const kStates[] = {L"unknown", L"not_loaded", L"loaded", L"load_error"};
    const int32_t state = query.source.m_pageCallback->GetLoadState();
    query.value = kStates[state >= 1 && state <= 3 ? state : 0];
    return S_OK;
}

const QueryGroup kQueryGroups[] = {
    {L"global:", false, &GlobalSettingsQuery},
    {L"GameCap", false, &GameCaptureQuery},
    {L"stats:", false, &StatisticsQuery},
    {L"sync:", false, &SyncGroupQuery},
    {L"dlgsupported:", false, &DeviceDialogQuery},
    {L"itemlist", true, &ItemListQuery},
    {L"mixerresolution", true, &MixerResolutionQuery},
    {L"screenresolution", true, &ScreenResolutionQuery},
    {L"elgato", false, [](SourceQuery& q, const wchar_t*) { return CaptureCardQuery(q); }},
    {L"checkrealsenseavailable", true, &DepthCameraQuery},
    {L"BrowserRenderPID", true, &PageRenderProcessQuery},
    {L"BrowserLoadStatus", true, &PageLoadStatusQuery},
    {L"Browser", false, &UnknownName},
    {L"FileInfo", true, &FileInfoQuery},
    {L"IAMCameraControl:", false, &CameraControlQuery},
    {L"IAMVideoProcAmp:", false, &VideoProcAmpQuery},
    {L"IAMCrossbar_1:", false, [](SourceQuery& q, const wchar_t* rest) { return CrossbarQuery(q, rest, 1); }},
    {L"IAMCrossbar_2:", false, [](SourceQuery& q, const wchar_t* rest) { return CrossbarQuery(q, rest, 2); }},
    {L"LiveSrcExt:", false, [](SourceQuery& q, const wchar_t*) { return ExtensionUnitQuery(q); }},
    {L"LiveSrcFormats", true, [](SourceQuery& q, const wchar_t*) { return StreamFormatsQuery(q); }},
    {L"utils:detectassocaud", true, &DeviceProbe<&AssociatedAudioQuery>},
    {L"utils:detectbuiltinaud", true, &DeviceProbe<&BuiltInAudioQuery>},
    {L"utils:detectcamactiveprocess", true, &DeviceProbe<&CameraProcessQuery>},
    {L"utils:", false, &UnknownName},
};

} // namespace

HRESULT CVideoSource::DispatchSourceQuery(const wchar_t* name, CString& value, int get, int level)
{
    if (!name) return kPropertyNotFound;
    SourceQuery query{*this, name, value, get, level};
    for (const QueryGroup& group : kQueryGroups) {
        const size_t length = wcslen(group.prefix);
        if (wcsncmp(name, group.prefix, length) != 0) continue;
        if (group.wholeName && name[length] != L'\0') continue;
        return group.handler(query, name + length);
    }
    // Last, the source's plug-in; it answers kPropertyNotFound for names it lacks.
    if (m_plugin) return m_plugin->CallProperty(name, value, get != 0);
    return kPropertyNotFound;
}

HRESULT FormatJoinableSyncGroups(CVideoSource& source, CString& xml)
{
    // The groups of the syncable sources in the scenes that show this source, each
    // once, in the order last met; this source's own group is left out.
    std::vector<CVideoSync*> groups;
    for (const CVideoItem* item : source.m_itemList) {
        if (!item->m_scene) continue;
        for (const ComPtr<CVideoItem>& other : item->m_scene->m_items) {
            CVideoSource* shown = other->GetSource();
            CVideoSync* group = shown ? shown->m_syncGroup.Get() : nullptr;
            if (!group || !shown->m_positionTracking) continue;
            std::erase(groups, group);
            groups.push_back(group);
        }
    }
    std::erase(groups, source.m_syncGroup.Get());

    CCorvixMavrenSyncXML list;
    for (const CVideoSync* group : groups) {
        CString id, owner;
        FormatGuid(id, group->m_id);
        if (id.IsEmpty()) continue;
        group->GetFirstSourceName(owner);
        list.m_groups.emplace_back(id, owner);
    }
    return WriteRecordXml(list, L"objects", xml);
}

ComPtr<IGraphBuilderEngine> DeviceDialogGraph(CVideoSource& source)
{
    if (IGraphBuilderEngine* graph = source.GetRunningGraph()) return ComPtr<IGraphBuilderEngine>(graph);
    return PreloadedDeviceGraph(source);
}

HRESULT IsolationGraphPropertyCall(IGraphBuilderEngine* graph, const wchar_t* nodeName, HWND owner, DWORD flags)
{
    RETURN_HR_IF_NULL(E_POINTER, graph);
    HRESULT hr = E_FAIL;
    ComPtr<IUnknown> node;
    ComPtr<IGraphBuilderEngine> isolation;
    if (SUCCEEDED(graph->GetNode(BStr(L"video_isolation_graph"), node.Put())) && node &&
        SUCCEEDED(node.As(isolation)))
        hr = isolation->PropertyCall(BStr(nodeName), owner, flags);
    if (hr >= 0) return hr;
    if (hr != VFW_E_CANNOT_CONNECT) return graph->PropertyCall(BStr(nodeName), owner, flags);
    // The device would not connect again: restart the graph; the caller then
    // sends the source "reconnect".
    graph->SetParameter(BStr(L"state\\state"), BStr(L"stopped"));
    graph->Rebuild(nullptr);
    graph->SetParameter(BStr(L"state\\state"), BStr(L"running"));
    return VFW_E_CANNOT_CONNECT;
}
