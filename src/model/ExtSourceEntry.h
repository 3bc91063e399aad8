// The run-time record of one source the main window starts ahead of time (an
// external source or a capture device), keyed by the source's engine object id.
#pragma once

#include <unknwn.h>

#include <cstdint>
#include <initializer_list>

#include "model/CorvixMavrenExtSrcXML.h"
#include "model/HdPvrSavedSettings.h"
#include "platform/ComPtr.h"
#include "platform/String.h"

class ExtSourceEntry {
public:
    static constexpr int kObjectCount = 7;

    ExtSourceEntry() = default;
    // Member by member: each reference is taken anew and the old one released.
    ExtSourceEntry(const ExtSourceEntry&) = default;
    ExtSourceEntry& operator=(const ExtSourceEntry&) = default;

    // The source's run-time objects, the graph among them; their roles belong to
    // the source-graph code.
    ComPtr<IUnknown> m_objects[kObjectCount];
    // 0 not present, 1 running, 2 no signal, 3 waiting for a restart, 4 graphs
    // dropped; every state but 1 is started again by the main window's next pass.
    uint8_t m_state = 0;
    CString m_kind;       // "moniker" or "extsrc"
    // The state a source on this entry shows its pages and items: 1 active while
    // running, 2 not present, 3 no signal, 4 restarting, 5 dropped (no placeholder).
    uint8_t ExpectedActiveState() const { return m_state == 1 ? 1 : m_state == 0 ? 2 : uint8_t(m_state + 1); }
    // ---- What a source on the device takes over when it connects ----
    // Slots of m_objects.
    enum ObjectRole { kIsolation, kEngineObject, kReaderGraph, kCaptureGraph, kFailedGraph, kGrabEffect, kPreloadedId };
    // Lets the engine object and both graphs go, so that the next start builds
    // them anew from the settings as they are now; a separate capture process
    // stays and is bound again.
    void ReleaseForRestart()
    {
        for (int role : {kEngineObject, kCaptureGraph, kReaderGraph}) m_objects[role].Reset();
    }
    CString m_objectId;  // the engine object's id
    SIZE m_nativeSize{};
    bool m_audioOnly = false;
    // ---- The device graph's run-time state ----
    uint8_t m_externalState = 0;   // external sources: 0, 1, or 3 while the producer is not running
    bool m_slow = false;           // building took over 5 s; not retried until the device was gone once
    bool m_encoderPrepared = false;
    HdPvrSavedSettings m_encoderSettings;  // what preparing this entry's encoder saved
    uint64_t m_instance = 0;       // carried by the graph's and the object's window messages
    CString m_dumpText;            // "source\hwdump" of the capture graph
    CString m_statusText;          // "graphinit:%d" or "graphrun:%s" after a failure
    CString m_errorText;
    // ----
    // Members are destroyed in reverse order: the description, then the texts,
    // then the references.
    CCorvixMavrenExtSrcXML m_description;
};
