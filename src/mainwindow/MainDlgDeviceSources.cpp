// Device graphs of the preloaded sources.
#include "mainwindow/CorvixMavrenDlg.h"

HRESULT CCorvixMavrenDlg::StartDeviceSource(ExtSourceEntry&, const CVideoSourcePlace&)
{
    // Capture and external-source graphs are not built yet: every preloaded
    // entry stays failed and pending until they are.
    return E_NOTIMPL;
}
