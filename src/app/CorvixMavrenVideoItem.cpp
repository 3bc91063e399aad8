#include "app/CorvixMavrenVideoItem.h"

#include <exdisp.h>

#include <cwchar>
#include <vector>

#include "app/AutomationFailure.h"
#include "interfaces/GraphBuilderEngine.h"
#include "interfaces/RenderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/CriticalSection.h"
#include "platform/HResult.h"
#include "platform/Wnd.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

// The objects not yet at their final release, for the studio's end to detach.
struct LiveItems {
    CriticalSection lock;
    std::vector<CCorvixMavrenVideoItem*> objects;
};

LiveItems& Live()
{
    static auto* const live = new LiveItems;
    return *live;
}

void Forget(CCorvixMavrenVideoItem* object)
{
    ScopedLock lock(Live().lock);
    std::erase(Live().objects, object);
}

constexpr IID kShockwaveFlashIid = corvix_uuid::Parse("D27CDB6C-AE6D-11CF-96B8-444553540000");

HRESULT QueryOrNone(IUnknown* object, REFIID iid, void** out)
{
    return object ? object->QueryInterface(iid, out) : E_NOINTERFACE;
}

} // namespace

HRESULT CCorvixMavrenVideoItem::CreateInstance(CVideoItem* item, REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    *object = nullptr;
    auto* made = new (std::nothrow) CCorvixMavrenVideoItem();
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, made);
    ComPtr<IUnknown> holder(made->GetNonDelegatingUnknown());  // the count held up while it is set up
    {
        ScopedLock lock(Live().lock);
        Live().objects.push_back(made);
    }
    made->m_item = item;
    RETURN_IF_FAILED(made->FinalConstruct());
    return holder->QueryInterface(iid, object);
}

CCorvixMavrenVideoItem::~CCorvixMavrenVideoItem() = default;

HRESULT CCorvixMavrenVideoItem::FinalConstruct()
{
    if (!m_item || !m_item->GetOwnerWindow()) return E_INVALIDARG;
    return ApplyLockUpdate();
}

void CCorvixMavrenVideoItem::FinalRelease()
{
    Forget(this);
    DropLock();
    CommitModified();
}

void CCorvixMavrenVideoItem::Detach()
{
    CommitModified();
    DropLock();
    m_item.Reset();
}

bool CCorvixMavrenVideoItem::StandsForItemInShow() const
{
    if (!m_item) return false;
    if (m_namedByEvent) return true;
    const CVideoPlaceConfig* scene = m_item->m_scene;
    const CCorvixMavrenDlg* owner = m_item->GetOwnerWindow();
    return (scene && scene->m_blank) || (owner && owner->m_scenes.HoldsItem(*m_item));
}

bool CCorvixMavrenVideoItem::KeepsItem()
{
    if (m_item && !StandsForItemInShow()) Detach();
    return m_item.Get() != nullptr;
}

void CCorvixMavrenVideoItem::DetachAll(const CCorvixMavrenDlg* owner)
{
    // Each is held while it lets go: telling a change may call out, and a client
    // may let go of other objects meanwhile (those leave the list).
    std::vector<ComPtr<CCorvixMavrenVideoItem>> ours;
    {
        ScopedLock lock(Live().lock);
        for (CCorvixMavrenVideoItem* object : Live().objects)
            if (object->m_item && object->m_item->GetOwnerWindow() == owner) ours.emplace_back(object);
    }
    for (const ComPtr<CCorvixMavrenVideoItem>& object : ours) object->Detach();
}

HRESULT STDMETHODCALLTYPE CCorvixMavrenVideoItem::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == IID_ICorvixMavrenVideoItem || iid == IID_IDispatch)
        return GetInterface(static_cast<ICorvixMavrenVideoItem*>(this), object);
    if (iid == IID_ISupportErrorInfo) return GetInterface(static_cast<ISupportErrorInfo*>(this), object);
    if (iid == IID_IUnknown) return CUnknown::NonDelegatingQueryInterface(iid, object);
    *object = nullptr;
    return QueryItemInterface(iid, object) && *object ? S_OK : E_NOINTERFACE;
}

bool CCorvixMavrenVideoItem::QueryItemInterface(REFIID iid, void** object)
{
    if (iid != kShockwaveFlashIid && iid != IID_IWebBrowser2 && iid != __uuidof(IGraphBuilderEngine) &&
        iid != IID_IRenderObjectControl)
        return false;
    // Only for an item in the show: the source of one that left may run on for other items.
    CVideoSource* source = StandsForItemInShow() ? m_item->GetSource() : nullptr;
    if (!source) return false;
    if (iid == kShockwaveFlashIid) return SUCCEEDED(QueryOrNone(source->m_flashControl.Get(), iid, object));
    if (iid == IID_IWebBrowser2) return SUCCEEDED(QueryOrNone(source->m_webBrowser.Get(), iid, object));
    // The outside control interface is the one of the source's engine object.
    if (iid == IID_IRenderObjectControl) return SUCCEEDED(QueryOrNone(source->m_engineObject.Get(), iid, object));
    IGraphBuilderEngine* own = source->GetRunningGraph();
    if (own) return SUCCEEDED(own->QueryInterface(iid, object));
    // A device source without a graph of its own: the shared device graph the
    // main window keeps under the device's object id.
    const wchar_t* kind = source->GetSourceKind();
    CCorvixMavrenDlg* owner = m_item->GetOwnerWindow();
    if (!owner || !kind || wcscmp(kind, L"moniker") != 0) return false;
    CString id;
    MakeSourceObjectId(id, kind, source->m_item);
    ComPtr<IGraphBuilderEngine> shared;
    {
        ScopedLock lock(owner->m_preloadedSourceLock);
        const auto found = owner->m_preloadedSources.find(id);
        if (found != owner->m_preloadedSources.end()) shared = CVideoSource::DeviceEntryGraph(found->second);
    }
    return shared && SUCCEEDED(shared->QueryInterface(iid, object));
}

STDMETHODIMP CCorvixMavrenVideoItem::InterfaceSupportsErrorInfo(REFIID iid)
{
    return iid == IID_ICorvixMavrenVideoItem ? S_OK : S_FALSE;
}

HRESULT CCorvixMavrenVideoItem::OnGetProperty(BSTR name, BSTR* value)
{
    RETURN_HR_IF_NULL(E_POINTER, name);
    RETURN_HR_IF_NULL(E_POINTER, value);
    if (!KeepsItem()) return E_UNEXPECTED;
    return ComBoundary([&] {
        CString text;
        if (wcscmp(name, L"lockupdate") == 0) {
            text.Format(L"%d", m_lockRequested);
        } else if (wcscmp(name, L"modified") == 0) {
            text.Format(L"%d", m_modified);
        } else {
            RETURN_IF_FAILED(ItemProperty(name, text, true));
        }
        *value = text.AllocSysString();
        return S_OK;
    });
}

HRESULT CCorvixMavrenVideoItem::OnPutProperty(BSTR name, BSTR value)
{
    RETURN_HR_IF_NULL(E_POINTER, name);
    RETURN_HR_IF_NULL(E_POINTER, value);
    if (!KeepsItem()) return E_UNEXPECTED;
    if (wcscmp(name, L"lockupdate") == 0) {
        m_lockRequested = _wtoi(value) != 0;
        return ApplyLockUpdate();
    }
    if (wcscmp(name, L"modified") == 0) {
        if (_wtoi(value) != 0) {
            m_modified = 1;
            return S_OK;
        }
        return CommitModified();
    }
    return ComBoundary([&] {
        CString text(value);
        const HRESULT result = ItemProperty(name, text, false);
        if (SUCCEEDED(result)) m_modified = 1;
        return result;
    });
}

HRESULT CCorvixMavrenVideoItem::OnGetInterface(BSTR id, IUnknown** object)
{
    RETURN_HR_IF_NULL(E_POINTER, id);
    RETURN_HR_IF_NULL(E_POINTER, object);
    IID iid = GUID_NULL;
    if (FAILED(::IIDFromString(id, &iid))) iid = GUID_NULL;
    return QueryInterface(iid, reinterpret_cast<void**>(object));
}

STDMETHODIMP CCorvixMavrenVideoItem::put_Interface(BSTR id, IUnknown*)
{
    return Serve(AutomationCall::kWrite, L"Interface", id, [&] { return id ? E_NOTIMPL : E_POINTER; });
}

STDMETHODIMP CCorvixMavrenVideoItem::get_Property(BSTR name, BSTR* value)
{
    return Serve(AutomationCall::kRead, L"Property", name, [&] { return OnGetProperty(name, value); });
}

STDMETHODIMP CCorvixMavrenVideoItem::put_Property(BSTR name, BSTR value)
{
    return Serve(AutomationCall::kWrite, L"Property", name, [&] { return OnPutProperty(name, value); });
}

STDMETHODIMP CCorvixMavrenVideoItem::get_Interface(BSTR id, IUnknown** object)
{
    return Serve(AutomationCall::kObject, L"Interface", id, [&] { return OnGetInterface(id, object); });
}

template <class Operation>
HRESULT CCorvixMavrenVideoItem::Serve(int kind, const wchar_t* member, const wchar_t* name, Operation&& operation)
{
    const CUnwindHold frame;  // declared first: it ends after the object's own reference
    const ComPtr<ICorvixMavrenVideoItem> self(this);
    m_refusal.Empty();
    return Answer(operation(), kind, member, name);
}

HRESULT CCorvixMavrenVideoItem::Answer(HRESULT hr, int kind, const wchar_t* member, const wchar_t* name) const
{
    if (SUCCEEDED(hr)) return hr;
    const AutomationCall call{AutomationCall::Kind(kind), member, name, nullptr};
    const wchar_t* reason = nullptr;
    if (hr == E_UNEXPECTED && !m_item) reason = L"the item was removed from the studio, or the studio ended";
    else if (!m_refusal.IsEmpty()) reason = m_refusal.GetString();
    // The usual slip: an item's own names are spelled with their prefix.
    if (hr == HRESULT_FROM_WIN32(ERROR_NOT_FOUND) && name && wcsncmp(name, L"prop:", 5) != 0)
        reason = L"not found; an item's properties are named with the prefix \"prop:\", as \"prop:alpha\"";
    return ReportAutomationFailure(hr, IID_ICorvixMavrenVideoItem, call, reason);
}

void CCorvixMavrenVideoItem::TakeLock()
{
    if (m_lockApplied || !m_item) return;
    InterlockedIncrement(&m_item->m_updateLock);
    m_lockApplied = 1;
}

void CCorvixMavrenVideoItem::DropLock()
{
    if (!m_lockApplied || !m_item) return;
    InterlockedDecrement(&m_item->m_updateLock);
    m_lockApplied = 0;
}

HRESULT CCorvixMavrenVideoItem::ApplyLockUpdate()
{
    if (!m_item) return E_UNEXPECTED;
    m_lockRequested ? TakeLock() : DropLock();
    return S_OK;
}

HRESULT CCorvixMavrenVideoItem::CommitModified()
{
    if (!m_item) return E_UNEXPECTED;
    if (m_modified) {
        if (CCorvixMavrenDlg* owner = m_item->GetOwnerWindow()) owner->OnPresentationModified();
        m_modified = 0;
    }
    return S_OK;
}

HRESULT CCorvixMavrenVideoItem::ItemProperty(const wchar_t* name, CString& value, bool read)
{
    if (!m_item) return E_UNEXPECTED;
    if (read && wcscmp(name, L"refresh") == 0) return E_INVALIDARG;
    const bool rebuilding = !read && IsSourceRebuildingProperty(name);
    // The source may be rebuilt: it must not find the item held.
    if (rebuilding) DropLock();
    // Held for the call: a call may tell a client ("OpenPropertiesDialog"), whose
    // handler may remove the item through this object or end the studio, which
    // detaches it. Whatever follows the call needs the item still ours.
    const ComPtr<CVideoItem> item = m_item;
    const HRESULT result = item->PropertyCall(name, value, read ? 1 : 0, CCorvixMavrenDlg::kFullAccess, &m_refusal);
    if (m_item.Get() != item.Get()) return result;
    if (!read && SUCCEEDED(result)) m_item->UpdateLocalProperty(name, value);
    if (rebuilding) {
        ApplyLockUpdate();
    } else if (!read && SUCCEEDED(result) && wcscmp(name, L"remove") == 0) {
        DropLock();
        m_item.Reset();  // detached: every later property call answers E_UNEXPECTED
    }
    return result;
}
