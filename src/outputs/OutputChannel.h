// COutputChannel: one output of the main window (a stream, a recording, a
// replay buffer or a virtual-camera output) as its output maps keep it, by
// channel name, under the outputs lock.
#pragma once

#include <cstdint>
#include <optional>

#include "interfaces/GraphBuilderEngine.h"
#include "platform/ComPtr.h"
#include "platform/String.h"

// What an output's description says of its picture.
struct COutputDescription {
    bool stopped = false;
    int32_t kind = 0;         // 0 and 3 make pictures of their own size
    int32_t width = 0, height = 0;
    int32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    CString scaling;          // "letterbox", "smart", "pad" or another mode
};

struct COutputChannel {
    CString name;
    CString type;                          // "replay" for a replay output
    int32_t streamSchedule = 0;            // "StreamSchedule": 0 while the output runs
    uint64_t startTick = 0;                // GetTickCount64 when the output started
    int64_t scheduledDuration = 0;         // replay: when to send StreamSchedule, 100-ns units
    CString configuration;                 // its "configuration" document
    ComPtr<IGraphBuilderEngine> graph;     // the output graph; none while it is not built
    ComPtr<IUnknown> encode;               // the "encode" engine object (hardware encoder)
    ComPtr<IUnknown> graphObjects[3];      // held while its graph is built
    int32_t graphState = 0;
    int32_t instanceId = -1;
    int32_t encoderEventId = -1;
    std::optional<COutputDescription> description;  // none until the output is described
    CString extraXml;                      // added to its recording statistics
};
