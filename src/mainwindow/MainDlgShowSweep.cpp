// The stored show made again in the background: every so often each scene's
// element is made anew, a few scenes at a time between the window's messages,
// whatever the record of changes says. A road that changed the show and told
// no one leaves the key behind for one period at most; an element made the same
// as before keeps its piece, and the key is written only when the text differs.
#include "mainwindow/CorvixMavrenDlg.h"

void CCorvixMavrenDlg::OnShowSweepTimer()
{
    if (!m_hWnd) return;
    // A load that runs messages half way has no show to make yet: the next period will.
    if (!m_presentationReady) {
        m_showSweeping = false;
        SetTimer(kShowSweepTimer, ShowChanges::kSweepPeriodMs);
        return;
    }
    if (!m_showSweeping) {
        for (const ComPtr<CVideoPlaceConfig>& scene : m_scenes.m_scenes) scene->m_storedTextDue = true;
        m_showSweeping = true;
    }
    bool changed = false;
    const bool done = MakeDueSceneElements(::GetTickCount64() + ShowChanges::kMakingSliceMs, &changed);
    // An element made otherwise than before is put into the text, and written,
    // as after any change.
    if (changed) NoteShowChange(ShowChange::OfSceneList());
    if (!done) {
        SetTimer(kShowSweepTimer, 0);
        return;
    }
    // The show's own values (camera records a device's settings went into, or
    // that the device sync forgot) are made with every text, and a road may
    // change them telling no one too: the text is put together once more, and
    // reaches the key only when it differs from the one sent.
    NoteShowChange(ShowChange::OfShowValues());
    m_showSweeping = false;
    SetTimer(kShowSweepTimer, ShowChanges::kSweepPeriodMs);
}
