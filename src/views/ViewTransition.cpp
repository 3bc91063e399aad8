#include "views/ViewTransition.h"

#include <cstdlib>
#include <utility>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "sources/VideoSource.h"
#include "sources/VideoSync.h"

namespace {

constexpr wchar_t kTransitionSceneXml[] =
    L"<object id=\"obj-transition-%u\" type=\"scene\">\r\n"
    L"\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" biCompression=\"0\" biBitCount=\"0\" />\r\n"
    L"\t<object type=\"fillrect\" pos=\"9\" color=\"4278190080\">\r\n\t\t<pos x=\"0\" y=\"0\" cx=\"1\" cy=\"1\" />\r\n"
    L"\t</object>\r\n\t<object id=\"%s\" />\r\n</object>";


} // namespace

CCorvixMavrenDlg* CViewTransition::OwnerOf(const CCorvixMavrenView* view) { return view ? view->m_owner : nullptr; }

CriticalSection* CViewTransition::SceneLockOf(CCorvixMavrenDlg* owner)
{
    return owner ? &owner->m_videoThread.m_sceneLock : nullptr;
}

CString CViewTransition::BuildTransitionSceneXml(CVideoPlaceConfig* oldScene) const
{
    const CCorvixMavrenDlg* owner = OwnerOf(m_view);
    const unsigned index = m_view ? unsigned(m_view->m_index) : 0;
    const int width = owner ? int(owner->m_settings.m_renderWidth) : 0;
    const int height = owner ? int(owner->m_settings.m_renderHeight) : 0;
    return FormatString(kTransitionSceneXml, index, width, height, oldScene ? oldScene->GetObjectRenderId() : CString());
}

HRESULT CViewTransition::SetTransition(const wchar_t* name)
{
    RETURN_HR_IF_NULL(E_POINTER, name);
    {
        // The composition thread names the effect's shader from it.
        ScopedLockIf lock(SceneLockOf(OwnerOf(m_view)));
        m_name = name;  // the scene loader may have switched with another name since
    }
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
    CCorvixMavrenDlg* owner = OwnerOf(m_view);
    CriticalSection* sceneLock = SceneLockOf(owner);
    // What the composition thread reads is swapped under the scene lock and let
    // go after it.
    ComPtr<CVideoItem> droppedItem;
    ComPtr<IUnknown> droppedEffect;
    if (owner && owner->m_transitions.m_entries.count(text)) {
        ScopedLockIf lock(sceneLock);
        std::swap(droppedItem, m_stingerItem);
        m_mode = kModeEffect;
        return S_OK;
    }
    const bool stinger = StringStartsWith(text, L"stinger:");
    if (stinger || StringStartsWith(text, L"luma:")) {
        {
            ScopedLockIf lock(sceneLock);
            std::swap(droppedEffect, m_effect);
        }
        const HRESULT result = SetMedia(text.Mid(text.Find(L':') + 1));
        ScopedLockIf lock(sceneLock);
        m_mode = result != S_OK ? kModeNone : stinger ? kModeStinger : kModeLuma;
        if (m_mode == kModeLuma) m_switchPosition = m_mediaLength;
        return result;
    }
    ScopedLockIf lock(sceneLock);
    std::swap(droppedItem, m_stingerItem);
    std::swap(droppedEffect, m_effect);
    m_mode = kModeNone;
    return E_INVALIDARG;
}

HRESULT CViewTransition::SetMedia(const wchar_t* text)
{
    CCorvixMavrenDlg* owner = OwnerOf(m_view);
    if (!owner || !m_view->m_overlayScene) return S_FALSE;
    CriticalSection* sceneLock = SceneLockOf(owner);
    CString path(text), position;
    const int star = path.Find(L'*');
    if (star >= 0) {
        position = path.Mid(star + 1);
        path = path.Left(star);
    }
    ComPtr<CVideoItem> dropped;
    if (m_stingerItem) {
        const CVideoSource* source = m_stingerItem->GetSource();
        if (!source || source->m_item.CompareNoCase(path) != 0) {
            ScopedLockIf lock(sceneLock);
            std::swap(dropped, m_stingerItem);
        }
    }
    const ComPtr<IUnknown> clock = owner->AudioGraphClock();
    RETURN_HR_IF_NULL(E_UNEXPECTED, clock);
    ComPtr<CVideoItem> item = m_stingerItem;
    if (!item) {
        static const float kWholeFrame[4] = {0, 0, 1, 1};
        RETURN_IF_FAILED(m_view->m_video.CreateOverlayItem(item, kWholeFrame, path, [](CVideoItem& created) {
            created.m_pixAlign = 0;
            created.m_keepAr = 0;
        }));
        // A stinger times the switch on the engine's clock: one that cannot run
        // on it is not kept.
        CVideoSource* source = item->GetSource();
        if (source && source->m_sourceGraph)
            RETURN_IF_FAILED(source->m_sourceGraph->BindNode(BStr(L"Graph:Clock"), clock.Get()));
    }
    CVideoSource* source = item->GetSource();
    if (source && !source->m_syncGroup.Get()) source->JoinSyncGroup(nullptr);
    const CVideoSync* sync = source ? source->m_syncGroup.Get() : nullptr;
    const int64_t length = sync ? sync->GetLatestTime() : 0;
    int64_t switchPosition = ParseInt64(position);
    if (position.IsEmpty() || switchPosition < 0 || length < switchPosition) switchPosition = length / 2;
    ScopedLockIf lock(sceneLock);
    m_stingerItem = item;
    m_mediaLength = length;
    m_switchPosition = switchPosition;
    return S_OK;
}

void CViewTransition::RefreshItems()
{
    m_refreshPending = 0;
    // The content calls run page script and movies, which may switch the view's
    // scene, change its items or end the view (this transition is the view's):
    // the view, its scene and each source are held across them.
    const ComPtr<CCorvixMavrenView> view(m_view);
    const ComPtr<CVideoPlaceConfig> scene(view ? view->m_currentScene.Get() : nullptr);
    if (!scene) return;
    const bool primary = view->m_index == 0;
    for (const ComPtr<CVideoItem>& item : CVideoItemList(scene->m_items)) {
        const ComPtr<CVideoSource> source(item->GetSource());
        if (!source) continue;
        if (primary && source->m_refreshOnScnLoad) item->PropertySet(L"refresh", L"", 255);
        CString ignored;
        source->InvokeContentFunction(ignored, L"OnSceneLoad", nullptr);
        source->ApplyVolume();
        // A local media file that does not remember its position starts again
        // from its first entry when the primary view loads the scene. Only one
        // that plays (it got its engine object) counts: a playlist whose file is
        // missing, or an animated picture, keeps its place.
        if (primary && source->m_positionTracking && !source->m_rememberPosition &&
            source->PlayFirstFileEntry() == 1) {
            source->m_lastPosition = 0;
            source->ReloadItems();
        }
    }
    if (!primary) return;
    for (const ComPtr<CVideoItem>& item : CVideoItemList(scene->m_items)) scene->UpdateReplayItem(*item);
}
