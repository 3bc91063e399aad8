// One request of the source's grouped names (those without "prop:") on its way
// through the groups: the source, the answer text, the direction and the level.
#pragma once

#include "platform/String.h"

class CVideoSource;

struct SourceQuery {
    CVideoSource& source;
    const wchar_t* name;  // as requested
    CString& value;
    int get;
    int level;
};

// The device controls of a capture source's graph nodes; 'command' is the name
// after its group's prefix.
HRESULT CameraControlQuery(SourceQuery& query, const wchar_t* command);
HRESULT VideoProcAmpQuery(SourceQuery& query, const wchar_t* command);
HRESULT CrossbarQuery(SourceQuery& query, const wchar_t* command, int crossbar);
HRESULT ExtensionUnitQuery(SourceQuery& query);
HRESULT StreamFormatsQuery(SourceQuery& query);
HRESULT CaptureCardQuery(SourceQuery& query);

// The graph to ask for a node: the source's graph (E_INVALIDARG without one).
// A missing node answers the graph's code.
HRESULT GetSourceGraphNode(CVideoSource& source, const wchar_t* nodeName, IUnknown** node);
