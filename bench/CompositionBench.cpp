// The composition thread at 60 frames a second on the stand-in engine's real-time
// clock, with 100 items in a long preset move: how evenly frames reach the engine
// (each frame call's lead on its due time against the median lead), how many grid
// points were skipped, and the thread's processor time per frame against the same
// items' per-frame update run directly. The baseline of the pacing is the same
// road with no work: a thread of the same priority paced by the same clock and
// wait, with no items and no engine calls; its jitter is the platform's own
// wake-up jitter. The two run in turns (measured, idle, measured, idle ...), so
// that a change of the machine's load falls on both: each pair gives a ratio, and
// the figure is their median.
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

constexpr int kPairs = 6;
constexpr int kFrames = 200;  // a block's frames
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

// The engine's "Frame(due, clock)" lines since its journal was last cleared.
Frames JournalledFrames(IStandinControl& engine)
{
    BStr journal;
    engine.GetJournal(journal.Put());
    Frames frames;
    const CString text = journal.ToString();
    for (int position = 0; int(frames.size()) < kFrames;) {
        long long due = 0, at = 0;
        const int found = text.Find(L"Frame(", position);
        if (found < 0) break;
        if (swscanf(text.GetString() + found, L"Frame(%lld, %lld)", &due, &at) == 2) frames.emplace_back(due, at);
        position = found + 6;
    }
    return frames;
}

// One block of the composition thread: started, left to render a block's frames, stopped.
struct ComposedBlock {
    Frames frames;
    int64_t rendered = 0;
    double cpuSeconds = 0;
    bool timed = false;
};

ComposedBlock ComposeBlock(CVideoThread& thread, IStandinControl& engine)
{
    ComposedBlock block;
    engine.ClearJournal();
    const int64_t before = FramesRendered(thread);
    if (!thread.Create()) return block;
    HANDLE worker = OpenThread(THREAD_QUERY_INFORMATION, FALSE, thread.ThreadId());
    // The count is read under the scene lock: this thread takes it as seldom as it can.
    Sleep(DWORD(kFrames * kFrameTime / 10000));
    while (FramesRendered(thread) - before < kFrames) Sleep(20);
    // Read while the thread still runs: an ended thread may report no times.
    FILETIME created{}, ended{}, kernel{}, user{};
    block.timed = worker && GetThreadTimes(worker, &created, &ended, &kernel, &user);
    block.cpuSeconds = Seconds(kernel) + Seconds(user);
    block.rendered = FramesRendered(thread) - before;
    thread.Stop();
    if (worker) CloseHandle(worker);
    block.frames = JournalledFrames(engine);
    return block;
}

double Median(std::vector<double> values) { return values.empty() ? 0 : Percentile(std::move(values), 0.5); }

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

        // Measured and idle blocks in turns; each pair gives a ratio.
        std::vector<PacingFigures> composedBlocks, idleBlocks;
        std::vector<double> ratios;
        long long framesComposed = 0, framesIdle = 0, rendered = 0;
        double cpuSeconds = 0;
        for (int pair = 0; pair < kPairs && result == 0; ++pair) {
            const ComposedBlock composed = ComposeBlock(thread, *engine.Get());
            const Frames idle = IdlePacing(*clock.Get());
            if (composed.frames.size() < 2 || idle.size() < 2 || !composed.timed) {
                std::printf("composition: %d frames journalled\n", int(composed.frames.size()));
                result = 1;
                break;
            }
            composedBlocks.push_back(MeasurePacing(composed.frames));
            idleBlocks.push_back(MeasurePacing(idle));
            framesComposed += (long long)composed.frames.size();
            framesIdle += (long long)idle.size();
            rendered += composed.rendered;
            cpuSeconds += composed.cpuSeconds;
            const double composedP99 = composedBlocks.back().settledP99, idleP99 = idleBlocks.back().settledP99;
            ratios.push_back(composedP99 / std::max(idleP99, 1.0));
            char name[96];
            std::snprintf(name, sizeof name, "composition_jitter_p99_after_start_vs_idle_pacing_pair_%d", pair + 1);
            ReportFigure(name, composedP99 / 1e4, "ms", ratios.back());
        }
        if (result == 0) {
            const auto median = [](const std::vector<PacingFigures>& blocks, double PacingFigures::*figure) {
                std::vector<double> values;
                for (const PacingFigures& block : blocks) values.push_back(block.*figure);
                return Median(values);
            };
            const auto missed = [](const std::vector<PacingFigures>& blocks) {
                long long sum = 0;
                for (const PacingFigures& block : blocks) sum += block.missed;
                return double(sum);
            };
            const double p50 = median(composedBlocks, &PacingFigures::p50), p99 = median(composedBlocks, &PacingFigures::p99);
            const double settled = median(composedBlocks, &PacingFigures::settledP99);
            const double idleSettled = median(idleBlocks, &PacingFigures::settledP99);
            const double cpuPerFrame = cpuSeconds / double(rendered);
            ReportFigure("composition_jitter_p50_60fps", p50 / 1e4, "ms", p50 / double(kFrameTime));
            ReportFigure("composition_jitter_p99_60fps", p99 / 1e4, "ms", p99 / double(kFrameTime));
            ReportFigure("composition_jitter_p99_60fps_after_start", settled / 1e4, "ms", settled / double(kFrameTime));
            ReportFigure("composition_idle_pacing_jitter_p99_after_start", idleSettled / 1e4, "ms",
                         idleSettled / double(kFrameTime));
            // The median of the pairs' ratios (target: at most 1.2).
            ReportFigure("composition_jitter_p99_after_start_vs_idle_pacing", settled / 1e4, "ms", Median(ratios));
            ReportFigure("composition_missed_frames", missed(composedBlocks), "frames",
                         missed(composedBlocks) / double(framesComposed));
            ReportFigure("composition_idle_pacing_missed_frames", missed(idleBlocks), "frames",
                         missed(idleBlocks) / double(framesIdle));
            ReportFigure("composition_thread_cpu_per_frame_100_items", cpuPerFrame * 1e6, "us", cpuPerFrame / direct);
        }
        dlg.m_animatingItems.clear();
        scene.m_items.clear();
    }
    CoUninitialize();
    return result;
}
