// A scene's presets: adding, removing, copying and picking one by index. Index 0
// is the scene's default values (no preset object, the null GUID).
#include <algorithm>

#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "mainwindow/CorvixMavrenView.h"

GUID CVideoPlaceConfig::GuidOfPresetIndex(int index) const
{
    if (index <= 0) return GUID_NULL;
    return (*std::next(m_presets.begin(), index - 1))->m_id;
}

bool CVideoPlaceConfig::HasPreset(const GUID& id) const
{
    return std::any_of(m_presets.begin(), m_presets.end(),
                       [&](const ComPtr<CScenePreset>& preset) { return IsEqualGUID(preset->m_id, id); });
}

void CVideoPlaceConfig::RefreshPanelLayouts() const
{
    for (CCorvixMavrenView* view : ViewsShowingScene()) view->m_props.Layout();
}

void CVideoPlaceConfig::RefreshPresetButtons() const
{
    for (CCorvixMavrenView* view : ViewsShowingScene()) view->m_props.UpdatePresetButtons();
}

HRESULT CVideoPlaceConfig::AddPreset(GUID* id)
{
    ComPtr<CScenePreset> preset;
    const HRESULT hr = CScenePreset::CreateInstance(preset);
    if (FAILED(hr)) return hr;
    // The default counts as preset 1.
    preset->m_name.Format(L"Preset %d", int(m_presets.size()) + 2);
    m_presets.push_back(preset);
    if (id) *id = preset->m_id;
    NoteShowChanged();
    RefreshPanelLayouts();
    return S_OK;
}

HRESULT CVideoPlaceConfig::RemovePreset(const GUID& id)
{
    NoteShowChanged();
    const auto found = std::find_if(m_presets.begin(), m_presets.end(),
                                    [&](const ComPtr<CScenePreset>& preset) { return IsEqualGUID(preset->m_id, id); });
    if (found == m_presets.end()) {
        // The items let go of their values for presets the scene no longer has.
        for (const ComPtr<CVideoItem>& item : m_items)
            item->m_presets.remove_if(
                [this](const ComPtr<CVideoItemPreset>& preset) { return !HasPreset(preset->m_id); });
        return E_INVALIDARG;
    }
    m_presets.erase(found);
    RefreshPanelLayouts();
    if (IsEqualGUID(m_presetId, id)) ApplyPreset(GUID_NULL);
    else RefreshPresetButtons();
    return S_OK;
}

HRESULT CVideoPlaceConfig::RemovePresetByIndex(int index)
{
    if (index < 1 || size_t(index) > m_presets.size()) return E_INVALIDARG;
    return RemovePreset(GuidOfPresetIndex(index));
}

HRESULT CVideoPlaceConfig::CopyPresetByIndex(int target, int source)
{
    const int last = int(m_presets.size());
    if (target < 0 || target > last || source < 0 || source > last) return E_INVALIDARG;
    return CopyPresetByGuid(GuidOfPresetIndex(target), GuidOfPresetIndex(source));
}

HRESULT CVideoPlaceConfig::CopyPresetByGuid(const GUID& target, const GUID& source)
{
    for (const ComPtr<CVideoItem>& item : m_items) item->CopyPreset(target, source);
    NoteShowChanged();
    return S_OK;
}

int CVideoPlaceConfig::GetCurrentPresetIndex() const
{
    if (IsEqualGUID(m_presetId, GUID_NULL)) return 0;
    int index = 1;
    for (const ComPtr<CScenePreset>& preset : m_presets) {
        if (IsEqualGUID(preset->m_id, m_presetId)) return index;
        ++index;
    }
    return -1;
}

HRESULT CVideoPlaceConfig::GetPresetGuids(std::vector<GUID>& ids) const
{
    ids.clear();
    for (const ComPtr<CScenePreset>& preset : m_presets) ids.push_back(preset->m_id);
    return S_OK;
}

HRESULT CVideoPlaceConfig::SelectPreset(int index)
{
    if (index < 0 || size_t(index) > m_presets.size()) return E_INVALIDARG;
    return ApplyPreset(GuidOfPresetIndex(index));
}
