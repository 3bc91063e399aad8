// CCorvixPreloadedSourceIsoloate: a capture device captured by the separate
// camera-capture helper process, whose graph the studio binds into its own.
#pragma once

#include <windows.h>

#include "platform/ComPtr.h"
#include "platform/Handles.h"
#include "platform/String.h"
#include "platform/Unknown.h"

class CCorvixPreloadedSourceIsoloate : public IUnknown, public CUnknown {
public:
    CCorvixPreloadedSourceIsoloate() : CUnknown(L"isolated capture", nullptr) {}
    // Releases the graph, tells the helper to stop and waits for it up to the stop
    // wait; a helper that does not end by then is ended.
    ~CCorvixPreloadedSourceIsoloate() override;
    CORVIX_DECLARE_IUNKNOWN

    // A new object in 'place' (the old one released); E_OUTOFMEMORY.
    static HRESULT CreateInstance(ComPtr<CCorvixPreloadedSourceIsoloate>& place);
    // True once the helper process has ended.
    bool HasEnded() const;

    CString m_runId;            // a GUID in braces
    UniqueHandle m_process;
    UniqueHandle m_stopEvent;
    ComPtr<IUnknown> m_graph;   // the graph the helper registered
    DWORD m_stopWait = 5000;
};

// Starts the helper for a device moniker and binds its registered graph: the
// helper must signal its start within 'startWait' ms, else it is ended and the
// result is HRESULT_FROM_WIN32(ERROR_TIMEOUT). A helper that ends unsignalled
// gives E_FAIL; a graph not found, the look-up's failure.
HRESULT StartCaptureHelper(const CString& moniker, DWORD startWait, DWORD stopWait,
                           ComPtr<CCorvixPreloadedSourceIsoloate>& isolation);
