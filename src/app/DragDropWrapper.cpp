#include "app/DragDropWrapper.h"

#include "platform/ProcessObject.h"

namespace {

ProcessObject<IDeviceHelper>& TheDragDropWrapper()
{
    static ProcessObject<IDeviceHelper> process;
    return process;
}

} // namespace

void SetProcessDragDropWrapper(IDeviceHelper* wrapper) { TheDragDropWrapper().Set(wrapper); }

ComPtr<IDeviceHelper> GetProcessDragDropWrapper() { return TheDragDropWrapper().Get(); }
