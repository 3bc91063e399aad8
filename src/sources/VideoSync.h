// CVideoSync: a sync group, the media sources that play in step. The group keeps
// their graphs in one run state; a source holds its group, the group only lists
// the sources (each source leaves the list before it goes).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/String.h"
#include "platform/Unknown.h"

class CVideoSource;

class CVideoSync : public IUnknown, public CUnknown {
public:
    CVideoSync() : CUnknown(L"video sync", nullptr) {}
    CORVIX_DECLARE_IUNKNOWN

    // The name of the first source; empty when the group has none.
    void GetFirstSourceName(CString& name) const;
    // The first source's graph time, and the latest time among the sources (100 ns).
    int64_t GetGraphTime() const;
    int64_t GetLatestTime() const;
    // True when any source's graph state is "running".
    bool IsAnyRunning() const;
    HRESULT PauseAll();
    // Starts every source's graph together ("state\run"); the re-timing of a
    // pending resync belongs to the views and joins here with them.
    HRESULT RunAll();
    // Pauses, moves every source to 'position' and resumes those that ran.
    HRESULT Seek(int64_t position);
    // Adds a source with the group paused, then resumes the sources that ran.
    void AddSource(CVideoSource* source);
    void RemoveSource(CVideoSource* source);

    GUID m_id = GUID_NULL;
    std::vector<CVideoSource*> m_sources;  // no references
};

// A source's membership of a sync group: holds the group and keeps the source in
// its list; leaving (another group, none, or the source going) takes it out.
class CSyncGroupLink {
public:
    explicit CSyncGroupLink(CVideoSource* source) : m_source(source) {}
    ~CSyncGroupLink() { Join(nullptr); }
    CSyncGroupLink(const CSyncGroupLink&) = delete;
    CSyncGroupLink& operator=(const CSyncGroupLink&) = delete;

    void Join(CVideoSync* group);
    CVideoSync* Get() const { return m_group.Get(); }

private:
    CVideoSource* const m_source;
    ComPtr<CVideoSync> m_group;
};
