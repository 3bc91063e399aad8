// CSourceMatcher: which source a source read from a document is. Sources are
// known by their id; a device or external source (one with a source kind) is
// also known by its type and its path with letter case ignored, so two such
// sources of one device are one source whatever ids they were saved with.
#pragma once

#include <map>

#include "platform/ComPtr.h"
#include "platform/String.h"
#include "sources/VideoSource.h"

class CSourceMatcher {
public:
    // Knows the source under its id, unless a source is known under it already,
    // and a device or external source under its type and path likewise.
    void Add(CVideoSource& source);
    // A device or external source takes the id of the source known under its
    // type and path; when there is none, it becomes that source.
    void TakeIdOfSameDevice(CVideoSource& source);
    // The source known under the id; null for none.
    CVideoSource* Find(const GUID& id) const;

private:
    struct GuidLess {
        bool operator()(const GUID& a, const GUID& b) const;
    };
    static CString DeviceKey(const CVideoSource& source);  // "type:lower-case path"; empty for other sources

    std::map<GUID, ComPtr<CVideoSource>, GuidLess> m_byId;
    std::map<CString, GUID> m_idsByDevice;
};
