// The main window's list of hooked games as the capture targets read it, and
// the game sources that follow the game in the foreground.
#include "core/KRXMLParser.h"
#include "core/ProcessQueries.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTimerLogic.h"
#include "sources/GameExceptionList.h"
#include "sources/VideoSource.h"

namespace {

constexpr uint32_t kStaleFrameMs = 2000;

bool IsLargeEnough(const CCorvixGameSourceXML_src& game, SIZE minimum)
{
    return int64_t(game.m_width) >= minimum.cx && int64_t(game.m_height) >= minimum.cy;
}

// The process's executable is on the exception list as "notrackactive".
bool IsExceptedFromTracking(DWORD process, CKeyValueNode& options)
{
    CString image;
    if (!GetProcessImageFileName(process, image)) return false;
    ConvertDevicePathToDosPath(image);
    GameCaptureOptions scratch;
    GetGameExceptionList(image, scratch, options);
    return scratch.noTrack != 0;
}

// The source's target (process or window) is gone from the list or has shrunk.
bool TargetIsGone(const CVideoSource& source, const CCorvixGameSourceXML& games, SIZE minimum)
{
    for (const CCorvixGameSourceXML_src& game : games.m_sources) {
        const bool same = source.m_window ? game.m_hwnd == uint64_t(reinterpret_cast<UINT_PTR>(source.m_window))
                                          : game.m_pid == source.m_processId;
        if (same) return !IsLargeEnough(game, minimum);
    }
    return true;
}

bool HoldsLiveProcess(const CVideoSource& source)
{
    bool running = false;
    return source.m_processId != 0 && IsProcessAlive(source.m_processId, running) && running;
}

} // namespace

int CCorvixMavrenDlg::PruneGameSourceList(CCorvixGameSourceXML& list, bool dropStale)
{
    list.m_sources.clear();
    if (!m_enableGameSources) return 0;
    {
        ScopedLock lock(m_timers.gameLock);
        list.m_sources = m_timers.games.m_sources;
    }
    const uint32_t now = uint32_t(m_timers.clock.Now());
    const DWORD self = GetCurrentProcessId();
    std::erase_if(list.m_sources, [&](const CCorvixGameSourceXML_src& game) {
        if (game.m_pid == self && !m_timers.enableSelf) return true;
        return dropStale && uint32_t(now - game.m_lastFrameTs) > kStaleFrameMs;
    });
    return 0;
}

int CCorvixMavrenDlg::FindForegroundGame(DWORD process, bool fullScreen)
{
    CCorvixGameSourceXML games;
    {
        ScopedLock lock(m_timers.gameLock);
        games.m_sources = m_timers.games.m_sources;
    }
    const SIZE minimum = m_timers.minimumGameSize;
    const CCorvixGameSourceXML_src* candidate = nullptr;
    for (const CCorvixGameSourceXML_src& game : games.m_sources)
        if (process && game.m_pid == process && IsLargeEnough(game, minimum)) {
            candidate = &game;
            break;
        }
    if (candidate && IsExceptedFromTracking(process, m_timers.gameOptions)) candidate = nullptr;

    std::vector<ComPtr<CVideoSource>> following, switching;
    // Only sources a loaded item uses: one nobody shows keeps the target it has.
    ForEachSourceOnce(
        m_scenes, m_timers.walk,
        [](const CVideoSource& source) {
            return source.m_type == kSourceGame && source.m_useCount >= 1 &&
                   (source.m_gameCapTrackActive || HoldsLiveProcess(source));
        },
        [&](CVideoSource& source) { following.emplace_back(&source); });
    for (ComPtr<CVideoSource>& held : following) {
        CVideoSource& source = *held;
        if (!source.m_gameCapTrackActive) {
            if (candidate && candidate->m_pid != source.m_processId &&
                IsProcessDescendant(candidate->m_pid, source.m_processId))
                switching.push_back(held);
        } else if (candidate) {
            if (source.m_gameCapTrackActiveFullscreen && !fullScreen) continue;
            const CCorvixGameSourceXML_src& shown = source.m_gameRecord;
            if (candidate->m_pid == shown.m_pid && candidate->m_hwnd == shown.m_hwnd &&
                candidate->m_wndName == shown.m_wndName)
                continue;
            switching.push_back(held);
        } else if ((source.m_processId || source.m_window) && TargetIsGone(source, games, minimum)) {
            source.m_processId = 0;
            source.m_window = nullptr;
        }
    }
    for (ComPtr<CVideoSource>& source : switching) SwitchGameSource(*source, *candidate);
    return int(switching.size());
}

void CCorvixMavrenDlg::SwitchGameSource(CVideoSource& source, const CCorvixGameSourceXML_src& game)
{
    std::pair<CString, CString> fix;
    CKRXMLParser2 previous;
    if (SUCCEEDED(previous.LoadXml(source.m_item))) ReadGameRenderFix(fix, previous);

    CString image;
    GetProcessImageFileName(game.m_pid, image);
    CString description;
    if (FAILED(WriteGameSourceXml(description, game, image.Mid(image.ReverseFind(L'\\') + 1), fix))) return;
    source.m_item = description;
    if (source.m_gameCapTrackActive) {
        source.m_gameProcess.Reset();
        source.m_gameProcessId = 0;
    }
    source.ReloadItems();
    NotifyGameSourceUpdate(m_appEvents, source);
}
