// The overlay page's functions: one table, each plain/"Layer" pair one row with
// its value count (setters), the object it needs on the target and its call.
#include "html/CorvixMavrenOverlayCB.h"

#include <cwchar>
#include <iterator>
#include <new>

#include "html/CorvixMavrenOverlayLayer.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"

namespace {

enum class Needs { kNothing, kComponent, kSurface, kBrowser };

struct OverlayCall {
    CCorvixMavrenOverlayLayer& target;
    const VARIANT* values;  // the value arguments, after a "Layer" form's name
    VARIANT* result;

    const wchar_t* Text(int index) const { return values[index].bstrVal; }
    LONG Signed(int index) const { return LONG(wcstol(Text(index), nullptr, 10)); }
};

using Handler = HRESULT (*)(OverlayCall& call);

HRESULT SetText(VARIANT* result, const CString& text)
{
    BStr value(text);
    RETURN_HR_IF(E_OUTOFMEMORY, !value.Get());
    result->vt = VT_BSTR;
    result->bstrVal = value.Detach();
    return S_OK;
}
HRESULT SetBool(VARIANT* result, HRESULT outcome)
{
    result->vt = VT_BOOL;
    result->boolVal = SUCCEEDED(outcome) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
// A reading: its text, or the empty text when the outside call failed.
template <class... Args> HRESULT SetReading(VARIANT* result, HRESULT outcome, const wchar_t* format, Args... args)
{
    return SetText(result, SUCCEEDED(outcome) ? FormatString(format, args...) : CString());
}

HRESULT Connect(OverlayCall& call)
{
    const ULONG first = ULONG(wcstoul(call.Text(1), nullptr, 10));
    const ULONGLONG second = wcstoull(call.Text(2), nullptr, 10);
    const CString prefix = call.target.m_owner->m_settings.GetGsUniqueId();
    return SetBool(call.result, call.target.m_overlay->Connect(BStr(call.Text(0)), first, second,
                                                                LONG(call.target.m_kind), 0, 0, 0, BStr(prefix)));
}
HRESULT GetFramerate(OverlayCall& call)
{
    float first = 0, second = 0;
    const HRESULT hr = call.target.m_overlay->GetFramerate(&first, &second);
    return SetReading(call.result, hr, L"%f,%f", double(first), double(second));
}
HRESULT GetOriginalResolution(OverlayCall& call)
{
    ULONG width = 0, height = 0;
    const HRESULT hr = call.target.m_overlay->GetOriginalResolution(&width, &height);
    return SetReading(call.result, hr, L"%u,%u", unsigned(width), unsigned(height));
}
HRESULT GetFramerateLastUpdate(OverlayCall& call)
{
    ULONG first = 0, second = 0;
    const HRESULT hr = call.target.m_overlay->GetFramerateLastUpdate(&first, &second);
    return SetReading(call.result, hr, L"%u,%u", unsigned(first), unsigned(second));
}
HRESULT GetWindowType(OverlayCall& call) { return SetText(call.result, L"hud"); }

template <HRESULT (STDMETHODCALLTYPE IHudLayer::*Get)(LONG*)> HRESULT GetSurfaceValue(OverlayCall& call)
{
    LONG value = 0;
    const HRESULT hr = (call.target.m_surface.Get()->*Get)(&value);
    return SetReading(call.result, hr, L"%d", int(value));
}
template <HRESULT (STDMETHODCALLTYPE IHudLayer::*Set)(LONG)> HRESULT SetSurfaceValue(OverlayCall& call)
{
    return SetBool(call.result, (call.target.m_surface.Get()->*Set)(call.Signed(0)));
}
HRESULT GetPosition(OverlayCall& call)
{
    LONG a = 0, b = 0, c = 0, d = 0;
    const HRESULT hr = call.target.m_surface->GetPosition(&a, &b, &c, &d);
    return SetReading(call.result, hr, L"%d,%d,%d,%d", int(a), int(b), int(c), int(d));
}
HRESULT SetPosition(OverlayCall& call)
{
    return SetBool(call.result,
                   call.target.m_surface->SetPosition(call.Signed(0), call.Signed(1), call.Signed(2), call.Signed(3)));
}
HRESULT GetZoom(OverlayCall& call)
{
    float scale = 0;
    const HRESULT hr = call.target.m_browser->GetScaleFactor(&scale);
    return SetReading(call.result, hr, L"%f", double(scale));
}
HRESULT SetZoom(OverlayCall& call)
{
    return SetBool(call.result, call.target.m_browser->SetScaleFactor(float(wcstod(call.Text(0), nullptr))));
}

struct OverlayCommand {
    const wchar_t* name;
    const wchar_t* layerForm;  // the named-layer form, or null
    int values;                // setters: exactly this many text values; -1: no argument is read
    Needs needs;
    Handler handler;
};

constexpr OverlayCommand kCommands[] = {
    {L"Connect", nullptr, 3, Needs::kComponent, &Connect},
    {L"GetFramerate", nullptr, -1, Needs::kComponent, &GetFramerate},
    {L"GetOriginalResolution", nullptr, -1, Needs::kComponent, &GetOriginalResolution},
    {L"GetFramerateLastUpdate", nullptr, -1, Needs::kComponent, &GetFramerateLastUpdate},
    {L"GetOrder", L"GetLayerOrder", -1, Needs::kSurface, &GetSurfaceValue<&IHudLayer::GetOrder>},
    {L"SetOrder", L"SetLayerOrder", 1, Needs::kSurface, &SetSurfaceValue<&IHudLayer::SetOrder>},
    {L"GetVisible", L"GetLayerVisible", -1, Needs::kSurface, &GetSurfaceValue<&IHudLayer::GetVisible>},
    {L"SetVisible", L"SetLayerVisible", 1, Needs::kSurface, &SetSurfaceValue<&IHudLayer::SetVisible>},
    {L"GetTransparent", L"GetLayerTransparent", -1, Needs::kSurface, &GetSurfaceValue<&IHudLayer::GetTransparent>},
    {L"SetTransparent", L"SetLayerTransparent", 1, Needs::kSurface, &SetSurfaceValue<&IHudLayer::SetTransparent>},
    {L"GetPosition", L"GetLayerPosition", -1, Needs::kSurface, &GetPosition},
    {L"SetPosition", L"SetLayerPosition", 4, Needs::kSurface, &SetPosition},
    {L"GetBrowserZoom", L"GetLayerBrowserZoom", -1, Needs::kBrowser, &GetZoom},
    {L"SetBrowserZoom", L"SetLayerBrowserZoom", 1, Needs::kBrowser, &SetZoom},
    {L"GetCorvixWindowType", nullptr, -1, Needs::kNothing, &GetWindowType},
};

// The names in the order pages are told them: the component's four, each pair,
// then the window type.
CString ExternalNames()
{
    CString names;
    for (const OverlayCommand& row : kCommands) {
        for (const wchar_t* name : {row.name, row.layerForm})
            if (name) names += (names.IsEmpty() ? L"" : L",") + CString(name);
    }
    return names;
}

bool IsText(const VARIANT& argument) { return argument.vt == VT_BSTR && argument.bstrVal; }

bool HasNeeded(const CCorvixMavrenOverlayLayer& target, Needs needs)
{
    switch (needs) {
    case Needs::kComponent: return target.m_overlay && target.m_owner;
    case Needs::kSurface: return bool(target.m_surface);
    case Needs::kBrowser: return bool(target.m_browser);
    case Needs::kNothing: return true;
    }
    return false;
}

} // namespace

HRESULT CCorvixMavrenOverlayCB::Create(ComPtr<CCorvixMavrenOverlayCB>& place)
{
    place.Reset();
    CCorvixMavrenOverlayCB* created = new (std::nothrow) CCorvixMavrenOverlayCB;
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, created);
    place = created;
    return S_OK;
}

HRESULT CCorvixMavrenOverlayCB::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == __uuidof(ICefBrowserCB)) return GetInterface(static_cast<ICefBrowserCB*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

void CCorvixMavrenOverlayCB::SetLayer(CCorvixMavrenOverlayLayer* layer)
{
    std::shared_ptr<CallbackOwner<CCorvixMavrenDlg>> studio =
        layer && layer->m_owner ? layer->m_owner->Lifetime() : nullptr;
    ScopedLock hold(m_lock);
    m_layer = layer;
    m_studio.swap(studio);
}

void CCorvixMavrenOverlayCB::GetLayer(ComPtr<CCorvixMavrenOverlayLayer>* layer)
{
    if (!layer) return;
    layer->Reset();
    ScopedLock hold(m_lock);
    if (m_layer && m_layer->AddRefUnlessGoing()) layer->Attach(m_layer);
}

std::shared_ptr<CallbackOwner<CCorvixMavrenDlg>> CCorvixMavrenOverlayCB::Studio()
{
    ScopedLock hold(m_lock);
    return m_studio;
}

HRESULT CCorvixMavrenOverlayCB::GetExternalNames(BSTR* names)
{
    RETURN_HR_IF_NULL(E_POINTER, names);
    *names = BStr(ExternalNames()).Detach();
    return *names ? S_OK : E_OUTOFMEMORY;
}

HRESULT CCorvixMavrenOverlayCB::OnExternalCall(BSTR name, VARIANT* arguments, LONG count, BSTR, ULONGLONG,
                                               VARIANT* result)
{
    RETURN_HR_IF_NULL(E_POINTER, name);
    return ComBoundary([&]() -> HRESULT {
        // The browser's thread: the studio is held for the call, as a page row holds it.
        const CallbackOwner<CCorvixMavrenDlg>::Hold studio(Studio());
        const CString called = name;
        ComPtr<CCorvixMavrenOverlayLayer> own;
        GetLayer(&own);
        RETURN_HR_IF_NULL(E_UNEXPECTED, own);
        const OverlayCommand* row = nullptr;
        bool layerForm = false;
        for (const OverlayCommand& command : kCommands) {
            if (called == command.name) row = &command;
            else if (command.layerForm && called == command.layerForm) row = &command, layerForm = true;
            if (row) break;
        }
        RETURN_HR_IF_NULL(E_NOTIMPL, row);
        if (count < 0 || (count > 0 && !arguments)) return E_INVALIDARG;

        // The target: the own layer, or the named layer the first argument names.
        ComPtr<CCorvixMavrenOverlayLayer> target = own;
        const LONG offset = layerForm ? 1 : 0;
        if (layerForm) {
            if (count < 1 || !IsText(arguments[0])) return E_INVALIDARG;
            target = own->FindNamedLayer(arguments[0].bstrVal);
        }
        if (!target || !HasNeeded(*target, row->needs) || (row->needs == Needs::kComponent && !studio))
            return E_UNEXPECTED;
        if (row->values >= 0) {
            if (count != row->values + offset) return E_INVALIDARG;
            for (LONG i = offset; i < count; ++i)
                if (!IsText(arguments[i])) return E_INVALIDARG;
        }
        RETURN_HR_IF_NULL(E_POINTER, result);
        VariantInit(result);
        OverlayCall call{*target, arguments ? arguments + offset : nullptr, result};
        return row->handler(call);
    });
}

HRESULT CCorvixMavrenOverlayCB::GetResource(BSTR url, BSTR* mimeType, BSTR* content)
{
    const CallbackOwner<CCorvixMavrenDlg>::Hold studio(Studio());
    ComPtr<CCorvixMavrenOverlayLayer> layer;
    GetLayer(&layer);
    if (!layer || !studio) return E_UNEXPECTED;
    return studio.Get()->GetSourceHtmlResource(url, mimeType, content);
}

// The layer's page opens nothing, downloads nothing and keeps its cursor.
HRESULT CCorvixMavrenOverlayCB::OnNewWindow(BSTR, ICefBrowser*, BSTR, LONG, BSTR) { return S_FALSE; }
HRESULT CCorvixMavrenOverlayCB::OnLoadStart(BSTR) { return S_OK; }
HRESULT CCorvixMavrenOverlayCB::OnLoadEnd(BSTR, LONG) { return S_OK; }
HRESULT CCorvixMavrenOverlayCB::OnLoadError(BSTR, LONG, BSTR, BSTR) { return S_OK; }
HRESULT CCorvixMavrenOverlayCB::OnTitleChange(BSTR) { return S_OK; }
HRESULT CCorvixMavrenOverlayCB::OnBeforeNavigation(BSTR) { return S_OK; }
HRESULT CCorvixMavrenOverlayCB::OnDownloadBegin(ICefDownloadItem*, BSTR*, LONG*) { return S_FALSE; }
HRESULT CCorvixMavrenOverlayCB::OnDownloadUpdate(ICefDownloadItem*, LONG, LONG) { return S_FALSE; }
HRESULT CCorvixMavrenOverlayCB::OnRefreshRequested() { return S_OK; }
HRESULT CCorvixMavrenOverlayCB::OnRefreshRequested2() { return S_OK; }
HRESULT CCorvixMavrenOverlayCB::OnCursorChange(LONG, HCURSOR) { return S_FALSE; }
