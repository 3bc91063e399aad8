// Adding items to a scene: from a path, an address, an Internet shortcut, a
// screen region, item XML or the clipboard.
#include <windows.h>

#include <shlwapi.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <vector>

#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/CaptureWindows.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/SourceMatcher.h"
#include "model/SourceGrantXml.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/AssociatedAudio.h"
#include "sources/ConnectionSeams.h"
#include "sources/VideoSource.h"
#include "mainwindow/CorvixMavrenView.h"

namespace {

// Top left, top right, bottom left, bottom right, centre; then round again.
constexpr float kDefaultPlacements[5][4] = {
    {0, 0, 0.5f, 0.5f}, {0.5f, 0, 1, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 1, 1}, {0.25f, 0.25f, 0.75f, 0.75f}};
constexpr int32_t kDefaultPlacementCount = 5;

bool IsFileKind(uint32_t type)
{
    return type == kSourceMediaFile || type == kSourcePicture || type == kSourceFlash || type == kSourceWebPage;
}

// The address an Internet shortcut file points at; the path stays when the
// shortcut has none.
void ResolveInternetShortcut(CString& path)
{
    CString lower(path);
    if (!EndsWith(lower.MakeLower(), L".url")) return;
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        const DWORD length = GetPrivateProfileStringW(L"InternetShortcut", L"URL", L"", buffer.data(),
                                                      static_cast<DWORD>(buffer.size()), path);
        // A value that fills the buffer may have been cut: read it again, larger.
        if (length + 1 < buffer.size()) break;
        buffer.resize(buffer.size() * 2);
    }
    if (buffer[0]) path = buffer.data();
}

// A page's address keeps its name up to its parameters: a "*" ends it, or a
// "?" before that "*".
void CutPageName(CString& name)
{
    const int star = name.Find(L'*');
    if (star < 0) return;
    const int question = name.Find(L'?');
    name = name.Left(question >= 0 && question < star ? question : star);
}

// Loads the first "item" element of 'xml' into the item; the item keeps its own
// id and its source its engine object.
HRESULT LoadItemXml(CVideoItem& item, const CString& xml)
{
    const GUID id = item.m_id;
    const CString objectId = item.GetSource()->m_objectId;
    CXMLSerializeContext document(1, 0);
    RETURN_HR_IF(E_FAIL, !document.Load(xml, false));
    CXMLSerializeContext element = document.Child(L"item");
    RETURN_HR_IF(E_FAIL, !element.GetNode() || !element.ExchangeObject(item));
    item.m_id = id;
    item.GetSource()->m_objectId = objectId;
    return S_OK;
}

bool IsExistingFile(const CString& path)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

CriticalSection* CVideoPlaceConfig::GetSceneLock() const
{
    return m_owner ? &m_owner->m_videoThread.m_sceneLock : nullptr;
}

void CVideoPlaceConfig::MakeUniqueSourceName(CString& name, const wchar_t* text) const
{
    name.Empty();
    if (!text) return;
    std::set<CString> used;
    auto collect = [&used](const CVideoPlaceConfig& scene) {
        for (const ComPtr<CVideoItem>& item : scene.m_items)
            if (item->GetSource()) used.insert(item->GetSource()->CVideoSourcePlace::m_name);
        return true;
    };
    if (m_owner)
        m_owner->m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) { return collect(scene); });
    else
        collect(*this);
    name = text;
    for (int n = 1; used.count(name); ++n) name.Format(L"%s (%d)", text, n);
}

void CVideoPlaceConfig::ShareExistingSource(CVideoItem& item, bool share)
{
    if (!m_owner) return;
    CVideoSource* own = item.GetSource();
    const bool device = *own->GetSourceKind() != 0;
    m_owner->m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        for (const ComPtr<CVideoItem>& other : CVideoItemList(scene.m_items)) {
            CVideoSource* source = other->GetSource();
            if (!source || source == own) continue;
            const bool sameId = IsEqualGUID(source->CVideoSourcePlace::m_id, own->CVideoSourcePlace::m_id);
            // A device is the same device by its path, in any letter case.
            const bool sameDevice = device && source->m_type == own->m_type && source->m_item.CompareNoCase(own->m_item) == 0;
            if (sameDevice || (sameId && share && !device)) {
                item.AttachSource(source);
                return false;
            }
            // The same id on another source: the new one takes its own, so the two stay apart.
            if (sameId) CoCreateGuid(&own->CVideoSourcePlace::m_id);
        }
        return true;
    });
}

void CVideoPlaceConfig::RenewIdsInsideGroup(CVideoItem& group)
{
    CVideoPlaceConfig* nested = NestedSceneOf(group);
    if (!nested || !m_owner) return;
    // The group's own scenes may be listed already (reading them listed them): they are not the show's.
    CVideoPlaceConfigList inside = CVideoPlacementXML::WalkSceneTree({ComPtr<CVideoPlaceConfig>(nested)});
    inside.emplace_front(nested);
    CSourceMatcher known;
    m_owner->m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        if (std::any_of(inside.begin(), inside.end(), [&](const ComPtr<CVideoPlaceConfig>& own) { return own.Get() == &scene; }))
            return true;
        for (const ComPtr<CVideoItem>& item : scene.m_items)
            if (CVideoSource* source = item->GetSource()) known.Add(*source);
        return true;
    });
    known.Add(*group.GetSource());
    for (const ComPtr<CVideoPlaceConfig>& scene : inside) {
        for (const ComPtr<CVideoItem>& item : scene->m_items) {
            CoCreateGuid(&item->m_id);
            CVideoSource* source = item->GetSource();
            if (!source) continue;
            known.TakeIdOfSamePath(*source);
            CVideoSource* same = known.Find(source->CVideoSourcePlace::m_id);
            const bool sameDevice = same && *source->GetSourceKind() && same->m_type == source->m_type &&
                                    same->m_item.CompareNoCase(source->m_item) == 0;
            if (same != source && sameDevice) {
                item->AttachSource(same);
                continue;
            }
            if (same && same != source) CoCreateGuid(&source->CVideoSourcePlace::m_id);
            known.Add(*source);
        }
    }
}

void CVideoPlaceConfig::RegisterSharedObject(CVideoItem& item)
{
    CVideoSource& source = *item.GetSource();
    const CString kind = source.GetSourceKind();
    if (kind.IsEmpty() || !m_owner) return;
    ScopedLock lock(m_owner->m_preloadedSourceLock);
    bool pending = false;
    HRESULT result = S_OK;
    const ExtSourceEntry* entry = m_owner->FindOrPreloadSource(source, pending, result);
    if (pending) m_owner->m_preloadPending = true;
    if (!entry) return;
    // An external source is named after its description while no other item of a scene shows it.
    const CString& described = entry->m_description.m_name;
    if (kind == L"extsrc" && source.CountItemsInRegularScenes() == 1 && !described.IsEmpty())
        MakeUniqueSourceName(source.CVideoSourcePlace::m_name, described);
}

void CVideoPlaceConfig::InsertItem(const ComPtr<CVideoItem>& item, int position)
{
    // The composition thread walks the list: it changes under its lock.
    ScopedLockIf lock(GetSceneLock());
    m_items.insert(std::next(m_items.begin(), position), item);
    NoteShowChanged();
}

void CVideoPlaceConfig::SelectInViews(CVideoItem* item)
{
    for (CCorvixMavrenView* view : ViewsShowingScene()) {
        view->m_video.SetHighlightedItem(nullptr);  // the item under the pointer may be covered now
        view->m_video.RefreshSourcesListUnselected();
        view->m_video.SelectItem(item);
    }
}

HRESULT CVideoPlaceConfig::AddItem(const ItemAddParams& params, const wchar_t* pathText, const wchar_t* nameText,
                                   uint32_t type, ComPtr<CVideoItem>* added)
{
    RETURN_HR_IF(E_FAIL, !AcceptsItems());
    RETURN_HR_IF_NULL(E_POINTER, pathText);
    CString path(pathText);
    if (IsFileKind(type)) ResolveInternetShortcut(path);
    CString name = nameText ? CString(nameText) : path;
    if (type == kSourceSceneById && m_owner) {
        ComPtr<CVideoPlaceConfig> shown;
        m_owner->m_scenes.GetSceneById(shown, path, false);
        CVideoPlacementXML::FormatSceneSourceName(name, shown.Get());
    }
    const int count = static_cast<int>(m_items.size());
    const int fromEnd = params.insertPosition < 0 || params.insertPosition > count ? 0 : params.insertPosition;
    const int position = count - fromEnd;
    if (params.itemId && m_owner) {
        ComPtr<CVideoItem> existing;
        RETURN_HR_IF(E_INVALIDARG, m_owner->FindItemByGuid(existing, *params.itemId));
    }

    ComPtr<CVideoItem> item;
    RETURN_IF_FAILED(CreateVideoItem(item));
    item->BindOwnerFromSource(this);
    CVideoSource* source = item->GetSource();
    const bool fromXml = type == kAddItemXml;
    if (!fromXml) {
        if (IsFileKind(type) && !StringStartsWith(name, L"<")) {
            uint32_t detected = 0;
            bool animated = false;
            DetectSourceType(path, detected, animated);
            if (detected == kSourceWebPage) {
                CutPageName(name);
                // A page saved for the legacy browser control says so in its name.
                const CString lower = CString(name).MakeLower();
                if (EndsWith(lower, L".ie.htm") || EndsWith(lower, L".ie.html") || EndsWith(lower, L".ie.mht"))
                    source->m_browserType = 1;
            }
        }
        MakeUniqueSourceName(source->CVideoSourcePlace::m_name, name);
        if (m_owner) {
            source->m_scrCapLayered = m_owner->m_settings.m_scrCap.m_capLayered;
            source->m_scrCapShowMouse = m_owner->m_settings.m_scrCap.m_showMouse;
            source->m_scrCapShowClicks = m_owner->m_settings.m_scrCap.m_showMouseClicks;
        }
        // A camera without sound of its own takes the audio device that belongs to it.
        if (type == kSourceDevice && HasBuiltInAudioPin(path) != S_OK) FindAssociatedAudioDevice(path, source->m_itemAudio);
    } else {
        RETURN_IF_FAILED(LoadItemXml(*item, path));
        if (m_owner)
            RETURN_IF_FAILED(m_owner->m_scenes.CheckGroupNesting(this, CVideoPlacementXML::GroupNestingOf(*item)));
        type = source->m_type;
        path = source->m_item;
    }

    // Item XML keeps the place it carries unless the caller asks to place it anew.
    if (!fromXml || params.placeItemXml) {
        const float whole[4] = {0, 0, 1, 1};
        // A place outside the four quarters and the centre (from a document) is the whole canvas.
        const bool quarterOrCentre = m_defaultPosition >= 0 && m_defaultPosition < kDefaultPlacementCount;
        const float* rect = params.rect                              ? params.rect
                            : type == kSourceNestedScene || !quarterOrCentre ? whole
                                                                     : kDefaultPlacements[m_defaultPosition];
        item->SetEffectiveRectFromScene(rect);
        const float(&shown)[4] = item->GetPresetPos();
        std::copy(shown, shown + 4, item->m_position);
    }

    if (params.itemId) item->m_id = *params.itemId;
    item->m_zOrder = position;
    RETURN_IF_FAILED(source->SetMoniker(path, type));
    // Item XML brought its own mark in as far as its caller may.
    if (!fromXml) source->NotePathStoredAt(CCallerSourceXml::CallerLevel());
    ShareExistingSource(*item, params.shareSource && type != kSourceNestedScene);
    if (fromXml) RenewIdsInsideGroup(*item);
    source = item->GetSource();
    // Items of one source show its pinned look: the first hands it on to the newcomer.
    if (source->m_itemList.size() > 1) source->m_itemList.front()->RefreshLook();
    RegisterSharedObject(*item);

    source->m_showConfigRequest = params.showConfiguration != 0;
    item->m_fitToNativeSize = params.fitToNativeSize;
    if (!ViewsShowingScene().empty() || source->m_keepLoaded) RETURN_IF_FAILED(item->ReloadSource(false));
    if (connection_seams::HasSyncGroup(*source) && source->m_itemList.size() == 1) {
        if (IsShownInPrimaryView() && source->m_startOnLoad)
            connection_seams::SyncRunAll(*source);
        else
            connection_seams::SyncPauseAll(*source);
    }
    source->RefreshItemLooks();

    InsertItem(item, position);
    // A group's scene, and those of groups inside it (from item XML), are searched with the scenes.
    if (m_owner) m_owner->m_scenes.AddNestedScenesOf(*item);
    SelectInViews(item.Get());
    m_defaultPosition = (m_defaultPosition + 1) % kDefaultPlacementCount;

    if (m_owner) {
        CString id;
        FormatGuid(id, item->m_id);
        m_owner->QueueItemUiEvent(item.Get());
        m_owner->m_appEvents.FireItemAdded(params.eventType, id);
        m_owner->QueueItemUiEvent(nullptr);
    }
    if (added) *added = item;
    return S_OK;
}

HRESULT CVideoPlaceConfig::AddItemsFromConfiguration(const wchar_t* text, const wchar_t* eventType, const GUID* itemId,
                                                     int32_t share)
{
    RETURN_HR_IF(E_FAIL, !AcceptsItems());
    CString configuration(text);
    configuration.TrimLeft(L" \t\r\n");
    HRESULT result = E_FAIL;
    ItemAddParams params;
    params.eventType = eventType;
    params.itemId = itemId;
    params.insertPosition = -1;

    if (StringStartsWith(configuration, L"<")) {
        CKRXMLParser2 document;
        RETURN_IF_FAILED(document.LoadXml(FormatString(L"<configuration>%s</configuration>", configuration)));
        RETURN_IF_FAILED(CheckGroupNestingOfDocument(document));
        params.shareSource = share;
        const UINT count = document.GetCount(L"item");
        for (UINT index = 0; index < count; ++index) {
            CString itemXml;
            if (document.GetNodeXml(FormatString(L"item %u", index), TRUE, itemXml) != S_OK) break;
            result = AddItem(params, itemXml, nullptr, kAddItemXml);
            params.itemId = nullptr;
        }
        return result;
    }

    configuration.Replace(L"\r\n", L"\n");
    configuration.Replace(L'\r', L'\n');
    configuration.TrimRight();
    std::vector<CString> paths;
    SplitToVector(paths, configuration, L'\n');
    params.showConfiguration = 1;
    params.fitToNativeSize = 1;
    for (const CString& path : paths) {
        if (!PathIsURLW(path) && !IsExistingFile(path)) continue;
        result = AddItem(params, path, nullptr, kSourceMediaFile);
        params.itemId = nullptr;
    }
    return result;
}

HRESULT CVideoPlaceConfig::CheckGroupNestingOfDocument(const CKRXMLParser2& document)
{
    if (!m_owner) return S_OK;
    ComPtr<IXMLDOMElement> root;
    IXMLDOMDocument* parsed = document.Parser().GetDocument();
    if (!parsed || FAILED(parsed->get_documentElement(root.Put()))) return S_OK;
    return m_owner->m_scenes.CheckGroupNesting(this, CVideoPlacementXML::GroupNestingOfElement(root.Get()));
}

HRESULT CVideoPlaceConfig::PasteItems(const wchar_t* eventType, const GUID* itemId, int32_t share)
{
    RETURN_HR_IF(E_FAIL, !m_owner || !m_owner->m_clipboardFormat);
    CString text;
    const bool ownCopy = m_owner->GetPasteTextOrPlain(text);
    // Any page may put text on the clipboard: what the program did not copy
    // itself comes in as from a caller below full access, without grants and
    // not as the program's own content.
    std::optional<CCallerSourceXml> foreign;
    if (!ownCopy) foreign.emplace(std::min(CCallerSourceXml::CallerLevel(), kDllGrantLevel - 1));
    return AddItemsFromConfiguration(text, eventType, itemId, share);
}

HRESULT CVideoPlaceConfig::AddScreenItem(const ItemAddParams& params, CString& screenXml, ComPtr<CVideoItem>* added)
{
    RETURN_HR_IF(E_FAIL, !AcceptsItems());
    // Named by what it captures.
    CString name;
    RETURN_IF_FAILED(CCorvixMavrenDlg::DescribeScreenSource(screenXml, name));
    return AddItem(params, screenXml, name, kSourceScreen, added);
}

HRESULT CVideoPlaceConfig::AddScreenRegionItem(const ItemAddParams& params, HWND window, const RECT& region,
                                               int32_t wclient, const wchar_t* desktop, ComPtr<CVideoItem>* added)
{
    RETURN_HR_IF(E_FAIL, !AcceptsItems());
    // The texts the screen source's search compares the window with later.
    CString module, title, windowClass;
    GetWindowProcessImageName(window, module);
    module.MakeLower();
    GetWindowTitle(window, title);
    GetWindowClassName(window, windowClass);
    CKRXMLParser2 screen;
    RETURN_IF_FAILED(screen.LoadXml(L"<screen />"));
    RETURN_IF_FAILED(screen.SetAttribute(L"module", module));
    RETURN_IF_FAILED(screen.SetAttribute(L"window", title));
    RETURN_IF_FAILED(screen.SetAttribute(L"class", windowClass));
    RETURN_IF_FAILED(screen.SetAttribute(L"desktop", desktop ? desktop : L""));
    RETURN_IF_FAILED(screen.SetAttribute(L"hwnd", FormatString(L"%I64d", static_cast<int64_t>(reinterpret_cast<INT_PTR>(window)))));
    RETURN_IF_FAILED(screen.SetAttributeInt(L"wclient", wclient ? 1 : 0));
    RETURN_IF_FAILED(screen.SetAttributeInt(L"left", region.left));
    RETURN_IF_FAILED(screen.SetAttributeInt(L"top", region.top));
    RETURN_IF_FAILED(screen.SetAttributeInt(L"width", region.right - region.left));
    RETURN_IF_FAILED(screen.SetAttributeInt(L"height", region.bottom - region.top));
    CString xml;
    RETURN_IF_FAILED(screen.GetXml(xml));
    return AddScreenItem(params, xml, added);
}
