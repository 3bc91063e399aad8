#include "html/ControlHtmlDlg.h"

#include "scenes/VideoItem.h"

CControlHtmlDlg::~CControlHtmlDlg()
{
    if (m_hWnd) DestroyWindow();
}

HRESULT CControlHtmlDlg::Navigate(DWORD)
{
    return m_hWnd ? S_OK : E_UNEXPECTED;
}

void CControlHtmlDlg::DetachItems()
{
    for (ComPtr<CVideoItem>& item : m_items) item.Reset();
}
