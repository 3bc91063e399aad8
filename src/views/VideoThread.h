// CVideoThread: the composition thread that renders the shown scenes frame by
// frame, and the render engine it drives: the engine, its reference clock and the
// pixel-shader objects live here from the engine's start-up to the thread
// object's end. Its lock is the scene lock: the thread holds it while it renders
// a frame, and code that changes a scene takes it before the scene's own lock.
#pragma once

#include <windows.h>

#include <strmif.h>

#include <cstdint>

#include "core/AMThread2.h"
#include "interfaces/RenderEngine.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"

class CCorvixMavrenDlg;

class CVideoThread : public CAMThread2 {
public:
    static constexpr size_t kShaderSlots = 15;
    // Posted to the main window (wParam: the view's index) when a view's
    // transition has run its course.
    static constexpr UINT kTransitionDoneMessage = WM_USER + 27;

    CVideoThread() : CAMThread2(TRUE, COINIT_MULTITHREADED) {}
    // Stops the thread, then lets the shader objects go from the last slot to the
    // first, the clock and the engine.
    ~CVideoThread() override;

    // The frame loop: paces itself on the engine's clock, then composes each
    // frame. Without an engine or its clock it only waits for the exit request.
    DWORD ThreadProc() override;
    // Stops the thread and starts it again when it was running; E_FAIL when it
    // does not start. Never called holding the scene lock: the thread takes it
    // in every frame and would not see the exit.
    HRESULT Restart();
    // Ends the thread when one runs; S_OK. Never called holding the scene lock.
    HRESULT Stop();
    // One frame at frame time T (the clock at its start), presented for 'due':
    // the eye tracker, the noise objects, the views' transitions and workspaces,
    // the animated items, then the engine's frame, all under the scene lock.
    void ComposeFrame(int64_t frameTime, int64_t due);

    // The render engine with a new reference in 'engine'; none while no engine runs.
    void GetRenderEngine(IRenderEngine** engine) const;
    // Creates and configures the render engine for 'window' from m_mainDlg's
    // settings, takes its clock, registers the pixel shaders and starts the
    // thread. The first failure ends it with its HRESULT; the thread then does
    // not run.
    HRESULT InitRenderEngine(HWND window);

    CCorvixMavrenDlg* m_mainDlg = nullptr;  // set by the main dialog before the start-up
    CriticalSection m_sceneLock;
    // Frames the thread rendered and presented, under m_sceneLock.
    int64_t m_framesRendered = 0;
    int64_t m_framesPresented = 0;
    ComPtr<IRenderEngine> m_renderEngine;  // none until the engine starts
    ComPtr<IReferenceClock> m_referenceClock;
    // By slot of the shader table (VideoShaders.h); null for a program the engine
    // generation has none of.
    ComPtr<IRenderEngineObject> m_shaderObjects[kShaderSlots];
    HWND m_startupWindow = nullptr;  // handed to the engine's initialisation

private:
    // Steps of a frame, under the scene lock.
    void ApplyEyeTracker(IRenderEngine& engine);
    void AdvanceViews(int64_t frameTime);
    void AnimateItems(int64_t frameTime);
    void Present(IRenderEngine& engine, int64_t due);
};

// A pixel-shader engine object with the id 'id' running 'program'.
HRESULT CreateShaderObject(IRenderEngine* engine, const wchar_t* id, const wchar_t* program,
                           ComPtr<IRenderEngineObject>& object);
