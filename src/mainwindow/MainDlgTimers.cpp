// The main window's timers 101 to 108: media markers and ranges, waiting source
// graphs, game, window and screen capture targets, the device watchdog and
// scheduled replay outputs. Each source is handled at most once per tick.
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "core/ProcessQueries.h"

#include "core/KRXMLParser.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTimerLogic.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "sources/GraphAccess.h"
#include "sources/VideoSource.h"

namespace {

constexpr uint64_t kRetrySpacingMs = 2000;
constexpr wchar_t kStatePath[] = L"state\\state";
constexpr wchar_t kScheduleCommand[] =
    L"<configuration name=\"\">\r\n  <cmd name=\"StreamSchedule\" enable=\"\" />\r\n</configuration>";

constexpr MainDlgTimer kTimers[] = {
    {101, 100, &CCorvixMavrenDlg::OnMediaPositionsTimer}, {102, 5000, &CCorvixMavrenDlg::OnSourceGraphTimer},
    {103, 300, &CCorvixMavrenDlg::OnGameSourcesTimer},    {104, 2000, &CCorvixMavrenDlg::OnActiveGameTimer},
    {105, 500, &CCorvixMavrenDlg::OnDeviceWatchdogTimer}, {106, 1000, &CCorvixMavrenDlg::OnScreenSourcesTimer},
    {107, 200, &CCorvixMavrenDlg::OnReplayScheduleTimer}, {108, 300, &CCorvixMavrenDlg::OnGameInputTimer},
};

bool IsGameOrWindowCapture(const CVideoSource& source)
{
    return source.m_type == kSourceGame || (source.m_type == kSourceScreen && source.m_screenMode == 5);
}

HRESULT ResumePlayback(CVideoSource& source)
{
    if (CVideoSync* sync = source.m_syncGroup.Get()) return sync->RunAll();
    return SetGraphText(source.m_sourceGraph.Get(), kStatePath, L"running");
}

// The source's graph without its group: 'state' ("stopped" or "paused").
void HoldPlayback(CVideoSource& source, const wchar_t* state)
{
    if (CVideoSync* sync = source.m_syncGroup.Get())
        sync->PauseAll();
    else
        SetGraphText(source.m_sourceGraph.Get(), kStatePath, state);
}

// The source's items draw its current object again.
void RedrawItems(CVideoSource& source)
{
    for (CVideoItem* item : std::vector<CVideoItem*>(source.m_itemList))
        if (item) item->UpdateRenderObject();
}

// The playlist's new file: the source connects to it and its items draw the new object.
HRESULT ConnectNewFile(CVideoSource& source)
{
    const HRESULT connected = source.m_useCount >= 1 ? source.Connect() : S_OK;
    if (FAILED(connected)) return connected;
    RedrawItems(source);
    return connected;
}

} // namespace

std::span<const MainDlgTimer> MainDlgTimerTable() { return kTimers; }

BOOL CALLBACK MonitorEnumProc(HMONITOR, HDC, LPRECT monitor, LPARAM list)
{
    if (!list) return FALSE;
    reinterpret_cast<std::vector<RECT>*>(list)->push_back(*monitor);
    return TRUE;
}

// Each distinct scene that shows an item of the source is told once.
void NotifyScenesOfSource(CVideoSource& source, bool rebuildItems)
{
    std::set<CVideoPlaceConfig*> scenes;
    for (CVideoItem* item : source.m_itemList) {
        if (!item) continue;
        if (rebuildItems) item->UpdateRenderObject();
        if (CVideoPlaceConfig* scene = item->m_scene) scenes.insert(scene);
    }
    for (CVideoPlaceConfig* scene : scenes) scene->NotifySceneChanged();
}

void NotifyGameSourceUpdate(CAppEventQueue& events, CVideoSource& source)
{
    CString items, event;
    source.PropertyCall(L"itemlist", items, 1, CCorvixMavrenDlg::kFullAccess);
    event.Format(L"videoitem:%s", items);
    events.FireAppOnEvent(L"gsupdate", event, nullptr);
}

MarkerDecision DecideMarkerPosition(const CVideoSourcePlace& media, int64_t last, int64_t now, int64_t latest)
{
    MarkerDecision decision;
    const std::vector<MediaCuePoint>& markers = media.m_cueList;
    if (!(last < now)) return decision;
    for (size_t from = 0;;) {
        size_t at = from;
        while (at < markers.size() &&
               !(last < markers[at].time && markers[at].time <= now && (markers[at].kind == 0 || markers[at].kind == 2)))
            ++at;
        if (at == markers.size()) return decision;
        while (at < markers.size() && (markers[at].kind == 2 || markers[at].kind == 3)) ++at;
        if (at == markers.size()) {
            decision.decided = true;
            decision.position = HasMediaRange(media) ? media.m_outPoint : latest;
            return decision;
        }
        const MediaCuePoint& marker = markers[at];
        if (marker.kind == 0) {
            decision = {true, marker.time, true};
            return decision;
        }
        if (marker.time > now) {
            decision = {true, marker.time, false};
            return decision;
        }
        from = at + 1;
    }
}

void CCorvixMavrenDlg::OnTimer(UINT_PTR id)
{
    if (id == kPresentationSettledTimer) return OnPresentationSettledTimer();
    if (id == kShowSweepTimer) return OnShowSweepTimer();
    if (id == kShowCheckTimer) return OnShowCheckTimer();
    for (const MainDlgTimer& timer : kTimers)
        if (timer.id == id) (this->*timer.handler)();
}

void CCorvixMavrenDlg::OnMediaPositionsTimer()
{
    const uint64_t walk = ++m_timers.walk;
    for (ComPtr<CCorvixMavrenView>& view : m_views) {
        if (!view || !view->m_created || !view->m_currentScene) continue;
        const CVideoItemList items = view->m_currentScene->m_items;  // held through the tick
        for (const ComPtr<CVideoItem>& item : items) {
            if (!item) continue;
            item->SetOverlayConfiguration();
            // Local media files keep their position: theirs is watched.
            CVideoSource* source = item->GetSource();
            if (!source || !source->m_positionTracking) continue;
            CVideoSync* sync = source->m_syncGroup.Get();
            if (!sync || !sync->IsAnyRunning() || !FirstVisit(*source, walk)) continue;
            SourceTimerState& state = source->m_timerState;
            const int64_t now = sync->GetGraphTime();
            const MarkerDecision decision = DecideMarkerPosition(*source, state.lastPosition, now, sync->GetLatestTime());
            int64_t position = decision.decided ? decision.position : now;
            if (HasMediaRange(*source) && position >= source->m_outPoint) {
                OnMediaRangeEnd(*source, position);
            } else if (decision.decided) {
                if (decision.pause) sync->PauseAll();
                sync->Seek(position);
            }
            state.lastPosition = position;
        }
    }
}

LRESULT CCorvixMavrenDlg::OnMediaRangeEnd(CVideoSource& source, int64_t& position)
{
    const ComPtr<CVideoSource> held(&source);  // connecting may let items go
    CVideoSync* sync = source.m_syncGroup.Get();
    HoldPlayback(source, L"stopped");

    // The playlist goes on first; a new entry brings its own range.
    switch (source.PlayNextFileEntry()) {
    case 1:
        if (SUCCEEDED(ConnectNewFile(source))) ResumePlayback(source);
        RefreshScenesOfSource(source);
        position = source.m_inPoint;
        return 0;
    case 2:
        RedrawItems(source);
        position = source.m_inPoint;
        if (sync) sync->Seek(position);
        ResumePlayback(source);
        return 0;
    default: break;
    }

    const bool playlist = !source.m_fileList.empty();
    const bool fewEntries = playlist && source.m_fileList.size() <= 1;
    const bool manyOrNone = !playlist || source.m_fileList.size() >= 2;
    const int32_t action = source.m_opWhenFinished;
    const bool rewind = (action == 1 && manyOrNone) || fewEntries || action == 2 ||
                        ((action == 3 || action == 4) && manyOrNone);
    if (!rewind) return 0;
    // The list starts again; a first file of its own waits paused.
    if (playlist && source.PlayFirstFileEntry() == 1 && SUCCEEDED(ConnectNewFile(source))) HoldPlayback(source, L"paused");
    position = source.m_inPoint;
    if (sync) sync->Seek(position);
    if (source.GetPlaylistMode() == 2 || action == 2) {
        ResumePlayback(source);
    } else if (action == 3) {
        const std::vector<CVideoItem*> items = source.m_itemList;
        for (CVideoItem* item : items) {
            CString hidden(L"0");
            if (item) item->PropertyCall(L"prop:visible", hidden, 0, kFullAccess);
        }
    } else if (action == 4) {
        source.m_displayFlags[0] = 0;
        NotifyScenesOfSource(source, true);
        RefreshScenesOfSource(source);
    }
    return 0;
}

void CCorvixMavrenDlg::OnSourceGraphTimer()
{
    if (m_preloadPending) SyncPreloadedSources();
}

void CCorvixMavrenDlg::OnGameSourcesTimer()
{
    MainDlgTimers& timers = m_timers;
    // The enumerator is made with the game-source unique id ("gsuniqueid").
    if (!timers.enumerator && SUCCEEDED(timers.enumerator.CreateInstance(CLSID_GameEnumerator)) &&
        FAILED(timers.enumerator->SetSettings(BStr(m_settings.GetGsUniqueId()))))
        timers.enumerator.Reset();
    if (timers.enumerator) {
        BStr list;
        if (FAILED(timers.enumerator->GetList(list.Put()))) {
            timers.enumerator.Reset();  // made again on the next tick
        } else {
            CXMLSerializeContext context(1, 0);
            if (context.Load(list.Get() ? list.Get() : L"", false)) {
                CXMLSerializeContext configuration = context.Child(L"configuration");
                if (configuration.GetNode()) {
                    ScopedLock lock(timers.gameLock);
                    timers.games.m_sources.clear();
                    configuration.ExchangeObject(timers.games);
                }
            }
        }
    }

    const uint64_t now = timers.clock.Now();
    // Asked of the system once per tick, when a source needs it: the pruned game
    // list, the process snapshots of the searches and whether a process runs.
    std::optional<CCorvixGameSourceXML> pruned;
    GameSearchProcesses processes;
    std::map<DWORD, bool> alive;
    const auto findTarget = [&](CVideoSource& source) {
        if (!pruned) PruneGameSourceList(pruned.emplace(), true);
        return source.FindCaptureTarget(*pruned, &processes);
    };
    const auto isAlive = [&](DWORD process) {
        const auto known = alive.find(process);
        if (known != alive.end()) return known->second;
        bool running = false;
        return alive[process] = IsProcessAlive(process, running) && running;
    };
    ForEachSourceOnce(m_scenes, timers.walk, IsGameOrWindowCapture, [&](CVideoSource& source) {
        SourceTimerState& state = source.m_timerState;
        bool changed = false;
        if (source.m_objectState == 1) {
            LONG frames = 0;
            if (source.m_engineObject && SUCCEEDED(source.m_engineObject->GetIntParameter(BStr(L"stats\\frames"), &frames)))
                source.m_statsFramesRendered = frames;
            if (source.m_statsFramesRendered == state.lastFrameCount) {
                if (now - state.lastFrameTick > kRetrySpacingMs) {
                    if (isAlive(source.m_processId) && findTarget(source) >= 1) {
                        source.ReloadItems();
                        changed = true;
                    }
                    changed = changed || state.receiving;
                    state.receiving = false;
                }
            } else {
                state.lastFrameCount = source.m_statsFramesRendered;
                state.lastFrameTick = now;
                changed = !state.receiving;
                state.receiving = true;
            }
        } else if (now - state.lastAttemptTick > kRetrySpacingMs) {
            state.lastAttemptTick = now;
            if (findTarget(source) >= 1) {
                source.ReloadItems();
                state.receiving = false;
                changed = true;
                NotifyGameSourceUpdate(m_appEvents, source);
            }
        }
        if (changed) NotifyScenesOfSource(source, true);
    });
}

void CCorvixMavrenDlg::OnActiveGameTimer()
{
    if (!m_enableGameSources) return;
    FollowForegroundWindow(::GetForegroundWindow());
}

void CCorvixMavrenDlg::FollowForegroundWindow(HWND foreground)
{
    // No window in front: no process and no game in front, but the sources
    // that follow the game still let go of targets that are gone.
    RECT window{};
    if (foreground) {
        wchar_t className[31] = {};
        ::GetClassNameW(foreground, className, int(std::size(className)));
        if (wcscmp(className, L"ApplicationFrameWindow") == 0)
            if (HWND core = ::FindWindowExW(foreground, nullptr, L"Windows.UI.Core.CoreWindow", nullptr))
                foreground = core;
        ::GetWindowRect(foreground, &window);
    }
    std::vector<RECT> monitors;
    const bool enumerated = ::EnumDisplayMonitors(nullptr, nullptr, &MonitorEnumProc, LPARAM(&monitors)) != FALSE;
    if (!enumerated || monitors.empty()) {
        const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN), top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
        monitors.push_back({left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                            top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)});
    }
    bool fullScreen = false;
    for (const RECT& monitor : monitors) {
        RECT common{};
        if (::IntersectRect(&common, &monitor, &window) && ::EqualRect(&common, &monitor)) fullScreen = true;
    }
    DWORD process = 0;
    if (foreground) ::GetWindowThreadProcessId(foreground, &process);
    // Without the monitors no game counts as in front; the sources still let go
    // of targets that are gone.
    if (enumerated) m_timers.foregroundProcess = process;
    FindForegroundGame(enumerated ? process : 0, fullScreen);
}

void CCorvixMavrenDlg::OnScreenSourcesTimer()
{
    const uint64_t now = m_timers.clock.Now();
    WindowSnapshot windows;  // listed once, on the first check of the tick
    ForEachSourceOnce(
        m_scenes, m_timers.walk, [](const CVideoSource& source) { return source.m_type == kSourceScreen; },
        [&](CVideoSource& source) {
            bool restart = false;
            source.QueryScreenCaptureState(restart, &windows);
            SourceTimerState& state = source.m_timerState;
            const bool retry = source.m_objectState != 1 && now - state.lastAttemptTick > kRetrySpacingMs;
            if (!restart && !retry) return;
            state.lastAttemptTick = now;
            source.ReloadItems();
            NotifyScenesOfSource(source, false);
        });
}

void CCorvixMavrenDlg::OnReplayScheduleTimer()
{
    const uint64_t now = m_timers.clock.Now();
    std::vector<CString> due;
    {
        ScopedLock lock(m_outputs.lock);
        // The hold time compares as an unsigned number, as the schedule command
        // compares it: a negative one never passes.
        for (const auto& [name, output] : m_outputs.streams)
            if (output.type == L"replay" && !output.streamSchedule &&
                (now - output.startTick) * 10000 >= uint64_t(output.scheduledDuration))
                due.push_back(name);
    }
    for (const CString& name : due) {
        CKRXMLParser2 xml;
        CString text;
        if (FAILED(xml.LoadXml(kScheduleCommand)) || FAILED(xml.SetAttribute(L"name", name)) ||
            FAILED(xml.SetAttribute(L"cmd\\enable", L"1")) || FAILED(xml.GetXml(text)))
            continue;
        ChangeOutput(text, 0);
    }
}

void CCorvixMavrenDlg::OnGameInputTimer() { SweepRawInputRegistrations(); }


