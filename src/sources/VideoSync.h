// CVideoSync: a sync group, the media sources that play in step. The group keeps
// their graphs in one run state and on one timeline; a source holds its group,
// the group only lists the sources (each source leaves the list before it goes).
//
// The UI thread changes the list and the members' graphs; the composition thread
// reads the graph times of a stinger's group. Both meet at the group's own lock,
// a leaf lock: it is held only to change the list or a member's graph and to copy
// the graphs out, never while a graph is called.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "interfaces/GraphBuilderEngine.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"
#include "platform/Unknown.h"

class CVideoSource;

class CVideoSync : public IUnknown, public CUnknown {
public:
    // An empty group with a fresh id.
    CVideoSync();
    CORVIX_DECLARE_IUNKNOWN

    // The name of the first source; empty when the group has none.
    void GetFirstSourceName(CString& name) const;
    // The largest graph time of the members after they refreshed their
    // statistics; 0 for an empty group. Safe on the composition thread.
    int64_t GetGraphTime() const;
    // The largest media length the members' graphs report; 0 for none.
    int64_t GetLatestTime() const;
    // True when any member's graph reads "running"; a failed read is "stopped".
    bool IsAnyRunning() const;
    HRESULT PauseAll();
    // Runs every member from one reference-clock time: 'start', or the time at
    // which the first member's graph started. A pending resync first stops them
    // all on the group's graph time; a member behind its "InPoint" moves to it.
    // S_FALSE when the group is empty or a member runs already.
    HRESULT RunAll(std::optional<int64_t> start = std::nullopt);
    // Pauses, moves every member to 'time' and runs again when one ran; the
    // result of the move.
    HRESULT Seek(int64_t time);
    // Every member's items are ready, then its graph moves to 'time'.
    HRESULT SetGraphTime(int64_t time);
    // "state\complete" = value on every graph.
    HRESULT SetComplete(int32_t value);
    // Joins a source: with a group that has members, all pause on the group's
    // time and run again together when any ran.
    void AddSource(CVideoSource* source);
    // Removes every entry of the source.
    void RemoveSource(CVideoSource* source);
    size_t GetCount() const;
    // A member's graph changes here, so that a copy in progress never sees half
    // of it; what 'slot' held is handed back to be released outside the lock.
    ComPtr<IGraphBuilderEngine> ExchangeMemberGraph(ComPtr<IGraphBuilderEngine>& slot, IGraphBuilderEngine* graph);

    GUID m_id = GUID_NULL;
    int32_t m_resyncPending = 0;  // the next RunAll first puts every member on one time

private:
    struct Member {
        CVideoSource* source;
        ComPtr<IGraphBuilderEngine> graph;
    };
    // The members and their graphs as they are now.
    std::vector<Member> Members() const;

    mutable CriticalSection m_lock;
    std::vector<CVideoSource*> m_sources;  // in joining order; no references
};

// A source's membership of a sync group: holds the group and keeps the source in
// its list; leaving (another group, none, or the source going) takes it out. The
// UI thread joins; other threads take a reference with Hold.
class CSyncGroupLink {
public:
    explicit CSyncGroupLink(CVideoSource* source) : m_source(source) {}
    ~CSyncGroupLink() { Join(nullptr); }
    CSyncGroupLink(const CSyncGroupLink&) = delete;
    CSyncGroupLink& operator=(const CSyncGroupLink&) = delete;

    void Join(CVideoSync* group);
    // UI thread only: the group without a new reference.
    CVideoSync* Get() const { return m_group.Get(); }
    // Any thread: the group with a reference of its own.
    ComPtr<CVideoSync> Hold() const;

private:
    CVideoSource* const m_source;
    mutable CriticalSection m_lock;  // leaf: guards m_group only
    ComPtr<CVideoSync> m_group;
};
