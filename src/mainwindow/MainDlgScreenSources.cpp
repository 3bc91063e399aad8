// The description of a screen source: its window target checked again, and the
// text the source shows for it.
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/ScreenSourceXML.h"

HRESULT CCorvixMavrenDlg::BuildScreenSourceXml(CString& description, bool& changed)
{
    changed = false;
    CScreenSourceXML screen;
    if (!LoadRecordXml(screen, description, false, L"screen")) return E_INVALIDARG;
    const HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(screen.m_hwnd));
    if (!window || IsWindow(window) || screen.m_class.IsEmpty()) return S_OK;
    // A window that is gone: another of its class takes its place.
    const HWND found = FindWindowW(screen.m_class, nullptr);
    if (!found) return S_OK;
    screen.m_hwnd = int64_t(reinterpret_cast<INT_PTR>(found));
    description = SaveRecordXml(screen, 0, L"screen").GetXml();
    changed = true;
    return S_OK;
}

HRESULT CCorvixMavrenDlg::DescribeScreenSource(const CString& description, CString& text)
{
    CScreenSourceXML screen;
    if (!LoadRecordXml(screen, description, false, L"screen")) return E_INVALIDARG;
    if (!screen.m_window.IsEmpty() || !screen.m_module.IsEmpty()) {
        text.Format(L"Window \"%s\" in \"%s\" process", screen.m_window, screen.m_module);
        return S_OK;
    }
    const RECT& region = screen.m_region;
    if (region.right <= region.left || region.bottom <= region.top) return E_FAIL;
    text.Format(L"Desktop %u (%d, %d) - %d x %d", 1u, int(region.left), int(region.top), int(region.right - region.left),
                int(region.bottom - region.top));
    return S_OK;
}
