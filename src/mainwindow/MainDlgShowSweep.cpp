// The stored show checked whole: every scene's element made anew, a few scenes
// at a time between the window's messages, and compared with the element kept,
// whatever the record of changes says. The record stays the fast road (the idle
// moment writes what it names first); this check comes right after that idle
// moment, so a change some road made without recording it reaches the key with
// the next change, and every sweep period, so a studio with no change at all
// has it there within one period. An element made the same as before keeps its
// piece, and the key is written only when the text differs.
#include "core/Log.h"
#include "mainwindow/CorvixMavrenDlg.h"

void CCorvixMavrenDlg::OnShowSweepTimer()
{
    if (!m_hWnd) return;
    m_showCheck.AskAnyway();
    StartOwedShowCheck();
}

void CCorvixMavrenDlg::StartOwedShowCheck()
{
    if (!m_hWnd || !m_showCheck.BeginOwed(m_showChanges.Noted())) return;
    for (const ComPtr<CVideoPlaceConfig>& scene : m_scenes.m_scenes) scene->m_storedTextToCheck = true;
    ContinueShowCheck();
}

void CCorvixMavrenDlg::ContinueShowCheck()
{
    if (HIWORD(::GetQueueStatus(QS_ALLINPUT)) == 0) {
        KillTimer(kShowCheckTimer);
        if (::PostMessageW(m_hWnd, kShowCheckSliceMessage, 0, 0)) return;
    }
    SetTimer(kShowCheckTimer, 0);
}

LRESULT CCorvixMavrenDlg::OnShowCheckSlice(WPARAM, LPARAM)
{
    OnShowCheckTimer();
    return 0;
}

void CCorvixMavrenDlg::OnShowCheckTimer()
{
    if (!m_hWnd) return;
    if (!m_showCheck.Running()) {
        KillTimer(kShowCheckTimer);
        return;
    }
    // A load that runs messages half way has no show to check yet; its scenes
    // are new, and made whole once it is done.
    if (!m_presentationReady) {
        SetTimer(kShowCheckTimer, UINT(ShowChanges::kSettleMs));
        return;
    }
    if (!CheckSceneElements(SliceDeadline::InMicroseconds(ShowChanges::kCheckSliceUs))) {
        ContinueShowCheck();
        return;
    }
    KillTimer(kShowCheckTimer);
    FinishShowCheck();
}

bool CCorvixMavrenDlg::CheckSceneElements(const SliceDeadline& deadline)
{
    // The changes the record holds, those carried from other threads too, name
    // their scenes first: those are made with the next text, not found here.
    OnShowChangesCarried(0, 0);
    MarkSceneElementsDue(false);
    const int format = int(m_presentationFormat);
    bool madeOne = false;
    // A scene's writing may call out: the scenes are held for the walk.
    const CVideoPlaceConfigList scenes = m_scenes.m_scenes;
    for (const ComPtr<CVideoPlaceConfig>& scene : scenes) {
        if (!scene->m_storedTextToCheck) continue;
        if (NoTimeLeftFor(*scene, deadline, madeOne)) return false;
        scene->m_storedTextToCheck = false;
        // One the record names, or without an element, is made with the next text.
        if (scene->m_storedTextDue || !scene->m_storedText) continue;
        ShowTextPieces::Piece made = MakeSceneElement(*scene, format);
        madeOne = true;
        if (!made || *made == *scene->m_storedText) continue;
        NoteUnrecordedRoad(ShowCheck::NameWhereTheyPart(*scene->m_storedText, *made),
                           FormatString(L"in the scene \"%s\"", scene->m_name.GetString()));
        scene->m_storedText = std::move(made);
    }
    return true;
}

void CCorvixMavrenDlg::FinishShowCheck()
{
    // The show's own values (camera records a device's settings went into, or
    // that the device sync forgot) are made with every text, and a road may
    // change them unrecorded too: the text is put together once more, and
    // reaches the key only when it differs from the one sent.
    const bool recordedWaits = m_showChanges.Pending();
    const uint64_t before = m_showChanges.Noted();
    m_showChanges.Add(ShowChange::OfShowValues(), ::GetTickCount64());
    m_showCheck.End(before, m_showChanges.Noted());
    // A change the record holds has its idle moment to come, which takes the
    // scenes made here with it; else the studio is idle and the text goes now.
    if (!recordedWaits) {
        const std::shared_ptr<const ShowTextPieces> last = m_showText;
        BuildPresentationXmlIfChanged();
        if (last && (last->head != m_showText->head || last->tail != m_showText->tail))
            NoteUnrecordedRoad(L"configuration", L"in the show's own values");
        if (!last || !m_showText->SameTextAs(*last)) WriteShowToKey();
    }
    // An idle moment while the round ran asked for another.
    StartOwedShowCheck();
}

void CCorvixMavrenDlg::NoteUnrecordedRoad(const std::wstring& road, const CString& where)
{
    if (!m_showCheck.FirstFound(road)) return;
    LogPrintf(L"The stored show's check found a change that no road recorded (%s, first %s): it is kept now. "
              L"A change of this kind is logged once.",
              road.c_str(), where.GetString());
}
