// The main window's outputs: stream outputs and virtual-camera outputs by
// channel name, both under the outputs lock (re-entrant).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "outputs/CamerasShare.h"
#include "interfaces/GraphBuilderEngine.h"
#include "interfaces/RenderEngine.h"
#include "outputs/OutputChannel.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"

struct MainDlgOutputs {
    CriticalSection lock;
    std::map<CString, COutputChannel> streams;  // every one still here is stopped at destruction
    std::map<CString, COutputChannel> vcams;
    // The virtual-camera clients by client name, also under the outputs lock.
    struct VCamClient {
        bool active = false;
        uint32_t number = 0;  // the client's process id
    };
    std::map<CString, VCamClient> vcamClients;
    // The main window's single virtual-camera graph, with the watermark filter.
    ComPtr<IGraphBuilderEngine> vcamGraph;
    int32_t vcamState = 0;         // "vcamconn", kept by UpdateVCamState
    int32_t streamsConnected = 0;  // "streamsconnected": only kept
    // The graph-control fragments of the stream and replay output graphs; the
    // application's start-up gives its own window fuller ones.
    CString graphControlStream = L"<graphcontrol denyall=\"1\" />";
    CString graphControlReplay = L"<graphcontrol denyall=\"0\" />";

    // Gives each started output its instance id; a failed start puts it back.
    int32_t startedCounter = 1;
    // Output views that show noise, by scene object id, with their engine
    // objects; under the main window's scene lock, which the composition thread
    // holds while it renders a frame.
    std::map<CString, ComPtr<IRenderEngineObject>> noiseRegistry;

    // The camera-sharing server while "camshare" is on, made and deleted under its lock.
    CriticalSection cameraShareLock;
    std::unique_ptr<CCamerasShare> cameraShare;
};
