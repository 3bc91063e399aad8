// COutputChannel: one started output of the main window (a stream, a recording,
// a replay buffer, a device output or a virtual-camera output) as its output
// maps keep it, by output name, under the outputs lock. Copies share the objects:
// every reference, and the use of the output view, is counted again.
#pragma once

#include <cstdint>
#include <vector>

#include "interfaces/GraphBuilderEngine.h"
#include "interfaces/GraphNodes.h"
#include "interfaces/RenderEngine.h"
#include "outputs/StreamingOutput.h"
#include "platform/ComPtr.h"
#include "platform/String.h"

struct COutputChannel {
    CString contextShareId;                     // "configuration\ctxshareid"
    CUsePtr outputView;                         // the picture this output encodes
    int32_t encoderEventId = -1;                // instance id in the encoder part's events
    CString hwCodec;                            // "configuration\video\hwcodec"
    ComPtr<IUnknown> encode;                    // the "encode" engine object (hardware codec)
    ComPtr<IUnknown> frameRateConverter;
    ComPtr<IUnknown> encoderContext;            // a shared context without hardware codec
    int32_t instanceId = -1;                    // from the started-output counter
    ComPtr<IKRMultiWriterCB> writerCallback;    // file outputs
    ComPtr<IGraphBuilderEngine> graph;          // the output graph; none while it is not built
    std::vector<ComPtr<IGraphBuilderEngine>> extraAudioTracks;
    CString replayObjectId;                     // "obj-%s-%I64u" of the replay's video object
    ComPtr<IRenderEngineObject> replayObject;
    CString currentFile;
    CString type;                               // "replay", "renderdev", "renderclsid" or "file"
    int32_t streamSchedule = 0;                 // the schedule effects are enabled
    int64_t scheduledDuration = 0;              // replay: hold time, 100-ns units
    uint64_t startTick = 0;                     // GetTickCount64 of the last schedule change
    ComPtr<IGraphBuilderEngine> encoderGraph;   // the shared encoder's graph
    ComPtr<IUnknown> sourceObject;              // what the output graph binds as its source
    CString name;                               // the name in events
    CString configuration;                      // the whole channel description of the start

    // Held by the replay set-up while its graph is built.
    ComPtr<IUnknown> graphObjects[3];
    int32_t graphState = 0;
    // Added to the output's recording statistics. Never the channel description:
    // that carries the stream key.
    CString extraXml;
};
