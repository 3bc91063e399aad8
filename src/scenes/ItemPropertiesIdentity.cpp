// The item's identity and source names: the source's type and path, the views
// and scene that show the item, its id, whether it is active, and whether it
// shares its source with other items.
#include <combaseapi.h>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/ItemPropertyRows.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/ConnectionSeams.h"
#include "sources/VideoSource.h"

namespace item_identity_rows {

using Item = CVideoItem;
using Row = PropertyRow<Item>;

HRESULT GetType(Item& item, CString& value, const PropertyRequest&)
{
    if (!item.m_source) return E_UNEXPECTED;
    property_text::FormatInt(value, int32_t(item.m_source->m_type));
    return S_OK;
}

// The new path is the program's own content only when a full-access caller set it.
HRESULT ChangeSourcePath(Item& item, const CString& path, uint32_t type, const PropertyRequest& request)
{
    if (item.m_source && !item.m_source->MayChangePathAt(path, type, request.level)) return E_ACCESSDENIED;
    RETURN_IF_FAILED(item.SetSourceByMoniker(path, type));
    if (item.m_source && item.m_source->m_item == path) item.m_source->NotePathStoredAt(request.level);
    return S_OK;
}

// "type,path": an empty path keeps the source's current one; a file's, page's
// or picture's type is the one its path has, as its connection builds it.
HRESULT SetType(Item& item, CString& value, const PropertyRequest& request)
{
    if (!item.m_source) return E_UNEXPECTED;
    uint32_t type = 0;
    CString path;
    property_text::ParseTypeAndPath(value, item.m_source->m_item, type, path);
    return ChangeSourcePath(item, path, type, request);
}

// The source's own names, asked through the item.
HRESULT GetSourceName(Item& item, CString& value, const PropertyRequest& request)
{
    if (!item.m_source) return E_UNEXPECTED;
    return item.m_source->DispatchSourceProperty(request.name, value, 1, request.level);
}
HRESULT SetSourceName(Item& item, CString& value, const PropertyRequest& request)
{
    if (!item.m_source) return E_UNEXPECTED;
    return item.m_source->DispatchSourceProperty(request.name, value, 0, request.level);
}

HRESULT GetPath(Item& item, CString& value, const PropertyRequest&)
{
    if (!item.m_source) return E_UNEXPECTED;
    value = item.m_source->m_item;
    return S_OK;
}

HRESULT SetPath(Item& item, CString& value, const PropertyRequest& request)
{
    if (!item.m_source) return E_UNEXPECTED;
    // The new path brings the type that belongs to it.
    return ChangeSourcePath(item, value, item.m_source->m_type, request);
}

HRESULT GetViewId(Item& item, CString& value, const PropertyRequest&)
{
    const CCorvixMavrenView* view = item.FindPreviewView();
    property_text::FormatInt(value, view ? view->m_index : -1);
    return S_OK;
}

HRESULT GetScene(Item& item, CString& value, const PropertyRequest&)
{
    value = L"-1";
    CCorvixMavrenDlg* owner = item.GetOwnerWindow();
    if (!owner || !item.m_scene) return S_OK;
    owner->m_scenes.ForEachScene([&](const SceneKey& key, CVideoPlaceConfig& scene) {
        if (&scene != item.m_scene) return true;
        value = key.ToText();
        return false;
    });
    return S_OK;
}

HRESULT GetId(Item& item, CString& value, const PropertyRequest&)
{
    FormatGuid(value, item.m_id);
    return value.IsEmpty() ? E_FAIL : S_OK;
}

// True when another item of the presentation (any scene, inside groups too) has the id.
bool IsIdTaken(Item& item, const GUID& id)
{
    ComPtr<Item> found;
    CCorvixMavrenDlg* owner = item.GetOwnerWindow();
    if (!owner) return item.m_scene && item.m_scene->FindItemByGuid(found, id, true) && found.Get() != &item;
    bool taken = false;
    owner->m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        taken = scene.FindItemByGuid(found, id, true) && found.Get() != &item;
        return !taken;
    });
    return taken;
}

// Ids name items to pages and automation clients, so two items may not share one.
HRESULT SetId(Item& item, CString& value, const PropertyRequest&)
{
    GUID id;
    RETURN_IF_FAILED(IIDFromString(value, &id));
    if (IsIdTaken(item, id)) return E_INVALIDARG;
    item.m_id = id;
    return S_OK;
}

// A set only answers the state: activation follows the item's scene.
HRESULT GetActive(Item& item, CString& value, const PropertyRequest&)
{
    property_text::FormatFlag(value, item.m_holdsSourceUse);
    return S_OK;
}

HRESULT GetSharedSource(Item& item, CString& value, const PropertyRequest&)
{
    if (!item.m_source) return E_UNEXPECTED;
    const bool kind = *item.m_source->GetSourceKind() != L'\0';
    property_text::FormatFlag(value, kind || item.m_source->CountItemsInRegularScenes() > 1);
    return S_OK;
}

// Gives the item a source of its own with the shared source's settings and state.
HRESULT MakePrivateSource(Item& item)
{
    const ComPtr<CVideoSource> shared = item.m_source;
    shared->SaveContentState();
    ComPtr<CVideoSource> own;
    RETURN_IF_FAILED(CreateVideoSource(own));
    static_cast<CVideoSourcePlace&>(*own) = static_cast<const CVideoSourcePlace&>(*shared);
    RETURN_IF_FAILED(CoCreateGuid(&own->m_id));
    item.AttachSource(own.Get());
    connection_seams::ApplyVolume(*own);
    own->RestoreSyncPosition();
    connection_seams::ApplyVolume(*shared);
    return S_OK;
}

// Device and external sources are always shared; 0 splits a shared source off.
HRESULT SetSharedSource(Item& item, CString& value, const PropertyRequest&)
{
    if (!item.m_source) return E_UNEXPECTED;
    if (*item.m_source->GetSourceKind() != L'\0') return E_FAIL;
    if (property_text::ParseInt(value) != 0 || item.m_source->CountItemsInRegularScenes() <= 1) return S_OK;
    return MakePrivateSource(item);
}

const Row kRows[] = {
    {L"type", &GetType, &SetType},
    {L"name", &GetSourceName, &SetSourceName},
    {L"cname", &GetSourceName, &SetSourceName},
    {L"item", &GetPath, &SetPath},
    {L"viewid", &GetViewId, nullptr},
    {L"scene", &GetScene, nullptr},
    Row{L"id", &GetId, &SetId}.Takes(value_kind::Id()),
    {L"active", &GetActive, &GetActive},
    Row{L"globalsrc", &GetSharedSource, &SetSharedSource}.Takes(value_kind::Flag()),
};

} // namespace item_identity_rows

ItemRows ItemIdentityRows() { return item_identity_rows::kRows; }
