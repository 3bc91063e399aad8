// The main window's outputs: stream outputs and virtual-camera outputs by
// channel name, both under the outputs lock (re-entrant).
#pragma once

#include <map>

#include "outputs/OutputChannel.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"

struct MainDlgOutputs {
    CriticalSection lock;
    std::map<CString, COutputChannel> streams;  // every one still here is stopped at destruction
    std::map<CString, COutputChannel> vcams;
};
