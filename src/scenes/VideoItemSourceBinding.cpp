// How an item uses its source: attaching and detaching, the use count that keeps
// the source connected, reloads, and the placeholder pictures shown in the
// item's place while a device or scene has no picture.
#include <algorithm>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/KnownCaptureDevices.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/PictureProbe.h"
#include "sources/VideoSource.h"

namespace {

enum DeviceState : uint8_t { kDeviceActive = 1, kDeviceNoSignal = 3, kDeviceRestarting = 4, kDeviceNoPlaceholder = 5 };

// The local page shown for a capture device in 'state'; empty for none.
CString DevicePlaceholderPage(CCorvixMavrenDlg& owner, uint8_t state)
{
    if (state == kDeviceNoPlaceholder) return CString();
    const wchar_t* key = state == kDeviceNoSignal ? L"nosignal" : state == kDeviceRestarting ? L"devrestart" : L"nocam";
    const CString folder = owner.GetLocalPagesFolder();
    CString defaultPage, page, baseUrl, windowParams;
    defaultPage.Format(L"%s\\%s.html", folder, key);
    owner.OpenHtmlWindow(page, key, defaultPage, baseUrl, windowParams, nullptr, folder);
    return page;
}

// The replacement picture an external source's description names for 'state':
// relative paths are taken from the folder of the description file.
CString ExternalSourcePicture(const ExtSourceEntry& entry, uint8_t state, const CString& descriptionPath)
{
    if (entry.m_description.m_events.empty()) return CString();
    const CCorvixMavrenExtSrcXML_event& event = entry.m_description.m_events.front();
    CString picture = state == kDeviceNoSignal                                      ? event.m_noSignal
                      : state == kDeviceRestarting && !event.m_notLoaded.IsEmpty() ? event.m_notLoaded
                                                                                    : event.m_noConn;
    if (picture.IsEmpty() || picture.Find(L':') >= 0 || StringStartsWith(picture, L"\\\\")) return picture;
    picture.TrimLeft(L"\\");
    const int slash = descriptionPath.ReverseFind(L'\\');
    CString absolute;
    absolute.Format(L"%s\\%s", slash < 0 ? CString() : descriptionPath.Left(slash), picture);
    return absolute;
}

} // namespace

void CVideoItem::AttachSource(CVideoSource* source)
{
    const ComPtr<CVideoSource> keep(source);  // the old reference may be the last on 'source'
    if (m_source) {
        if (m_holdsSourceUse && --m_source->m_useCount == 0) m_source->Disconnect();
        auto& items = m_source->m_itemList;
        items.erase(std::remove(items.begin(), items.end(), this), items.end());
        m_source.Reset();
    }
    if (!source) return;
    m_source = source;
    BindOwner();
    m_source->m_itemList.push_back(this);
    if (m_holdsSourceUse && m_source->m_useCount++ == 0) m_source->Connect();
}

void CVideoItem::TakeSourceUse()
{
    m_holdsSourceUse = 1;
    ++m_source->m_useCount;
}

void CVideoItem::ReleaseSource()
{
    ResetSourceState();
    if (!m_holdsSourceUse) return;
    m_holdsSourceUse = 0;
    if (m_source && --m_source->m_useCount == 0) m_source->Disconnect();
}

void CVideoItem::ResetSourceState()
{
    RemoveFileOverlay();
    m_children.clear();
    m_effectAuxItems.clear();
    m_sceneObject.Reset();
    m_maskItem.Reset();
    m_lastSceneObjectXml.Empty();
    m_activeChild = 0;
}

void CVideoItem::Deactivate()
{
    m_active = 0;
    m_prepared = 0;
    ReleaseSource();
}

HRESULT CVideoItem::ReloadSource(bool force)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_source);
    ResetSourceState();
    HRESULT result = S_OK;
    bool connect = force;
    if (!m_holdsSourceUse) {
        connect = connect || m_source->m_useCount == 0;
        TakeSourceUse();
    }
    if (connect) result = m_source->Connect();
    if (FAILED(result)) {
        ResetSourceState();
        UpdateTransform();
        return result;
    }

    const CString kind = m_source->GetSourceKind();
    // SEAM: game-capture and scene-by-id placeholders ("replace", "noscene")
    // wait for the source's captured-game and scene-found flags.
    if (!kind.IsEmpty()) ShowDevicePlaceholder();

    UpdateMaskItem();
    UpdatePanoramaNavigator();
    UpdateFileOverlay();
    UpdateTransform();
    return result;
}

void CVideoItem::ShowDevicePlaceholder()
{
    CCorvixMavrenDlg* owner = GetOwnerWindow();
    if (!owner) return;
    CString objectId, picture;
    m_source->MakeObjectId(objectId);
    {
        ScopedLock hold(owner->m_preloadedSourceLock);
        auto found = owner->m_preloadedSources.find(objectId);
        if (found == owner->m_preloadedSources.end()) return;
        const uint8_t state = found->second.m_state;
        if (state == kDeviceActive) {
            m_children.clear();
            m_activeChild = 0;
            return;
        }
        const CString kind = m_source->GetSourceKind();
        if (kind == L"moniker") picture = DevicePlaceholderPage(*owner, state);
        else if (kind == L"extsrc") picture = ExternalSourcePicture(found->second, state, m_source->m_item);
    }
    // A page that cannot be shown leaves the item without a child.
    if (!picture.IsEmpty()) SetChildMediaFile(picture);
    m_activeChild = m_children.empty() ? 0 : 1;
}

HRESULT CVideoItem::SetChildMediaFile(const wchar_t* path)
{
    RETURN_HR_IF_NULL(E_POINTER, path);
    uint32_t type = kSourceMediaFile;
    bool animated = false;
    DetectSourceType(path, type, animated);
    const bool accepted = type == kSourcePicture || (type == kSourceMediaFile && animated) ||
                          type == kSourceFlash || type == kSourceWebPage;
    RETURN_HR_IF(E_INVALIDARG, !accepted);

    ComPtr<CVideoItem> child;
    RETURN_IF_FAILED(CreateVideoItem(child));
    child->BindOwnerFromSource(m_scene);
    CopyPlacementTo(*child);
    if (wcsstr(path, L":\\") && !FileExists(path)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    RETURN_IF_FAILED(child->m_source->SetMoniker(path, kSourceMediaFile));
    RETURN_IF_FAILED(child->ReloadSource(true));
    m_children.push_back(child);
    return S_OK;
}

HRESULT CVideoItem::SetSourceMoniker(const wchar_t* path, uint32_t type)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_source);
    RETURN_IF_FAILED(m_source->SetMoniker(path, type));
    return ReloadSource(true);
}

HRESULT CVideoItem::UpdateMaskItem()
{
    if (m_edgeEffectMask.IsEmpty() || !m_holdsSourceUse) {
        m_maskItem.Reset();
        return S_OK;
    }
    if (!m_maskItem) {
        RETURN_IF_FAILED(CreateVideoItem(m_maskItem));
        m_maskItem->BindOwnerFromSource(m_scene);
    }
    RETURN_IF_FAILED(m_maskItem->m_source->SetMoniker(m_edgeEffectMask, kSourceMediaFile));
    return m_maskItem->ReloadSource(true);
}

namespace {

// The source of an item of the owner's scenes with this type and path (ignoring case).
CVideoSource* FindSourceShowing(CCorvixMavrenDlg* owner, const wchar_t* path, uint32_t type)
{
    if (!owner) return nullptr;
    for (const ComPtr<CVideoPlaceConfig>& scene : owner->m_scenes.m_scenes)
        for (const ComPtr<CVideoItem>& item : scene->m_items) {
            CVideoSource* source = item->GetSource();
            if (source && source->m_type == type && source->m_item.CompareNoCase(path) == 0) return source;
        }
    return nullptr;
}

} // namespace

void CVideoItem::RepaintViewsShowingSource()
{
    CCorvixMavrenDlg* owner = GetOwnerWindow();
    if (!owner || !m_source) return;
    for (const ComPtr<CCorvixMavrenView>& view : owner->m_views) {
        if (!view || !view->m_shown || !view->m_currentScene || !view->m_window) continue;
        const auto& items = m_source->m_itemList;
        if (std::any_of(items.begin(), items.end(),
                        [&view](CVideoItem* item) { return item->IsShownByScene(*view->m_currentScene); }))
            InvalidateRect(view->m_window, nullptr, TRUE);
    }
}

HRESULT CVideoItem::SetSourceByMoniker(const wchar_t* path, uint32_t type)
{
    RETURN_HR_IF_NULL(E_POINTER, path);
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_source);
    if (m_source->m_item == path && m_source->m_type == type) return S_OK;
    const CString oldKind = m_source->GetSourceKind();
    const CString newKind = ClassifySourcePath(type, path);

    CVideoSource* shared = newKind.IsEmpty() ? nullptr : FindSourceShowing(GetOwnerWindow(), path, type);
    if (shared) {
        AttachSource(shared);
        if (m_holdsSourceUse) ReloadSource(false);
        // SEAM: the owner's scene refresh and device-graph start follow here.
        RepaintViewsShowingSource();
        return S_OK;
    }
    if (!oldKind.IsEmpty() || !newKind.IsEmpty() || m_source->m_itemList.size() > 1) {
        ComPtr<CVideoSource> copy;
        RETURN_IF_FAILED(CreateVideoSource(copy));
        static_cast<CVideoSourcePlace&>(*copy) = *m_source;
        RETURN_IF_FAILED(CoCreateGuid(&copy->m_id));
        copy->m_item = path;
        copy->m_type = type;
        AttachSource(copy);
    } else {
        m_source->m_item = path;
        m_source->m_type = type;
        m_source->Disconnect();
    }
    m_source->m_lastPosition = 0;
    // The source starts over from the new path (what setting its "refresh" does).
    m_source->ReloadItems();
    RepaintViewsShowingSource();
    return S_OK;
}
