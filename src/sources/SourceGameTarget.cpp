// The process or window a game-capture source shows, found in the main window's
// list of hooked games when the source connects and again from its timers.
#include "core/KeyValueNode.h"
#include "core/ProcessQueries.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "sources/GameExceptionList.h"
#include "sources/VideoSource.h"

namespace {

CCorvixGameSourceXML PrunedGames(CCorvixMavrenDlg* owner)
{
    CCorvixGameSourceXML games;
    if (owner) owner->PruneGameSourceList(games, true);
    return games;
}

bool SameTarget(const CCorvixGameSourceXML_src& a, const CCorvixGameSourceXML_src& b)
{
    return a.m_pid == b.m_pid && a.m_handle == b.m_handle && a.m_hwnd == b.m_hwnd;
}

} // namespace

DWORD CVideoSource::GetLiveProcessId() const
{
    return m_gameProcess && WaitForSingleObject(m_gameProcess.Get(), 0) == WAIT_TIMEOUT ? m_gameProcessId : 0;
}

HRESULT CVideoSource::ReadWindowCaptureTarget(const CString& path)
{
    uint32_t frameTs = 0;
    CCorvixGameSourceXML_src record;
    const HRESULT found = PrunedGames(m_owner).FindWindowSource(path, record, frameTs);
    if (found == S_OK) m_gameRecord = record;
    return found;
}

void CVideoSource::LookUpGameProcess(const CString& path)
{
    // A window captured through the hook came with its record already.
    if (m_type != kSourceGame) return;
    const CCorvixGameSourceXML games = PrunedGames(m_owner);
    CCorvixGameSourceXML_src record;
    int32_t renderFix = 0;
    CString windowFilter;
    const int score = games.FindGameSource(path, record, renderFix, windowFilter, GetLiveProcessId());
    GameCaptureOptions options;
    options.renderFix = renderFix;
    options.windowFilter = windowFilter;
    if (score > 0) {
        CString image;
        GetProcessImageFileName(record.m_pid, image);
        ConvertDevicePathToDosPath(image);
        if (m_owner) GetGameExceptionList(image, options, m_owner->m_timers.gameOptions);
    }
    if (record.m_pid != 0) {
        m_gameProcess.Reset();
        m_gameProcessId = 0;
        const CString related = m_owner ? m_owner->m_timers.relatedParents : CString();
        if (!related.IsEmpty()) {
            if (const DWORD parent = MatchProcessAgainstList(record.m_pid, related)) {
                m_gameProcess.Reset(OpenProcess(SYNCHRONIZE, FALSE, parent));
                if (m_gameProcess) m_gameProcessId = parent;
            }
        }
    }
    m_gameRecord = record;
    m_renderFix = options.renderFix;
    m_windowFilter = options.windowFilter;
    if (m_renderFix == 0 || !m_owner) return;
    CString items, instance;
    PropertyCall(L"itemlist", items, 1, CCorvixMavrenDlg::kFullAccess);
    if (FAILED(BuildGameSourceXml(instance, record))) return;
    m_owner->m_appEvents.FireAppOnEvent(L"gsinst", L"videoitem:" + items, instance);
}

int CVideoSource::FindCaptureTarget(const CCorvixGameSourceXML& games, GameSearchProcesses* processes)
{
    CCorvixGameSourceXML_src record;
    if (m_type == kSourceScreen) {
        uint32_t frameTs = 0;
        if (games.FindWindowSource(m_item, record, frameTs) != S_OK) return 0;
    } else {
        int32_t renderFix = m_renderFix;
        CString windowFilter = m_windowFilter;
        GameSearchProcesses ownSnapshots;
        if (games.FindGameSource(m_item, record, renderFix, windowFilter, GetLiveProcessId(),
                                 processes ? *processes : ownSnapshots) <= 0)
            return 0;
    }
    return m_objectState != 1 || !SameTarget(record, m_gameRecord) ? 1 : 0;
}
