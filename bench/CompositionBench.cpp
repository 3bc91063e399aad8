// The composition thread at 60 frames a second on the stand-in engine's real-time
// clock, with 100 items in a long preset move, for 600 frames: how evenly frames
// reach the engine (each frame call's lead on its due time against the median
// lead), how many grid points were skipped, and the thread's processor time per
// frame against the same items' per-frame update run directly. The baseline of
// the pacing is the same road with no work: a thread of the same priority paced
// by the same clock and wait, with no items and no engine calls; its jitter is
// the platform's own wake-up jitter.
#include <objbase.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include "BenchHarness.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "standins/StandinControl.h"
#include "views/FramePacing.h"

namespace {

constexpr int kFrames = 600;
constexpr int kItems = 100;
constexpr int64_t kFrameTime = 166667;  // 60 frames a second, 100-ns units
constexpr int64_t kHour = 36000000000;

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5));
    return values[index];
}

double Seconds(const FILETIME& time)
{
    return double((uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
}

int64_t FramesRendered(CVideoThread& thread)
{
    ScopedLock lock(thread.m_sceneLock);
    return thread.m_framesRendered;
}

// Frames as (due time, clock when the frame went), 100-ns units.
using Frames = std::vector<std::pair<long long, long long>>;

struct PacingFigures {
    double p50 = 0, p99 = 0, settledP99 = 0;  // 100-ns units
    long long missed = 0;                       // grid points skipped
};

// Each frame's lead on its due time against the median lead; the settled p99
// leaves out the first frames, which fill the engine's 100 ms lead at start-up.
PacingFigures MeasurePacing(const Frames& frames)
{
    std::vector<double> leads;
    for (const auto& [due, at] : frames) leads.push_back(double(due - at));
    const double median = Percentile(leads, 0.5);
    std::vector<double> jitter;
    for (double lead : leads) jitter.push_back(std::abs(lead - median));
    PacingFigures figures;
    for (size_t index = 1; index < frames.size(); ++index) {
        const long long step = frames[index].first - frames[index - 1].first;
        if (step > kFrameTime) figures.missed += step / kFrameTime - 1;
    }
    figures.p50 = Percentile(jitter, 0.5);
    figures.p99 = Percentile(jitter, 0.99);
    const std::vector<double> settled(jitter.begin() + std::min<size_t>(jitter.size() - 1, 10), jitter.end());
    figures.settledP99 = Percentile(settled, 0.99);
    return figures;
}

// The composition thread's road with no work, on a thread of its priority.
Frames IdlePacing(IReferenceClock& clock)
{
    Frames frames;
    std::thread([&] {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
        HANDLE never = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        CFramePacer pacer(clock, never);
        while (int(frames.size()) < kFrames) {
            if (!pacer.WaitForFrame(kFrameTime, 0)) continue;
            REFERENCE_TIME at = 0;
            clock.GetTime(&at);
            frames.emplace_back(pacer.Due(), at);
            pacer.FrameDone(kFrameTime);
        }
        CloseHandle(never);
    }).join();
    return frames;
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int result = 0;
    {
        CCorvixMavrenDlg dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, L"compositionbench");
        CVideoThread& thread = dlg.m_videoThread;
        thread.m_mainDlg = &dlg;
        dlg.m_frameTime = kFrameTime;
        dlg.m_settings.m_renderWidth = 1280, dlg.m_settings.m_renderHeight = 720;
        ComPtr<IStandinControl> engine;
        if (FAILED(dlg.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER)) ||
            FAILED(dlg.m_renderEngine.As(engine)) ||
            FAILED(engine->Script(BStr(L"clock:realtime"), BStr(L"1"))) || FAILED(dlg.m_scenes.EnsureSceneCount(1))) {
            std::printf("composition: no stand-in engine\n");
            return 1;
        }
        ComPtr<IReferenceClock> clock;
        dlg.m_renderEngine.As(clock);
        REFERENCE_TIME start = 0;
        clock->GetTime(&start);

        // Items in a preset move that outlasts the run.
        CVideoPlaceConfig& scene = *dlg.m_scenes.m_scenes.front().Get();
        for (int index = 0; index < kItems; ++index) {
            ComPtr<CVideoItem> item;
            CreateVideoItem(item);
            item->BindOwnerFromSource(&scene);
            item->m_transitionStart = start;
            item->m_transitionDuration = kHour;
            item->m_transitionMode = kTransitionEase;
            item->m_transitionFlags = kTransitionPresetValues;
            scene.m_items.push_back(item);
            dlg.m_animatingItems.push_back(item);
        }

        // The same items' update for one frame, run here.
        int64_t baselineTime = start;
        const double direct = BestSeconds([&] {
            for (int frame = 0; frame < kFrames; ++frame) {
                ScopedLock lock(thread.m_sceneLock);
                baselineTime += kFrameTime;
                bool running = false;
                for (const ComPtr<CVideoItem>& item : dlg.m_animatingItems) item->AnimateFrame(baselineTime, running);
                scene.NotifySceneChanged();
            }
        }) / kFrames;

        const Frames idle = IdlePacing(*clock.Get());
        engine->ClearJournal();
        if (!thread.Create()) return 1;
        HANDLE worker = OpenThread(THREAD_QUERY_INFORMATION, FALSE, thread.ThreadId());
        while (FramesRendered(thread) < kFrames) Sleep(20);
        // Read while the thread still runs: an ended thread may report no times.
        FILETIME created{}, ended{}, kernel{}, user{};
        const bool timed = worker && GetThreadTimes(worker, &created, &ended, &kernel, &user);
        const int64_t rendered = FramesRendered(thread);
        thread.Stop();
        if (worker) CloseHandle(worker);

        BStr journal;
        engine->GetJournal(journal.Put());
        Frames frames;
        const CString text = journal.ToString();
        for (int position = 0; position >= 0 && int(frames.size()) < kFrames;) {
            long long due = 0, at = 0;
            const int found = text.Find(L"Frame(", position);
            if (found < 0) break;
            if (swscanf(text.GetString() + found, L"Frame(%lld, %lld)", &due, &at) == 2) frames.emplace_back(due, at);
            position = found + 6;
        }
        if (frames.size() < 2 || idle.size() < 2 || !timed) {
            std::printf("composition: %d frames journalled\n", int(frames.size()));
            result = 1;
        } else {
            const PacingFigures composed = MeasurePacing(frames), baseline = MeasurePacing(idle);
            const double cpuPerFrame = (Seconds(kernel) + Seconds(user)) / double(rendered);
            ReportFigure("composition_jitter_p50_60fps", composed.p50 / 1e4, "ms", composed.p50 / double(kFrameTime));
            ReportFigure("composition_jitter_p99_60fps", composed.p99 / 1e4, "ms", composed.p99 / double(kFrameTime));
            ReportFigure("composition_jitter_p99_60fps_after_start", composed.settledP99 / 1e4, "ms",
                         composed.settledP99 / double(kFrameTime));
            ReportFigure("composition_idle_pacing_jitter_p99_after_start", baseline.settledP99 / 1e4, "ms",
                         baseline.settledP99 / double(kFrameTime));
            // The composition's jitter against the platform's own (target: at most 1.2).
            ReportFigure("composition_jitter_p99_after_start_vs_idle_pacing", composed.settledP99 / 1e4, "ms",
                         composed.settledP99 / std::max(baseline.settledP99, 1.0));
            ReportFigure("composition_missed_frames_600", double(composed.missed), "frames",
                         double(composed.missed) / double(frames.size()));
            ReportFigure("composition_idle_pacing_missed_frames_600", double(baseline.missed), "frames",
                         double(baseline.missed) / double(idle.size()));
            ReportFigure("composition_thread_cpu_per_frame_100_items", cpuPerFrame * 1e6, "us", cpuPerFrame / direct);
        }
        dlg.m_animatingItems.clear();
        scene.m_items.clear();
    }
    CoUninitialize();
    return result;
}
