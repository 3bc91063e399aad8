#include "app/DragDropWrapper.h"

#include "platform/CriticalSection.h"

namespace {

struct ProcessWrapper {
    CriticalSection lock;
    ComPtr<IDeviceHelper> wrapper;
};

ProcessWrapper& TheWrapper()
{
    static ProcessWrapper process;
    return process;
}

} // namespace

void SetProcessDragDropWrapper(IDeviceHelper* wrapper)
{
    ProcessWrapper& process = TheWrapper();
    ScopedLock lock(process.lock);
    process.wrapper = wrapper;
}

ComPtr<IDeviceHelper> GetProcessDragDropWrapper()
{
    ProcessWrapper& process = TheWrapper();
    ScopedLock lock(process.lock);
    return process.wrapper;
}
