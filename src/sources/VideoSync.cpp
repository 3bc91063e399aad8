#include "sources/VideoSync.h"

#include <algorithm>

#include "core/StringHelpers.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "sources/GraphAccess.h"
#include "sources/VideoSource.h"

namespace {

const wchar_t kStatePath[] = L"state\\state";
const wchar_t kGraphTimePath[] = L"stats\\graphtime";

bool IsRunning(const CVideoSource* source) { return ReadGraphText(source->m_sourceGraph.Get(), kStatePath) == L"running"; }

} // namespace

void CVideoSync::GetFirstSourceName(CString& name) const
{
    name = m_sources.empty() ? CString() : m_sources.front()->CVideoSourcePlace::m_name;
}

int64_t CVideoSync::GetGraphTime() const
{
    return m_sources.empty() ? 0 : ParseInt64(ReadGraphText(m_sources.front()->m_sourceGraph.Get(), kGraphTimePath));
}

int64_t CVideoSync::GetLatestTime() const
{
    int64_t latest = 0;
    for (const CVideoSource* source : m_sources)
        latest = std::max<int64_t>(latest, ParseInt64(ReadGraphText(source->m_sourceGraph.Get(), kGraphTimePath)));
    return latest;
}

bool CVideoSync::IsAnyRunning() const
{
    return std::any_of(m_sources.begin(), m_sources.end(), IsRunning);
}

HRESULT CVideoSync::PauseAll()
{
    HRESULT result = S_OK;
    for (CVideoSource* source : m_sources) {
        const HRESULT hr = SetGraphText(source->m_sourceGraph.Get(), kStatePath, L"paused");
        if (FAILED(hr)) result = hr;
    }
    return result;
}

HRESULT CVideoSync::RunAll()
{
    HRESULT result = S_OK;
    for (CVideoSource* source : m_sources) {
        const HRESULT hr = SetGraphText(source->m_sourceGraph.Get(), L"state\\run", L"1");
        if (FAILED(hr)) result = hr;
    }
    return result;
}

// The sources whose graphs run now.
static std::vector<CVideoSource*> RunningSources(const std::vector<CVideoSource*>& sources)
{
    std::vector<CVideoSource*> running;
    for (CVideoSource* source : sources)
        if (IsRunning(source)) running.push_back(source);
    return running;
}

static HRESULT ResumeSources(const std::vector<CVideoSource*>& sources)
{
    for (CVideoSource* source : sources) RETURN_IF_FAILED(SetGraphText(source->m_sourceGraph.Get(), kStatePath, L"running"));
    return S_OK;
}

HRESULT CVideoSync::Seek(int64_t position)
{
    const std::vector<CVideoSource*> running = RunningSources(m_sources);
    RETURN_IF_FAILED(PauseAll());
    CString text;
    text.Format(L"%I64d", position);
    for (CVideoSource* source : m_sources) RETURN_IF_FAILED(SetGraphText(source->m_sourceGraph.Get(), kGraphTimePath, text));
    return ResumeSources(running);
}

void CVideoSync::AddSource(CVideoSource* source)
{
    const std::vector<CVideoSource*> running = RunningSources(m_sources);
    PauseAll();
    m_sources.push_back(source);
    ResumeSources(running);
}

void CVideoSync::RemoveSource(CVideoSource* source)
{
    std::erase(m_sources, source);
}

void CSyncGroupLink::Join(CVideoSync* group)
{
    if (group == m_group.Get()) return;
    ComPtr<CVideoSync> joined(group);  // held before the old group may go
    if (m_group) m_group->RemoveSource(m_source);
    m_group = std::move(joined);
    if (m_group) m_group->AddSource(m_source);
}
