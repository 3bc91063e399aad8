// CSourceMatcher: which source a source read from a document is. Sources are
// known by their id, and device and external sources (those with a source kind)
// also by their type and their path with letter case ignored: two of them
// known under one type and path are one source whatever ids they were saved
// with. Other sources of one path (two pictures of one file) stay apart.
#pragma once

#include <map>

#include "platform/ComPtr.h"
#include "platform/String.h"
#include "sources/VideoSource.h"

class CSourceMatcher {
public:
    // Knows the source under its id, unless a source is known under it already,
    // and under its type and path likewise.
    void Add(CVideoSource& source);
    // The source takes the id of the source known under its type and path; when
    // there is none, it becomes that source.
    void TakeIdOfSamePath(CVideoSource& source);
    // The source known under the id; null for none.
    CVideoSource* Find(const GUID& id) const;

private:
    struct GuidLess {
        bool operator()(const GUID& a, const GUID& b) const;
    };
    CString PathKey(const CVideoSource& source) const;  // "type:lower-case path"; empty for a source not keyed

    std::map<GUID, ComPtr<CVideoSource>, GuidLess> m_byId;
    std::map<CString, GUID> m_idsByPath;
};
