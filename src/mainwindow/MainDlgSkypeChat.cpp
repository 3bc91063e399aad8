// The chat command a Skype message can carry: switching the first view to a
// user scene by its name.
#include <vector>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"

HRESULT CCorvixMavrenDlg::HandleSkypeChatCommand(const wchar_t* message, CString&)
{
    std::vector<CString> words;
    SplitToVector(words, message, L' ');
    if (words.size() < 2 || words[0] != L"CorvixMavren") return S_FALSE;
    if (StringStartsWith(words[1], L"[")) {
        // A message number: read past, not used.
        words.erase(words.begin() + 1);
    }
    if (words.size() < 2) return S_FALSE;
    if (words[1] != L"ChangePreset") return E_INVALIDARG;
    if (words.size() < 3) return S_FALSE;
    CString name = words[2];
    for (size_t i = 3; i < words.size(); ++i) name += L" " + words[i];

    int32_t index = 0;
    for (const ComPtr<CVideoPlaceConfig>& scene : m_scenes.m_scenes) {
        if (scene && scene->m_name == name) {
            if (m_views.empty() || !m_views.front()) return E_UNEXPECTED;
            m_views.front()->m_props.SelectScene(SceneKey::FromIndex(index));
            return S_OK;
        }
        ++index;
    }
    return E_INVALIDARG;
}
