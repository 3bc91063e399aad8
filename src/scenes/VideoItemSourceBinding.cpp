// How an item uses its source: attaching and detaching, the use count that keeps
// the source connected, reloads, and the placeholder pictures shown in the
// item's place while a device or scene has no picture.
#include <algorithm>

#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/KnownCaptureDevices.h"
#include "model/SourceGrantXml.h"
#include "platform/HResult.h"
#include "scenes/ContentSources.h"
#include "scenes/VideoItem.h"
#include "sources/ConnectionSeams.h"
#include "sources/PictureProbe.h"
#include "sources/VideoSource.h"

namespace {

enum DeviceState : uint8_t { kDeviceActive = 1, kDeviceNoSignal = 3, kDeviceRestarting = 4, kDeviceNoPlaceholder = 5 };

// The local page of 'key' ("%s.html" in the local-pages folder unless the key names another).
CString LocalPlaceholderPage(CCorvixMavrenDlg& owner, const wchar_t* key)
{
    const CString folder = owner.GetLocalPagesFolder();
    CString defaultPage, page, baseUrl, windowParams;
    defaultPage.Format(L"%s\\%s.html", folder, key);
    owner.OpenHtmlWindow(page, key, defaultPage, baseUrl, windowParams, nullptr, folder);
    return page;
}

// The local page shown for a capture device in 'state'; empty for none.
CString DevicePlaceholderPage(CCorvixMavrenDlg& owner, uint8_t state)
{
    if (state == kDeviceNoPlaceholder) return CString();
    return LocalPlaceholderPage(owner, state == kDeviceNoSignal     ? L"nosignal"
                                       : state == kDeviceRestarting ? L"devrestart"
                                                                    : L"nocam");
}

// A picture path as it is when it names a drive, scheme or network place, else under 'folder'.
CString PictureUnderFolder(const CString& folder, CString picture)
{
    if (picture.IsEmpty() || picture.Find(L':') >= 0 || StringStartsWith(picture, L"\\\\")) return picture;
    picture.TrimLeft(L"\\");
    CString absolute;
    absolute.Format(L"%s\\%s", folder, picture);
    return absolute;
}

// The picture a game source's description names to show until its game is
// captured ("replace"); relative names are under the local-pages folder.
HRESULT GameReplacementPicture(CCorvixMavrenDlg* owner, const CString& description, CString& picture)
{
    CKRXMLParser2 xml;
    RETURN_IF_FAILED(xml.LoadXml(description));
    xml.GetAttribute(L"replace", picture);
    if (owner) picture = PictureUnderFolder(owner->GetLocalPagesFolder(), picture);
    return S_OK;
}

// The replacement picture an external source's description names for 'state':
// relative paths are taken from the folder of the description file.
CString ExternalSourcePicture(const ExtSourceEntry& entry, uint8_t state, const CString& descriptionPath)
{
    if (entry.m_description.m_events.empty()) return CString();
    const CCorvixMavrenExtSrcXML_event& event = entry.m_description.m_events.front();
    const CString picture = state == kDeviceNoSignal                                      ? event.m_noSignal
                            : state == kDeviceRestarting && !event.m_notLoaded.IsEmpty() ? event.m_notLoaded
                                                                                          : event.m_noConn;
    const int slash = descriptionPath.ReverseFind(L'\\');
    return PictureUnderFolder(slash < 0 ? CString() : descriptionPath.Left(slash), picture);
}

bool IsInactive(const CVideoPlaceConfig* scene) { return scene && scene->m_activationCount == 0; }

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
    if (IsInactive(m_scene) && ContentSizePending(*source) &&
        std::any_of(source->m_itemList.begin(), source->m_itemList.end(),
                    [](CVideoItem* item) { return IsInactive(item->m_scene); })) {
        // No started item will size the content: its items' size stands in for
        // a size the page was not given. One it was given (kept in the show,
        // and read back by the load) stays what its callers set.
        if (!source->HasBrowserSize()) source->UpdateBrowserSizeFromItems();
        source->UpdateContentSize();
    }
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
    if (!kind.IsEmpty()) ShowDevicePlaceholder();
    else if (m_source->m_type == kSourceGame) RETURN_IF_FAILED(ShowGamePlaceholder());
    else if (m_source->m_type == kSourceSceneById) ShowScenePlaceholder();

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
        const uint8_t state = found->second.ExpectedActiveState();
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

HRESULT CVideoItem::ShowGamePlaceholder()
{
    CString picture;
    RETURN_IF_FAILED(GameReplacementPicture(GetOwnerWindow(), m_source->m_item, picture));
    if (!picture.IsEmpty()) SetChildMediaFile(picture);
    FollowPlaceholder(m_source->m_gameRecord.m_pid != 0);
    return S_OK;
}

void CVideoItem::ShowScenePlaceholder()
{
    const bool found = m_source->m_sceneActivator.GetScene() != nullptr;
    CCorvixMavrenDlg* owner = GetOwnerWindow();
    if (!found && owner) {
        const CString page = LocalPlaceholderPage(*owner, L"noscene");
        if (!page.IsEmpty()) SetChildMediaFile(page);
    }
    FollowPlaceholder(found);
}

void CVideoItem::FollowPlaceholder(bool sourceShows)
{
    // The source's own picture, or the placeholder while there is one; the source
    // is ready to draw when either is there.
    const bool placeholder = !sourceShows && !m_children.empty();
    m_activeChild = placeholder ? 1 : 0;
    m_source->m_displayFlags[1] = sourceShows || placeholder ? 1 : 0;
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
    // The program's own items name their content here; the same path again
    // (a reload) keeps the mark it has.
    const bool newContent = path && m_source->m_item != path;
    RETURN_IF_FAILED(m_source->SetMoniker(path, type));
    if (newContent) m_source->NotePathStoredAt(kDllGrantLevel);
    return ReloadSource(true);
}

HRESULT CVideoItem::SetSourceResource(uint32_t resource, uint32_t type)
{
    RETURN_HR_IF(E_POINTER, resource == 0);
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_source);
    m_source->m_item.Empty();
    m_source->SetResourcePicture(resource, type);
    connection_seams::RegisterNestedScene(*m_source, m_source->m_type == kSourceNestedScene);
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

// The source of an item of the owner's scenes (user, keyed and nested) with this
// type and path (ignoring case).
CVideoSource* FindSourceShowing(CCorvixMavrenDlg* owner, const wchar_t* path, uint32_t type)
{
    if (!owner) return nullptr;
    CVideoSource* found = nullptr;
    owner->m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        for (const ComPtr<CVideoItem>& item : scene.m_items) {
            CVideoSource* source = item->GetSource();
            if (source && source->m_type == type && source->m_item.CompareNoCase(path) == 0) {
                found = source;
                return false;
            }
        }
        return true;
    });
    return found;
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
    // The path and the type the caller names, as the source has them now: nothing
    // to do. Another type named for the same path is a change the caller asked
    // for (its own source when the source is shared, refreshed), though the path
    // may refine it back to the type the source has.
    if (m_source->m_item == path && m_source->m_type == type) return S_OK;
    const CString oldKind = m_source->GetSourceKind();
    const CString newKind = ClassifySourcePath(type, path);

    CVideoSource* shared = newKind.IsEmpty() ? nullptr : FindSourceShowing(GetOwnerWindow(), path, type);
    if (shared) return ReplaceSource(shared);
    if (!oldKind.IsEmpty() || !newKind.IsEmpty() || m_source->m_itemList.size() > 1) {
        ComPtr<CVideoSource> copy;
        RETURN_IF_FAILED(CreateVideoSource(copy));
        static_cast<CVideoSourcePlace&>(*copy) = *m_source;
        RETURN_IF_FAILED(CoCreateGuid(&copy->m_id));
        // Attached first: only a source that knows its main window can list its scene.
        AttachSource(copy);
        // A file's type is the one its path has, as the next start reads it again.
        RETURN_IF_FAILED(copy->SetMoniker(path, type));
    } else {
        RETURN_IF_FAILED(m_source->SetMoniker(path, type));
        m_source->Disconnect();
    }
    CCorvixMavrenDlg* owner = GetOwnerWindow();
    if (owner && (!oldKind.IsEmpty() || !newKind.IsEmpty())) owner->StartSourceGraph(nullptr);
    const ComPtr<CVideoSource> source = m_source;  // the refresh reloads the items, this one too
    source->m_lastPosition = 0;
    source->UpdateDllGrantFlag();
    // The full rebuild from the new path, devices and the scenes that show it included.
    source->SetProperty(L"refresh", L"", CCorvixMavrenDlg::kFullAccess);
    RepaintViewsShowingSource();
    return S_OK;
}

HRESULT CVideoItem::ReplaceSource(CVideoSource* source)
{
    RETURN_HR_IF_NULL(E_POINTER, source);
    const bool devices = (m_source && *m_source->GetSourceKind()) || *source->GetSourceKind();
    AttachSource(source);
    if (m_holdsSourceUse) ReloadSource(false);
    if (CCorvixMavrenDlg* owner = GetOwnerWindow()) {
        CCorvixMavrenDlg::RefreshScenesOfItem(this, 0);
        if (devices) owner->StartSourceGraph(nullptr);
    }
    RepaintViewsShowingSource();
    return S_OK;
}
