// The graph builder's grab node ("KRVideoGrab") and the callback it hands each
// grabbed frame to.
//
// Choices where no document fixes the form:
// - IKRVideoGrabCB's interface id is ours; OnVideoGrab is its entry 3. Its first
//   argument belongs to the node and is not looked at; the two 32-bit values and
//   the frame bytes are passed on as they come.
// - The node learns its callback through IKRVideoGrab::SetCallback (entry 3; null
//   lets the callback go), an interface of ours answered by the node. Its numeric
//   parameter "enable" (IGraphNodeParameters) switches delivery on and off.
#pragma once

#include <objbase.h>

#include "platform/ComUuid.h"

struct IKRVideoGrabCB : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnVideoGrab(LONG_PTR context, DWORD value1, DWORD value2, BYTE* data,
                                                  LONG size) = 0;  // 3
};
CORVIX_DECLARE_UUID(IKRVideoGrabCB, "3F48D89D-6DB8-43A7-BCAD-32C0F6270C86")

struct IKRVideoGrab : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetCallback(IKRVideoGrabCB* callback) = 0;  // 3
};
CORVIX_DECLARE_UUID(IKRVideoGrab, "290B33A3-EC4A-4B37-BBFC-974F384701F4")
