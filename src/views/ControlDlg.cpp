#include "views/ControlDlg.h"

#include "sources/VideoSource.h"

LRESULT CControlDlg::UpdateFromItem()
{
    const CVideoSource* source = m_item ? m_item->GetSource() : nullptr;
    ::SetDlgItemTextW(m_hWnd, kSourceName, source ? source->CVideoSourcePlace::m_name.GetString() : L"");
    return 0;
}
