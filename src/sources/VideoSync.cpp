#include "sources/VideoSync.h"

#include <rpc.h>

#include <algorithm>
#include <utility>

#include "core/StringHelpers.h"
#include "platform/HResult.h"
#include "sources/GraphAccess.h"
#include "sources/VideoSource.h"

namespace {

const wchar_t kStatePath[] = L"state\\state";
const wchar_t kRunPath[] = L"state\\run";
const wchar_t kCompletePath[] = L"state\\complete";
const wchar_t kUpdatePath[] = L"stats\\update";
const wchar_t kGraphTimePath[] = L"stats\\graphtime";

CString TimeText(int64_t time) { return FormatString(L"%I64d", time); }

bool IsRunning(IGraphBuilderEngine* graph)
{
    CString state;
    return SUCCEEDED(GetGraphText(graph, kStatePath, state)) && state == L"running";
}

// The graph's current media time after it refreshed its statistics.
int64_t ReadGraphTime(IGraphBuilderEngine* graph)
{
    SetGraphText(graph, kUpdatePath, L"1");
    return ParseInt64(ReadGraphText(graph, kGraphTimePath));
}

} // namespace

CVideoSync::CVideoSync() : CUnknown(L"video sync", nullptr)
{
    if (::UuidCreate(&m_id) != RPC_S_OK) m_id = GUID_NULL;
}

std::vector<CVideoSync::Member> CVideoSync::Members() const
{
    std::vector<Member> members;
    ScopedLock lock(m_lock);
    members.reserve(m_sources.size());
    for (CVideoSource* source : m_sources) members.push_back({source, source->m_sourceGraph});
    return members;
}

size_t CVideoSync::GetCount() const
{
    ScopedLock lock(m_lock);
    return m_sources.size();
}

ComPtr<IGraphBuilderEngine> CVideoSync::ExchangeMemberGraph(ComPtr<IGraphBuilderEngine>& slot,
                                                            IGraphBuilderEngine* graph)
{
    ComPtr<IGraphBuilderEngine> replaced(graph);
    ScopedLock lock(m_lock);
    std::swap(slot, replaced);
    return replaced;
}

void CVideoSync::GetFirstSourceName(CString& name) const
{
    ScopedLock lock(m_lock);
    name = m_sources.empty() ? CString() : m_sources.front()->CVideoSourcePlace::m_name;
}

int64_t CVideoSync::GetGraphTime() const
{
    int64_t largest = 0;
    for (const Member& member : Members())
        if (member.graph) largest = std::max(largest, ReadGraphTime(member.graph.Get()));
    return largest;
}

int64_t CVideoSync::GetLatestTime() const
{
    int64_t latest = 0;
    for (const Member& member : Members()) {
        LONGLONG length = 0;
        if (member.graph && SUCCEEDED(member.graph->GetDuration(&length))) latest = std::max<int64_t>(latest, length);
    }
    return latest;
}

bool CVideoSync::IsAnyRunning() const
{
    const std::vector<Member> members = Members();
    return std::any_of(members.begin(), members.end(),
                       [](const Member& member) { return member.graph && IsRunning(member.graph.Get()); });
}

HRESULT CVideoSync::PauseAll()
{
    for (const Member& member : Members()) SetGraphText(member.graph.Get(), kStatePath, L"paused");
    return S_OK;
}

HRESULT CVideoSync::SetComplete(int32_t value)
{
    const CString text = FormatString(L"%d", value);
    for (const Member& member : Members()) SetGraphText(member.graph.Get(), kCompletePath, text);
    return S_OK;
}

HRESULT CVideoSync::SetGraphTime(int64_t time)
{
    const CString text = TimeText(time);
    for (const Member& member : Members()) {
        member.source->NotifyItemsReady();
        SetGraphText(member.graph.Get(), kGraphTimePath, text);
    }
    return S_OK;
}

HRESULT CVideoSync::RunAll(std::optional<int64_t> start)
{
    if (GetCount() == 0 || IsAnyRunning()) return S_FALSE;
    if (std::exchange(m_resyncPending, 0)) {
        PauseAll();
        const int64_t time = GetGraphTime();
        for (const Member& member : Members()) SetGraphText(member.graph.Get(), kStatePath, L"stopped");
        SetGraphTime(time);
    }
    for (const Member& member : Members()) {
        CVideoSource& source = *member.source;
        source.NotifyItemsReady();
        IGraphBuilderEngine* graph = member.graph.Get();
        if (!graph) continue;
        // The run-time reading, apart from the remembered position the presentation keeps.
        source.m_lastGraphTime = ReadGraphTime(graph);
        if (source.m_lastGraphTime < source.m_inPoint) {
            SetGraphText(graph, kGraphTimePath, TimeText(source.m_inPoint));
            source.m_lastGraphTime = source.m_inPoint;
        }
        if (start) {
            SetGraphText(graph, kRunPath, TimeText(*start));
            continue;
        }
        SetGraphText(graph, kStatePath, L"running");
        // The first graph's start becomes everybody's.
        CString started;
        if (SUCCEEDED(GetGraphText(graph, kRunPath, started)) && ParseInt64(started) >= 1) start = ParseInt64(started);
    }
    return S_OK;
}

HRESULT CVideoSync::Seek(int64_t time)
{
    const bool ran = IsAnyRunning();
    PauseAll();
    const HRESULT moved = SetGraphTime(time);
    if (ran) RunAll();
    return moved;
}

void CVideoSync::AddSource(CVideoSource* source)
{
    size_t before = 0;
    {
        ScopedLock lock(m_lock);
        before = m_sources.size();
    }
    int64_t time = 0;
    bool wasRunning = false;
    if (before >= 1) {
        time = GetGraphTime();
        wasRunning = IsAnyRunning();
        m_resyncPending = 1;
    }
    {
        ScopedLock lock(m_lock);
        m_sources.push_back(source);
    }
    if (before == 0) {
        wasRunning = IsAnyRunning();
        if (!wasRunning) m_resyncPending = 1;
    }
    PauseAll();
    if (before >= 1) {
        const bool stillRunning = IsAnyRunning();
        PauseAll();
        SetGraphTime(time);
        if (stillRunning) RunAll();
    }
    if (wasRunning) RunAll();
}

void CVideoSync::RemoveSource(CVideoSource* source)
{
    ScopedLock lock(m_lock);
    std::erase(m_sources, source);
}

ComPtr<CVideoSync> CSyncGroupLink::Hold() const
{
    ScopedLock lock(m_lock);
    return m_group;
}

void CSyncGroupLink::Join(CVideoSync* group)
{
    if (group == m_group.Get()) return;
    ComPtr<CVideoSync> left(group);  // held before the old group may go
    {
        ScopedLock lock(m_lock);
        std::swap(m_group, left);
    }
    if (left) left->RemoveSource(m_source);
    if (group) group->AddSource(m_source);
}
