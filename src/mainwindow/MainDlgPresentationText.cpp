// When the stored presentation text ("Placements") is made. Serialising a show
// costs what the whole show costs, so a change only marks the text out of date:
// it is made when something reads it (a settings save, a client) or once the
// studio has been idle for a moment after the last change, when it also goes to
// the settings key (MainDlgKeyShare.cpp).
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"

namespace {

// How long the studio stays without a change before the text is made: a burst
// of switches or adds pays for one serialisation, after it.
constexpr UINT kPresentationSettleMs = 1500;

} // namespace

HRESULT CCorvixMavrenDlg::BuildPresentationXml()
{
    MarkPresentationChanged();
    if (m_presentationChanged && !(m_notificationOptions & kNotifyNoPresentationChange))
        m_presentationChanged(m_presentationChangedContext);
    return S_OK;
}

void CCorvixMavrenDlg::MarkPresentationChanged()
{
    m_presentationTextStale = true;
    // Set again, the timer starts its wait anew.
    if (m_hWnd) SetTimer(kPresentationSettledTimer, kPresentationSettleMs);
}

bool CCorvixMavrenDlg::BuildPresentationXmlIfChanged()
{
    if (!m_presentationTextStale) return false;
    m_presentationTextStale = false;
    CXMLSerializeContext context(0, int(m_presentationFormat));
    if (SUCCEEDED(BuildPresentationDocument(context))) m_settings.m_placements = context.GetDocumentXml();
    return true;
}

const CString& CCorvixMavrenDlg::PresentationXml()
{
    BuildPresentationXmlIfChanged();
    return m_settings.m_placements;
}

void CCorvixMavrenDlg::OnPresentationSettledTimer()
{
    if (m_hWnd) KillTimer(kPresentationSettledTimer);
    // A load that runs messages half way has no show to make yet: the moment
    // comes again once it is done.
    if (!m_presentationReady) {
        if (m_hWnd) SetTimer(kPresentationSettledTimer, kPresentationSettleMs);
        return;
    }
    BuildPresentationXmlIfChanged();
    WriteShowToKey();
}
