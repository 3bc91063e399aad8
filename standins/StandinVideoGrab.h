// The graph builder's grab node ("Effect:KRVideoGrab"), kind "node": takes the
// program's IKRVideoGrabCB (journals "SetCallback(object)" or "SetCallback(null)")
// and its numeric parameters ("SetIntParameter(enable, 1)"). While "enable" is
// non-zero it calls the callback from a thread of its own for each frame:
//   Fire("frame", size [, value2]) queues a frame of 'size' bytes; in the program,
//   the environment variable CORVIX_STANDIN_GRAB ("<bytes>,<frames per second>")
//   makes the node produce such frames by itself.
// Each call passes a rising counter as the first value (1, 2, ...) and frame bytes
// filled with the counter's low byte; it journals "OnVideoGrab(n) = 0x........".
// The graph's "state\state" = "stopped" waits for a call in progress.
#pragma once

#include <objbase.h>

namespace standin {

// A new grab node.
HRESULT CreateVideoGrabNode(IUnknown** node);
// Whether the program run asked for a grab node without a script.
bool VideoGrabFromEnvironment();
// Returns once no callback call of the node (when it is a grab node) is in progress.
void WaitForVideoGrabCall(IUnknown* node);

} // namespace standin
