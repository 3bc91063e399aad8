// CVideoThread: the composition thread that renders the shown scenes frame by
// frame. Its lock is the scene lock: the thread holds it while it renders a
// frame, and code that changes a scene takes it before the scene's own lock.
#pragma once

#include <cstdint>

#include "core/AMThread2.h"
#include "interfaces/RenderEngine.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"

class CVideoThread : public CAMThread2 {
public:
    // The frame loop comes with the render engine's start-up; until then the
    // thread is never started and ends at once when it is.
    DWORD ThreadProc() override;
    // Stops the thread and starts it again when it was running; E_FAIL when it
    // does not start.
    HRESULT Restart();

    // The render engine with a new reference in 'engine'; none while no engine runs.
    void GetRenderEngine(IRenderEngine** engine) const;
    // Creates the render engine (the newer class with 'engine3') for the window
    // the studio draws into; the frame loop comes with the engine's start-up.
    HRESULT InitRenderEngine(HWND window, bool engine3);

    CriticalSection m_sceneLock;
    // Frames the thread rendered and presented, under m_sceneLock.
    int64_t m_framesRendered = 0;
    int64_t m_framesPresented = 0;
    ComPtr<IRenderEngine> m_renderEngine;  // none until the engine starts
};
