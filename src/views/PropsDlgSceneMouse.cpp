// What the scene and preset buttons report: hover, mouse messages for the pages,
// dragging a scene onto another (swap), dragging a preset onto another, the
// wheel, and the Delete key.
#include <algorithm>
#include <iterator>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "views/PropsDlg.h"

namespace {

bool IsDragMessage(UINT message)
{
    return message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
}

// The window under a point given in a window's client coordinates (signed 16-bit).
HWND WindowUnder(HWND window, LPARAM lParam)
{
    POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
    ::ClientToScreen(window, &point);
    return ::WindowFromPoint(point);
}

} // namespace

void CPropsDlg::FireSceneButtonEvent(int index, const wchar_t* what, const wchar_t* detail)
{
    Owner()->m_appEvents.FireAppOnEvent(FormatString(L"scenedlg:%u:scenebtn:%d", unsigned(m_view.m_index), index), what,
                                        detail);
}

void CPropsDlg::OnHover(int, HWND window)
{
    const int index = SceneIndexOfButton(window);
    if (index >= 0) FireSceneButtonEvent(index, L"hover", nullptr);
}

void CPropsDlg::OnLeave(int, HWND window)
{
    const int index = SceneIndexOfButton(window);
    if (index >= 0) FireSceneButtonEvent(index, L"leave", nullptr);
}

int CPropsDlg::PresetButtonPosition(HWND window) const
{
    for (int k = 0; k < kPresetButtons; ++k)
        if (window && m_presetButtons[k].m_hWnd == window) return k;
    return -1;
}

void CPropsDlg::OnMouseMessage(int, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!Owner()) return;
    if (message == WM_CAPTURECHANGED) {
        m_sceneDrag = m_presetDrag = 0;
        ::SetCursor(m_arrowCursor);
        return;
    }
    OnSceneButtonMouse(window, message, wParam, lParam);
    OnPresetButtonMouse(window, message, lParam);
}

void CPropsDlg::OnSceneButtonMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CCorvixMavrenDlg& owner = *Owner();
    const int from = SceneIndexOfButton(window);
    if (from >= 0 && IsDragMessage(message)) {
        const int under = SceneIndexOfButton(WindowUnder(window, lParam));
        const int limit = owner.m_sceneMaxCount;
        if (message == WM_LBUTTONDOWN) {
            if (owner.m_sceneDrag && (limit <= 0 || from < limit)) {
                m_sceneDrag = 1;
                m_sceneDragSource = from;
            }
        } else if (m_sceneDrag) {
            const int target = limit > 0 && under >= limit ? -1 : under;
            if (message == WM_MOUSEMOVE) {
                ::SetCursor(target == m_sceneDragSource ? m_arrowCursor
                            : target < 0                ? m_dropRefusedCursor
                                                        : m_dropAllowedCursor);
            } else {
                m_sceneDrag = 0;
                ::SetCursor(m_arrowCursor);
                if (target >= 0 && target != m_sceneDragSource &&
                    SUCCEEDED(owner.m_scenes.EnsureSceneCount(std::max(target, m_sceneDragSource) + 1)))
                    owner.Call(L"swappresets", FormatString(L"%d,%d", m_sceneDragSource, target),
                               CCorvixMavrenDlg::kFullAccess);
            }
        }
    }
    if (message == WM_MOUSEWHEEL) {
        SCROLLINFO bar{sizeof bar, SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0};
        ::GetScrollInfo(m_sceneScrollBar, SB_CTL, &bar);
        ScrollSceneRows(std::clamp(bar.nPos - short(HIWORD(wParam)) / WHEEL_DELTA, bar.nMin, bar.nMax));
    }
    if (from >= 0 && message != WM_MOUSEMOVE)
        FireSceneButtonEvent(from, L"event", FormatString(L"%u,%I64u,%I64d", message, uint64_t(wParam), int64_t(lParam)));
}

void CPropsDlg::OnPresetButtonMouse(HWND window, UINT message, LPARAM lParam)
{
    const int from = PresetButtonPosition(window);
    if (from < 1 || !IsDragMessage(message)) return;  // the default preset's button never drags
    const int under = PresetButtonPosition(WindowUnder(window, lParam));
    if (message == WM_LBUTTONDOWN) {
        m_presetDrag = 1;
        m_presetDragSource = from;
        return;
    }
    if (!m_presetDrag) return;
    if (message == WM_MOUSEMOVE) {
        ::SetCursor(under == m_presetDragSource ? m_arrowCursor : under < 1 ? m_dropRefusedCursor : m_dropAllowedCursor);
        return;
    }
    m_presetDrag = 0;
    ::SetCursor(m_arrowCursor);
    const ComPtr<CVideoPlaceConfig> scene(CurrentScene());
    if (under < 1 || under == m_presetDragSource || !scene) return;
    {
        // The preset list after the default one: positions 0 and up.
        ScopedLock lock(Owner()->m_videoThread.m_sceneLock);
        CScenePresetList& presets = scene->m_presets;
        const size_t a = size_t(m_presetDragSource - 1), b = size_t(under - 1);
        if (a < presets.size() && b < presets.size())
            std::iter_swap(std::next(presets.begin(), long(a)), std::next(presets.begin(), long(b)));
    }
    UpdatePresetButtons();
}

void CPropsDlg::OnKeyMessage(int, HWND window, UINT message, WPARAM wParam, LPARAM)
{
    CCorvixMavrenDlg* owner = Owner();
    if (!owner || message != WM_KEYDOWN || wParam != VK_DELETE || SceneButtonPosition(window) < 0) return;
    const SceneKey current = m_view.m_sceneKey;
    if (current.index < 0) return;
    const CString selector = FormatString(L"%d", current.index);
    ComPtr<CVideoPlaceConfig> scene;
    CString id;
    if (SUCCEEDED(owner->m_scenes.GetScene(scene, current, false)) && scene) FormatGuid(id, scene->m_id);
    owner->m_appEvents.FireAppOnEvent(L"OnSceneDeleteByUser", L"event",
                                      FormatString(L"view:%u&sceneid:%s&scene:%s", unsigned(m_view.m_index), id, selector));
    if (owner->m_automationOwner) return;  // the automation client decides
    owner->Call(L"deletepreset", selector, CCorvixMavrenDlg::kFullAccess);
    if (m_sceneButtons[0].m_hWnd) ::SetFocus(m_sceneButtons[0].m_hWnd);
}
