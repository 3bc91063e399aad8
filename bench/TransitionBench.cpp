// A running named transition's frame advance (the progress, the register text
// handed to the workspace and the rebuilt "transition" shader object), 1,000
// frames, with an engine that does nothing; against MSXML parsing and writing
// back the same shader-object text as many times.
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "BenchHarness.h"
#include "NullRenderEngine.h"
#include "RawXml.h"
#include "RenderedItem.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"

constexpr int kFrames = 1000;
constexpr int64_t kStart = 10000000;
constexpr int64_t kHour = 36000000000;

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CCorvixMavrenDlg dlg;
        UseNullEngineAt1080p(dlg);
        CCorvixMavrenView& view = *dlg.m_views[0];
        view.m_owner = &dlg;
        view.m_video.m_objects.workspace.Attach(new CNullObject);
        CViewTransition& transition = view.m_video.m_transition;
        transition.m_name = L"fade";
        transition.m_effect.Attach(new CNullObject);
        transition.m_transitionObject.Attach(new CNullObject);
        const float registers[8] = {0.25f, 0.5f, 1, 0, 1920, 1080, 1, 103};
        std::copy(std::begin(registers), std::end(registers), transition.m_registers);
        transition.m_start = kStart;
        transition.m_duration = kHour;

        int64_t frameTime = kStart;
        const double advanced = BestSeconds([&] {
            ScopedLock lock(dlg.m_videoThread.m_sceneLock);
            for (int frame = 0; frame < kFrames; ++frame) transition.AdvanceFrame(frameTime += 166667);
        }, 9);
        const CString shader = transition.m_shaderXml;
        if (shader.Find(L"{pixshader-transition-fade}") < 0) {
            std::printf("transition: no shader object\n");
            return 1;
        }
        const double baseline = BestSeconds([&] {
            for (int frame = 0; frame < kFrames; ++frame) RawParseAndSerialise(shader);
        }, 9);
        ReportFigure("transition_frame_advance_1k", advanced * 1e3, "ms", advanced / baseline);
        transition.m_transitionObject.Reset();
        transition.m_effect.Reset();
        transition.m_start = 0;
    }
    CoUninitialize();
    return 0;
}
