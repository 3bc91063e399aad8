// The audio controls of the views: capture buttons and volume sliders.
#include "mainwindow/CorvixMavrenDlg.h"

namespace {

// Sets one control of every open view, holding the view while it does.
template <class Set> void ForEachOpenView(std::vector<ComPtr<CCorvixMavrenView>>& views, Set set)
{
    for (size_t index = 0; index < views.size(); ++index) {
        const ComPtr<CCorvixMavrenView> view = views[index];
        if (view && view->m_created) set(*view);
    }
}

} // namespace

void CCorvixMavrenDlg::SetMicButtonState(int state)
{
    ForEachOpenView(m_views, [state](CCorvixMavrenView& view) { view.m_micButton.SetState(state, TRUE); });
}

void CCorvixMavrenDlg::SetSpeakerButtonState(int state)
{
    ForEachOpenView(m_views, [state](CCorvixMavrenView& view) { view.m_speakerButton.SetState(state, TRUE); });
}

void CCorvixMavrenDlg::SetMicVolume(int position)
{
    ForEachOpenView(m_views, [position](CCorvixMavrenView& view) { view.m_micVolume.SetPos(position); });
}

void CCorvixMavrenDlg::SetSpeakerVolume(int position)
{
    ForEachOpenView(m_views, [position](CCorvixMavrenView& view) { view.m_speakerVolume.SetPos(position); });
}

void CCorvixMavrenDlg::SetMicVolumeRange(int maximum)
{
    ForEachOpenView(m_views, [maximum](CCorvixMavrenView& view) { view.m_micVolume.SetRange(0, maximum, TRUE); });
}

void CCorvixMavrenDlg::SetSpeakerVolumeRange(int maximum)
{
    ForEachOpenView(m_views, [maximum](CCorvixMavrenView& view) { view.m_speakerVolume.SetRange(0, maximum, TRUE); });
}
