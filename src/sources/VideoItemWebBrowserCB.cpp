#include "sources/VideoItemWebBrowserCB.h"

#include <iterator>
#include <new>

#include "core/StringHelpers.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "platform/Variant.h"
#include "sources/SourceBridgeCalls.h"
#include "sources/VideoSource.h"

HRESULT CVideoItemWebBrowserCB::Create(CVideoSource* source, ComPtr<CVideoItemWebBrowserCB>& place)
{
    place.Reset();
    CVideoItemWebBrowserCB* created = new (std::nothrow) CVideoItemWebBrowserCB(source);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, created);
    place = created;
    return S_OK;
}

HRESULT CVideoItemWebBrowserCB::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == IID_IDispatch) return GetInterface(static_cast<IDispatch*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

// The object describes itself by names only: no type information.
HRESULT CVideoItemWebBrowserCB::GetTypeInfoCount(UINT* count)
{
    if (count) *count = 0;
    return E_NOTIMPL;
}

HRESULT CVideoItemWebBrowserCB::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

namespace {

struct ControlCall {
    CVideoSource& source;
    BSTR first;   // the first entry of the parameter array
    BSTR second;
    VARIANT* result;
};

void SetText(VARIANT* result, const wchar_t* text, bool nullText = false)
{
    result->vt = VT_BSTR;
    result->bstrVal = nullText ? nullptr : BStr(text).Detach();
}
void SetBool(VARIANT* result, bool value)
{
    result->vt = VT_BOOL;
    result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

HRESULT GetConfiguration(ControlCall& call)
{
    CString path;
    {
        ScopedLockIf hold(call.source.GetOwnerLock());
        path = call.source.m_item;
    }
    const int star = path.Find(L'*');
    SetText(call.result, !StringStartsWith(path, L"<") && star > 0 ? path.Mid(star + 1) : CString());
    return S_OK;
}

HRESULT GetVolume(ControlCall& call)
{
    call.result->vt = VT_I4;
    call.result->lVal = source_bridge::GetVolume(call.source);
    return S_OK;
}

HRESULT GetGlobalProperty(ControlCall& call)
{
    SetText(call.result, source_bridge::LookUpOwnerMap(call.source, call.first, false));
    return S_OK;
}

HRESULT GetProtectedProperty(ControlCall& call)
{
    SetText(call.result, source_bridge::LookUpOwnerMap(call.source, call.first, true));
    return S_OK;
}

HRESULT GetLocalProperty(ControlCall& call)
{
    CString value;
    const bool read = SUCCEEDED(source_bridge::GetLocalProperty(call.source, call.first, value));
    SetText(call.result, value, !read);
    return S_OK;
}

// The parameter array holds the last script argument first: the first entry
// is the name.
HRESULT SetLocalProperty(ControlCall& call)
{
    SetBool(call.result, SUCCEEDED(source_bridge::SetLocalProperty(call.source, call.first, call.second)));
    return S_OK;
}

HRESULT SetRenderParams(ControlCall& call)
{
    RETURN_IF_FAILED(source_bridge::ApplyRenderParams(call.source, call.first));
    SetBool(call.result, true);
    return S_OK;
}

HRESULT SetParams(ControlCall& call)
{
    RETURN_IF_FAILED(source_bridge::ApplyPageParams(call.source, call.first));
    SetBool(call.result, true);
    return S_OK;
}

HRESULT CopyToClipboard(ControlCall& call)
{
    source_bridge::CopyToClipboard(call.source, call.first);
    SetBool(call.result, true);
    return S_OK;
}

struct ControlFunction {
    const wchar_t* name;
    UINT texts;  // exactly this many arguments, each a non-null BSTR
    HRESULT (*handler)(ControlCall& call);
};

// Dispatch id = row + 1.
constexpr ControlFunction kControlFunctions[] = {
    {L"GetConfiguration", 0, &GetConfiguration},
    {L"GetVolume", 0, &GetVolume},
    {L"GetGlobalProperty", 1, &GetGlobalProperty},
    {L"GetLocalProperty", 1, &GetLocalProperty},
    {L"SetLocalProperty", 2, &SetLocalProperty},
    {L"SetRenderParams", 1, &SetRenderParams},
    {L"GetProtectedProperty", 1, &GetProtectedProperty},
    {L"SetParams", 1, &SetParams},
    {L"CopyToClipboard", 1, &CopyToClipboard},
};
static_assert(std::size(kControlFunctions) == 9);

bool IsText(const DISPPARAMS& parameters, UINT index)
{
    return parameters.rgvarg[index].vt == VT_BSTR && parameters.rgvarg[index].bstrVal;
}

} // namespace

HRESULT CVideoItemWebBrowserCB::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    RETURN_HR_IF(E_POINTER, count && (!names || !ids));
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        for (size_t row = 0; names[i] && row < std::size(kControlFunctions); ++row)
            if (wcscmp(names[i], kControlFunctions[row].name) == 0) ids[i] = DISPID(row + 1);
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT CVideoItemWebBrowserCB::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                                       EXCEPINFO*, UINT*)
{
    if (!(flags & DISPATCH_METHOD) || id < 1 || id > DISPID(std::size(kControlFunctions))) return DISP_E_MEMBERNOTFOUND;
    const ControlFunction& row = kControlFunctions[id - 1];
    const UINT count = parameters ? parameters->cArgs : 0;
    if (row.texts && (count != row.texts || !parameters->rgvarg)) return E_INVALIDARG;
    for (UINT i = 0; i < row.texts; ++i)
        if (!IsText(*parameters, i)) return E_INVALIDARG;
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_source);
    Variant answer;
    return ComBoundary([&] {
        ControlCall call{*m_source, row.texts > 0 ? parameters->rgvarg[0].bstrVal : nullptr,
                         row.texts > 1 ? parameters->rgvarg[1].bstrVal : nullptr, &answer};
        RETURN_IF_FAILED(row.handler(call));
        if (result) {
            VariantInit(result);
            *result = answer;
            answer.vt = VT_EMPTY;
        }
        return S_OK;
    });
}
