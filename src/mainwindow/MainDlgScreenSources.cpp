// The description of a screen source: its window target checked again, and the
// text the source shows for it.
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/ScreenSourceXML.h"

namespace {

HRESULT DescribeScreenRecord(const CScreenSourceXML& screen, CString& text)
{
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

HWND WindowOf(const CScreenSourceXML& screen) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(screen.m_hwnd)); }

// Reads the description once; later checks of the same text use the fields.
void ReadScreenTarget(const CString& description, ScreenTarget& target)
{
    target = ScreenTarget{};
    target.read = true;
    target.description = description;
    CScreenSourceXML screen;
    if (!LoadRecordXml(screen, description, false, L"screen")) return;
    target.loaded = S_OK;
    target.window = WindowOf(screen);
    target.windowClass = screen.m_class;
    target.described = DescribeScreenRecord(screen, target.name);
}

// The description with the window that took the lost one's place.
void RetargetScreenSource(CString& description, HWND found)
{
    CScreenSourceXML screen;
    if (!LoadRecordXml(screen, description, false, L"screen")) return;
    screen.m_hwnd = int64_t(reinterpret_cast<INT_PTR>(found));
    description = SaveRecordXml(screen, 0, L"screen").GetXml();
}

} // namespace

HRESULT CCorvixMavrenDlg::CheckScreenTarget(CString& description, ScreenTarget& target, WindowSnapshot* windows,
                                            bool& changed)
{
    changed = false;
    if (!target.read || target.description != description) ReadScreenTarget(description, target);
    if (FAILED(target.loaded)) return target.loaded;
    const HWND window = target.window;
    if (!window || target.windowClass.IsEmpty()) return S_OK;
    if (windows ? windows->IsWindow(window) : ::IsWindow(window)) return S_OK;
    // A window that is gone: another of its class takes its place.
    const HWND found = FindWindowW(target.windowClass, nullptr);
    if (!found) return S_OK;
    RetargetScreenSource(description, found);
    ReadScreenTarget(description, target);
    changed = true;
    return S_OK;
}

HRESULT CCorvixMavrenDlg::BuildScreenSourceXml(CString& description, bool& changed)
{
    ScreenTarget target;
    return CheckScreenTarget(description, target, nullptr, changed);
}

HRESULT CCorvixMavrenDlg::DescribeScreenSource(const CString& description, CString& text)
{
    CScreenSourceXML screen;
    if (!LoadRecordXml(screen, description, false, L"screen")) return E_INVALIDARG;
    return DescribeScreenRecord(screen, text);
}
