// Scene selection and the scene buttons: which scene each button stands for, its
// state, scrolling through the rows, the preset buttons and the name field.
#include <algorithm>
#include <string>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "views/PropsDlg.h"

namespace {

constexpr int kPerRow = 3, kVisibleRows = 4;

// The key of a button's slot: the scene index, -1 at the least, no id.
SceneKey SlotKey(int index) { return SceneKey(std::max(index, -1), CString()); }

CString SceneIdText(const CVideoPlaceConfig* scene)
{
    CString text;
    if (scene) FormatGuid(text, scene->m_id);
    return text;
}

} // namespace

void CPropsDlg::OnSceneButton(int button, int mode) { SelectScene(SlotKey(m_firstShown + button), mode, nullptr, 1); }

void CPropsDlg::SelectScene(const SceneKey& key, int mode, const wchar_t* transition, int flag)
{
    CCorvixMavrenDlg* owner = Owner();
    if (!owner) return;
    const unsigned viewIndex = unsigned(m_view.m_index);
    if (!m_view.m_enabled && key.index >= 0) return;
    const int32_t limit = owner->m_sceneMaxCount;
    if (limit > 0 && key.index >= limit) {
        owner->m_appEvents.FireShowSettings(FormatString(L"DisabledScene:%u:%d", viewIndex, key.index));
        NotifySceneChange(m_view.m_sceneKey, false);
        return;
    }
    if (owner->m_presentationReady) owner->ResetViewFrameStats(int(viewIndex), 0);

    CVideoPlacementXML& scenes = owner->m_scenes;
    bool created = false;
    ComPtr<CVideoPlaceConfig> scene;
    if (key.index >= 0 && mode >= 0) created = FAILED(scenes.GetScene(scene, key, false)) || !scene;
    // "None" is never looked up with creation: that would make a scene of no
    // list each time a view is cleared.
    HRESULT found = S_OK;
    if (key.index != SceneKey::kNone) found = scenes.GetScene(scene, key, true);
    owner->RefreshAllViews();
    if (FAILED(found)) {
        NotifySceneChange(m_view.m_sceneKey, false);
        return;
    }
    if (created) {
        owner->m_appEvents.FireAppOnEvent(L"OnSceneAddByUser", L"event",
                                          FormatString(L"view:%u&sceneid:%s&scene:%s", viewIndex,
                                                       SceneIdText(scene.Get()), key.ToText()));
        NotifySceneChange(m_view.m_sceneKey, false);
        return;
    }

    int other = -1;
    if (key.index != SceneKey::kNone)
        for (size_t n = 0; n < owner->m_views.size(); ++n)
            if (n != viewIndex && owner->m_views[n] && owner->m_views[n]->m_sceneKey == key) {
                other = int(n);
                break;
            }
    if (mode == 0 || mode == 1) {
        const bool repeated = key == m_view.m_sceneKey && (mode == 0 || m_lastClickSwitched);
        m_lastClickSwitched = 0;
        if (repeated) {
            NotifySceneChange(m_view.m_sceneKey, false);
            return;
        }
    }
    if (other == 0) {  // the primary view keeps the scene it shows
        NotifySceneChange(m_view.m_sceneKey, false);
        return;
    }
    if (mode >= 0 && (::GetKeyState(VK_CONTROL) & 0x8000)) {
        NotifySceneChange(m_view.m_sceneKey, false);
        ShowSceneTransitionPicker(key.index);
        return;
    }

    ComPtr<CCorvixMavrenView> otherView;
    if (other >= 1) otherView = owner->m_views[size_t(other)];
    if (otherView) {
        // One operation: the two views exchange their keys and scenes, then both
        // panels show the result.
        owner->SwapViewScenes(viewIndex, unsigned(other), transition, flag);
        otherView->m_props.NotifySceneChange(otherView->m_sceneKey, true);
        NotifySceneChange(key, true);
    } else {
        NotifySceneChange(key, true);
        owner->LoadScene(viewIndex, 1, transition, flag);
    }
    owner->m_appEvents.FireAppOnEvent(L"SceneChange", FormatString(L"%u", viewIndex), FormatString(L"%d", key.index));
    if (otherView)
        owner->m_appEvents.FireAppOnEvent(L"SceneChange", FormatString(L"%d", other),
                                          FormatString(L"%d", otherView->m_sceneKey.index));
    owner->OnPresentationModified();
    if (mode == 0 || mode == 1) m_lastClickSwitched = 1;
}

void CPropsDlg::ShowSceneTransitionPicker(int index)
{
    HWND button = nullptr;
    RECT place{};
    const int position = index - m_firstShown;
    if (position >= 0 && position < kSceneButtons && m_sceneButtons[position].m_hWnd) {
        button = m_sceneButtons[position].m_hWnd;
        ::GetWindowRect(button, &place);
    }
    Owner()->m_appEvents.FireAppOnEvent(
        FormatString(L"scenedlg:%u", unsigned(m_view.m_index)),
        FormatString(L"OnShowSceneTransition,%d,%I64d,%d,%d,%d,%d", index, int64_t(reinterpret_cast<intptr_t>(button)),
                     int(place.left), int(place.top), int(place.right), int(place.bottom)),
        nullptr);
}

void CPropsDlg::NotifySceneChange(const SceneKey& key, bool scroll)
{
    if (m_view.m_html.m_hWnd)
        m_view.m_html.ExecuteScript(FormatString(L"SceneChange(\"%d\");", key.index));
    if (key.index >= 0 && scroll) {
        const int row = key.index / kPerRow * kPerRow;
        const int low = std::max(key.index - (kSceneButtons - kPerRow), 0) / kPerRow * kPerRow;
        const int first = std::max(std::min(row, m_firstShown), low);
        if (first != m_firstShown) {
            m_firstShown = first;
            UpdateSceneButtons(false);
        }
    }
    m_view.m_sceneKey = key;
    RefreshSceneButtonStates();
    if (!m_sceneName) return;
    // The caret stays where it was while the text changes.
    // The key's scene, which the view loads after this.
    DWORD start = 0, end = 0;
    ::SendMessageW(m_sceneName, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    ComPtr<CVideoPlaceConfig> scene;
    if (Owner() && key.index != SceneKey::kNone) Owner()->m_scenes.GetScene(scene, key, false);
    // The field announces this text as a change; it is no user's edit, and the
    // view still shows the scene it leaves.
    ++m_fillingSceneName;
    ::SetWindowTextW(m_sceneName, scene ? scene->m_name.GetString() : L"");
    --m_fillingSceneName;
    if (scene) ::SendMessageW(m_sceneName, EM_SETSEL, start, end);
}

void CPropsDlg::UpdateSceneButtons(bool notify)
{
    CCorvixMavrenDlg* owner = Owner();
    if (!owner) return;
    const int scenes = int(owner->m_scenes.m_scenes.size());
    const int rows = (scenes + kPerRow) / kPerRow;
    m_firstShown = rows <= kVisibleRows ? 0 : std::min(m_firstShown, rows * kPerRow - kSceneButtons);
    if (notify) NotifySceneChange(m_view.m_sceneKey, false);
    if (!m_hWnd) return;

    const bool barShown = rows > kVisibleRows;
    SCROLLINFO bar{sizeof bar, SIF_RANGE | SIF_PAGE | SIF_POS, 0, barShown ? rows - 1 : 0,
                   barShown ? UINT(kVisibleRows) : 0u, barShown ? m_firstShown / kPerRow : 0, 0};
    ::SetScrollInfo(m_sceneScrollBar, SB_CTL, &bar, TRUE);
    ShowSceneScrollBar(barShown);

    bool freeShown = false;
    for (int i = 0; i < kSceneButtons; ++i) {
        ComPtr<CVideoPlaceConfig> scene;
        owner->m_scenes.GetScene(scene, SlotKey(m_firstShown + i), false);
        CButtonSkin& button = m_sceneButtons[i];
        bool shown = true;
        if (scene) {
            button.SetWindowText(scene->m_name);
        } else if (!freeShown) {
            button.SetWindowText(L"+");
            freeShown = true;
        } else {
            button.SetWindowText(L"");
            shown = false;
        }
        ::ShowWindow(button, shown && m_view.m_layoutMode != 1 ? SW_SHOWNA : SW_HIDE);
    }
    ColourSceneButtons();  // the colours follow the indexes the buttons now stand for
}

void CPropsDlg::RefreshSceneButtonStates()
{
    if (!m_hWnd) return;
    const CCorvixMavrenDlg* owner = Owner();
    const int scenes = owner ? int(owner->m_scenes.m_scenes.size()) : 0;
    for (int i = 0; i < kSceneButtons; ++i) {
        const SceneKey key = SlotKey(m_firstShown + i);
        int state = key == m_view.m_sceneKey ? 1 : 0;
        if (key.index < scenes && key == m_view.m_splitScene) state = 2;
        m_sceneButtons[i].SetState(state, TRUE);
    }
}

void CPropsDlg::UpdatePresetButtons()
{
    const CVideoPlaceConfig* scene = CurrentScene();
    const int current = scene ? scene->GetCurrentPresetIndex() : 0;
    for (int k = 0; k < kPresetButtons; ++k) m_presetButtons[k].SetState(k == current ? 1 : 0, m_hWnd != nullptr);
}

void CPropsDlg::OnPresetButton(int k)
{
    const ComPtr<CVideoPlaceConfig> scene(CurrentScene());
    if (scene) scene->SelectPreset(k);
}

int CPropsDlg::SceneButtonPosition(HWND window) const
{
    for (int i = 0; i < kSceneButtons; ++i)
        if (window && m_sceneButtons[i].m_hWnd == window) return i;
    return -1;
}

int CPropsDlg::SceneIndexOfButton(HWND window) const
{
    const int position = SceneButtonPosition(window);
    const CCorvixMavrenDlg* owner = Owner();
    if (position < 0 || !owner) return -1;
    const int index = m_firstShown + position;
    return index < int(owner->m_scenes.m_scenes.size()) ? index : -1;
}

void CPropsDlg::ScrollSceneRows(int row)
{
    m_firstShown = row * kPerRow;
    ::SetScrollPos(m_sceneScrollBar, SB_CTL, row, TRUE);
    UpdateSceneButtons(true);
}

LRESULT CPropsDlg::OnVScroll(WPARAM wParam, LPARAM lParam)
{
    if (reinterpret_cast<HWND>(lParam) != m_sceneScrollBar || !m_sceneScrollBar) return Default();
    SCROLLINFO bar{sizeof bar, SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_sceneScrollBar, SB_CTL, &bar);
    int row = bar.nPos;
    switch (LOWORD(wParam)) {
    case SB_THUMBTRACK: row = short(HIWORD(wParam)); break;
    case SB_LINEUP: row = std::clamp(bar.nPos - 1, bar.nMin, bar.nMax); break;
    case SB_LINEDOWN: row = std::clamp(bar.nPos + 1, bar.nMin, bar.nMax); break;
    case SB_PAGEUP: row = std::clamp(bar.nPos - kVisibleRows, bar.nMin, bar.nMax); break;
    case SB_PAGEDOWN: row = std::clamp(bar.nPos + kVisibleRows, bar.nMin, bar.nMax); break;
    case SB_TOP: row = bar.nMin; break;
    case SB_BOTTOM: row = bar.nMax; break;
    default: return Default();
    }
    ScrollSceneRows(row);
    return 0;
}

void CPropsDlg::OnSceneNameChange()
{
    if (m_fillingSceneName) return;
    const ComPtr<CVideoPlaceConfig> scene(CurrentScene());
    CCorvixMavrenDlg* owner = Owner();
    if (!scene || !owner) return;
    std::wstring text(size_t(::GetWindowTextLengthW(m_sceneName)) + 1, L'\0');
    text.resize(size_t(::GetWindowTextW(m_sceneName, text.data(), int(text.size()))));
    // Renames take the scene lock like every change the composition thread reads.
    {
        ScopedLock lock(owner->m_videoThread.m_sceneLock);
        scene->m_name = text.c_str();
    }
    owner->m_scenes.UpdateSceneSourceNames(scene.Get());
    const int position = m_view.m_sceneKey.index - m_firstShown;
    if (position >= 0 && position < kSceneButtons) m_sceneButtons[position].SetWindowText(text.c_str());
}
