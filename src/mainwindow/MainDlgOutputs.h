// The main window's outputs: stream outputs and virtual-camera outputs by
// channel name, both under the outputs lock (re-entrant).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "outputs/CamerasShare.h"
#include "outputs/OutputChannel.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"

struct MainDlgOutputs {
    CriticalSection lock;
    std::map<CString, COutputChannel> streams;  // every one still here is stopped at destruction
    std::map<CString, COutputChannel> vcams;
    // The virtual-camera clients, also under the outputs lock.
    struct VCamClient {
        bool active = false;
        uint32_t number = 0;
    };
    std::vector<VCamClient> vcamClients;
    int32_t vcamState = 0;         // "vcamconn", kept by UpdateVCamState
    int32_t streamsConnected = 0;  // "streamsconnected": only kept
    // The graph-control fragments of the stream and replay output graphs.
    CString graphControlStream, graphControlReplay;

    // The camera-sharing server while "camshare" is on, made and deleted under its lock.
    CriticalSection cameraShareLock;
    std::unique_ptr<CCamerasShare> cameraShare;
};
