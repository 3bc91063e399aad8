// The item's commands: its record as XML, removal from its scene, copies for the
// clipboard, dialogs for the item, and the group items that show its scene.
#include <cwchar>

#include "core/XMLSerializeContext.h"
#include "model/SourceGrantXml.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenDlgUIEvent.h"
#include "mainwindow/CorvixMavrenView.h"
#include "scenes/ItemPropertyRows.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/PageCaller.h"
#include "sources/VideoSource.h"

namespace {

// The item element: placement, the source's attributes and children, the item
// presets. A caller below the grant level gets no plug-in grant in it.
HRESULT WriteItemElement(CVideoItem& item, int level, CString& xml)
{
    CXMLSerializeContext context(0, 0);
    RETURN_IF_FAILED(context.NewDocument());
    LeaveOutDllGrants(context, level);
    CXMLSerializeContext root = context.Child(L"item", CXMLSerializeContext::kElement, true);
    RETURN_HR_IF(E_FAIL, !root.ExchangeObject(item));
    xml = context.GetDocumentXml();
    return S_OK;
}

HRESULT Remove(CVideoItem& item)
{
    if (CCorvixMavrenDlg* owner = item.GetOwnerWindow()) {
        owner->m_scenes.RemoveItem(&item);
        return S_OK;
    }
    if (!item.m_scene) return E_UNEXPECTED;
    item.m_scene->RemoveItem(&item);
    return S_OK;
}

// A copy shows what the item shows now: the values in force replace its own.
void TakeEffectiveValues(CVideoItem& copy, CVideoItem& item)
{
    std::copy(std::begin(item.GetPresetPos()), std::end(item.GetPresetPos()), copy.m_position);
    std::copy(std::begin(item.GetCropRef()), std::end(item.GetCropRef()), copy.m_crop);
    copy.m_visible = item.GetVisibleRef();
    copy.m_alpha = item.GetPresetAlpha();
    copy.m_ccBrightness = item.GetPresetBrightness();
    copy.m_ccContrast = item.GetPresetContrast();
    copy.m_ccHue = item.GetPresetHue();
    copy.m_ccSaturation = item.GetPresetSaturation();
    copy.m_rotateX = item.GetRotateXRef();
    copy.m_rotateY = item.GetRotateYRef();
}

// A copy for a caller below the grant level carries no plug-in grant, nor
// passes for the program's own content.
HRESULT MakeCopyXml(CVideoItem& item, CString& xml, int level)
{
    ComPtr<CVideoItem> copy;
    RETURN_IF_FAILED(CreateVideoItem(copy));
    copy->m_scene = item.m_scene;
    copy->BindOwner();
    static_cast<CVideoItemPlace&>(*copy) = item;
    if (item.m_source) {
        if (!copy->m_source) return E_FAIL;
        static_cast<CVideoSourcePlace&>(*copy->m_source) = *item.m_source;
        copy->m_source->m_nestedScene = item.m_source->m_nestedScene;
        if (level < kDllGrantLevel) {
            copy->m_source->m_dllGrant.Empty();
            copy->m_source->m_fullAccessPath.Empty();  // pasted back, not the program's own
            copy->m_source->m_fullAccessScript.Empty();
        }
    }
    TakeEffectiveValues(*copy, item);
    const HRESULT hr = WriteItemElement(*copy, level, xml);
    // The group's scene stays the group's: a source that goes takes its nested
    // scene off the scene list, so the borrowed one is handed back first.
    if (copy->m_source) copy->m_source->m_nestedScene.Reset();
    copy->AttachSource(nullptr);  // the copy never joined the scene; it lets its source go
    return hr;
}

// "copy" replaces the clipboard's text, "copy+" appends to it, "+copy" puts the
// new text before it.
HRESULT PutCopyOnClipboard(CVideoItem& item, const wchar_t* name, int level)
{
    CCorvixMavrenDlg* owner = item.GetOwnerWindow();
    if (!owner) return E_UNEXPECTED;
    CString xml;
    RETURN_IF_FAILED(MakeCopyXml(item, xml, level));
    CString text = xml;
    if (wcscmp(name, L"copy") != 0) {
        CString paste;
        owner->GetPasteText(paste);
        text = wcscmp(name, L"copy+") == 0 ? paste + xml : xml + paste;
    }
    return owner->SetClipboardSourceText(text);
}

HRESULT PostDialog(CVideoItem& item, const CString& page, bool automatic, UINT level)
{
    CCorvixMavrenDlg* owner = item.GetOwnerWindow();
    if (!owner) return E_UNEXPECTED;
    // The main window's command of the same name is black-listed for this too.
    RETURN_HR_IF(E_ACCESSDENIED, owner->BlackListRefusesCommand(automatic ? L"newautodialog" : L"newdialog"));
    ComPtr<CCorvixMavrenDlgUIEvent> event;
    RETURN_IF_FAILED(CCorvixMavrenDlgUIEvent::CreateInstance(event));
    event->m_kind = CCorvixMavrenDlgUIEvent::kOpenItemDialog;
    event->m_auto = automatic ? 1 : 0;
    event->m_text = page;
    event->m_level = level;
    CPageCallerScope::LimitToCaller(event->m_level, event->m_callerIdentity);
    event->m_item = &item;
    const CCorvixMavrenView* view = item.FindPreviewView();
    event->m_viewId = view ? view->m_index : 0;
    event->m_owner = owner;
    owner->PostEvent(event.Get());  // a window that is closing drops it
    return S_OK;
}

// The item's page opens in the first view that shows the item, at the cursor;
// without such a view nothing opens.
HRESULT OpenPropertiesDialog(CVideoItem& item)
{
    if (!item.m_scene) return E_FAIL;
    POINT cursor{};
    GetCursorPos(&cursor);
    // Held: the page may run a modal dialog while it is open.
    const ComPtr<CCorvixMavrenView> view(item.FindPreviewView());
    if (view) view->m_video.ShowItemPage(&item, 0, cursor.x, cursor.y);
    return S_OK;
}

// The "itemlist" of the first group source that shows the item's scene.
HRESULT GetGroupItemList(CVideoItem& item, CString& value, int level)
{
    CCorvixMavrenDlg* owner = item.GetOwnerWindow();
    if (!owner || !item.m_scene) return S_OK;
    ComPtr<CVideoSource> group;
    owner->m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        for (const ComPtr<CVideoItem>& shown : scene.m_items) {
            CVideoSource* source = shown->m_source.Get();
            if (source && source->m_type == kSourceNestedScene && source->m_nestedScene.Get() == item.m_scene) {
                group = source;
                return false;
            }
        }
        return true;
    });
    return group ? group->PropertyCall(L"itemlist", value, 1, level) : S_OK;
}

} // namespace

HRESULT DispatchItemCommand(CVideoItem& item, const wchar_t* name, CString& value, int get, int level)
{
    if (wcscmp(name, L"config") == 0) {
        if (!get) return E_INVALIDARG;
        return WriteItemElement(item, level, value);
    }
    if (wcscmp(name, L"remove") == 0) return get ? E_INVALIDARG : Remove(item);
    if (wcscmp(name, L"copy") == 0 || wcscmp(name, L"copy+") == 0 || wcscmp(name, L"+copy") == 0)
        return get ? MakeCopyXml(item, value, level) : PutCopyOnClipboard(item, name, level);
    if (wcscmp(name, L"NewDialog") == 0 || wcscmp(name, L"NewAutoDialog") == 0)
        return get ? E_INVALIDARG : PostDialog(item, value, wcscmp(name, L"NewAutoDialog") == 0, level < 0 ? 0u : UINT(level));
    if (wcscmp(name, L"OpenPropertiesDialog") == 0) return get ? E_INVALIDARG : OpenPropertiesDialog(item);
    if (wcscmp(name, L"groupitemlist") == 0) return get ? GetGroupItemList(item, value, level) : E_INVALIDARG;
    return kPropertyNotFound;
}
