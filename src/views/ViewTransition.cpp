#include "views/ViewTransition.h"

#include <shlwapi.h>

#include <cstdlib>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "sources/VideoSource.h"
#include "sources/VideoSync.h"

namespace {

constexpr wchar_t kBackBufferXml[] =
    L"<object id=\"obj-transition-%u\" type=\"backbuffer\">\r\n\t<bitmapinfoheader />\r\n"
    L"\t<data value=\"workspace-%u\" />\r\n</object>";
constexpr wchar_t kTransitionSceneXml[] =
    L"<object id=\"obj-transition-%u\" type=\"scene\">\r\n"
    L"\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" biCompression=\"0\" biBitCount=\"0\" />\r\n"
    L"\t<object type=\"fillrect\" pos=\"9\" color=\"4278190080\">\r\n\t\t<pos x=\"0\" y=\"0\" cx=\"1\" cy=\"1\" />\r\n"
    L"\t</object>\r\n\t<object id=\"%s\" />\r\n</object>";

CCorvixMavrenDlg* OwnerOf(const CCorvixMavrenView* view) { return view ? view->m_owner : nullptr; }

// A texture fraction the object reports, when it is one (above 0, at most 1).
void ReadFraction(IRenderEngineObject& object, const wchar_t* name, float& value)
{
    BStr text;
    if (FAILED(object.GetParameter(BStr(name), text.Put()))) return;
    const double read = _wtof(text.ToString());
    if (read > 0 && read <= 1) value = float(read);
}

} // namespace

void CViewTransition::Finish()
{
    if (m_refreshPending) RefreshItems();
    m_running = false;
    m_start = 0;
    m_transitionObject.Reset();
    m_from.Reset();
}

CString CViewTransition::BuildTransitionSceneXml(CVideoPlaceConfig* oldScene) const
{
    const CCorvixMavrenDlg* owner = OwnerOf(m_view);
    const unsigned index = m_view ? unsigned(m_view->m_index) : 0;
    const int width = owner ? int(owner->m_settings.m_renderWidth) : 0;
    const int height = owner ? int(owner->m_settings.m_renderHeight) : 0;
    return FormatString(kTransitionSceneXml, index, width, height, oldScene ? oldScene->GetObjectRenderId() : CString());
}

void CViewTransition::Prepare(CVideoPlaceConfig* oldScene)
{
    if (m_refreshPending) RefreshItems();
    m_start = 0;
    m_from = oldScene;
    CCorvixMavrenDlg* owner = OwnerOf(m_view);
    ComPtr<IRenderEngineObject> object;
    if (owner && owner->m_renderEngine) {
        const unsigned index = unsigned(m_view->m_index);
        const CString text = oldScene ? BuildTransitionSceneXml(oldScene) : FormatString(kBackBufferXml, index, index);
        owner->m_renderEngine->CreateObject(BStr(text), nullptr, object.Put());
    }
    if (object) {
        ReadFraction(*object, L"fu", m_registers[2]);
        ReadFraction(*object, L"fv", m_registers[6]);
    }
    m_transitionObject = object;
}

bool CViewTransition::FindEffect(const CKREffectTransitionList& effects) const
{
    if (m_name.IsEmpty()) return false;
    for (const auto& [id, entry] : effects.m_entries)
        if (id == m_name || entry.m_name == m_name) return true;
    return false;
}

void CViewTransition::Start(int64_t argument, bool effectFound)
{
    m_argument = argument;
    m_running = effectFound;
    if (!m_running) m_from.Reset();
}

HRESULT CViewTransition::SetTransition(const wchar_t* name)
{
    RETURN_HR_IF_NULL(E_POINTER, name);
    m_name = name;  // the scene loader may have switched with another name since
    if (m_loaded && m_loadedName == name) return m_loadResult;
    const HRESULT result = LoadTransition(name);
    // Media that cannot load before the view has its windows is loaded again then.
    m_loaded = result != S_FALSE;
    m_loadedName = name;
    m_loadResult = result;
    return result;
}

HRESULT CViewTransition::LoadTransition(const wchar_t* name)
{
    const CString text(name);
    const CCorvixMavrenDlg* owner = OwnerOf(m_view);
    if (owner && owner->m_transitions.m_entries.count(text)) {
        m_stingerItem.Reset();
        m_mode = kModeEffect;
        return S_OK;
    }
    const bool stinger = StringStartsWith(text, L"stinger:");
    if (stinger || StringStartsWith(text, L"luma:")) {
        m_maskObject.Reset();
        const HRESULT result = SetMedia(text.Mid(text.Find(L':') + 1));
        m_mode = result != S_OK ? kModeNone : stinger ? kModeStinger : kModeLuma;
        if (m_mode == kModeLuma) m_switchPosition = m_mediaLength;
        return result;
    }
    m_stingerItem.Reset();
    m_maskObject.Reset();
    m_mode = kModeNone;
    return E_INVALIDARG;
}

HRESULT CViewTransition::SetMedia(const wchar_t* text)
{
    CCorvixMavrenDlg* owner = OwnerOf(m_view);
    if (!owner || !m_view->m_overlayScene) return S_FALSE;
    CString path(text), position;
    const int star = path.Find(L'*');
    if (star >= 0) {
        position = path.Mid(star + 1);
        path = path.Left(star);
    }
    if (m_stingerItem) {
        const CVideoSource* source = m_stingerItem->GetSource();
        if (!source || source->m_item.CompareNoCase(path) != 0) m_stingerItem.Reset();
    }
    const ComPtr<IUnknown> clock = owner->AudioGraphClock();
    RETURN_HR_IF_NULL(E_UNEXPECTED, clock);
    if (!m_stingerItem) {
        static const float kWholeFrame[4] = {0, 0, 1, 1};
        ComPtr<CVideoItem> item;
        RETURN_IF_FAILED(m_view->m_video.CreateOverlayItem(item, kWholeFrame, path, [](CVideoItem& created) {
            created.m_pixAlign = 0;
            created.m_keepAr = 0;
        }));
        CVideoSource* source = item->GetSource();
        if (source && source->m_sourceGraph) source->m_sourceGraph->BindNode(BStr(L"Graph:Clock"), clock.Get());
        m_stingerItem = item;
    }
    CVideoSource* source = m_stingerItem->GetSource();
    if (source && !source->m_syncGroup.Get()) source->JoinSyncGroup(nullptr);
    const CVideoSync* sync = source ? source->m_syncGroup.Get() : nullptr;
    m_mediaLength = sync ? sync->GetLatestTime() : 0;
    m_switchPosition = ParseInt64(position);
    if (position.IsEmpty() || m_switchPosition < 0 || m_mediaLength < m_switchPosition)
        m_switchPosition = m_mediaLength / 2;
    return S_OK;
}

void CViewTransition::RefreshItems()
{
    m_refreshPending = 0;
    CVideoPlaceConfig* scene = m_view ? m_view->m_currentScene.Get() : nullptr;
    if (!scene) return;
    for (const ComPtr<CVideoItem>& item : CVideoItemList(scene->m_items)) {
        CVideoSource* source = item->GetSource();
        if (!source) continue;
        if (m_view->m_index == 0 && source->m_refreshOnScnLoad) item->PropertySet(L"refresh", L"", 255);
        CString ignored;
        source->InvokeContentFunction(ignored, L"OnSceneLoad", nullptr);
        source->ApplyVolume();
        // A local media file that does not remember its position starts again
        // from its first entry when the primary view loads the scene.
        if (m_view->m_index == 0 && source->m_type == kSourceMediaFile && !::PathIsURLW(source->m_item) &&
            !source->m_rememberPosition && source->PlayFirstFileEntry() == 1) {
            source->m_lastPosition = 0;
            source->ReloadItems();
        }
    }
    if (m_view->m_index != 0) return;
    for (const ComPtr<CVideoItem>& item : CVideoItemList(scene->m_items)) scene->UpdateReplayItem(*item);
}
