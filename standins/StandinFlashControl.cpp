// Stand-in of the Flash movie control as an ActiveX control (kind
// "flashcontrol"): activated in place on its site, it shows a child window of
// the site's window and answers the control's dispatch ids: 102 (put Movie),
// 198 (CallFunction), 199 (SetReturnValue), journalled as "put_Movie(path)",
// "CallFunction(request)", "SetReturnValue(value)"; "DoVerb(-5)", "Close()" and
// "SetObjectRects(l,t,r,b)" too.
//
// Script keys: "answer:CallFunction" (CallFunction's answer), "hr:DoVerb".
// Fire("ReadyStateChange", [state]) raises dispatch id -609 on the advised sink;
// Fire("FlashCall", [request]) raises 197 and answers, as result, the text last
// given to SetReturnValue.
#include <ocidl.h>
#include <olectl.h>
#include <oleidl.h>

#include "platform/HResult.h"
#include "platform/Variant.h"
#include "standins/StandinConnection.h"
#include "standins/StandinFlash.h"
#include "standins/StandinRecord.h"

namespace {

constexpr DISPID kMovie = 102, kCallFunction = 198, kSetReturnValue = 199;
constexpr DISPID kReadyStateChange = -609, kFlashCall = 197;

class CStandinFlashControl final : public CStandinObject,
                                   public CNoTypeInfo<IDispatch>,
                                   public IOleObject,
                                   public IOleInPlaceObject,
                                   public CStandinConnection {
public:
    CStandinFlashControl()
        : CStandinObject(L"CStandinFlashControl", L"flashcontrol"), CStandinConnection(DIID_FlashEvents, *m_record)
    {
    }
    ~CStandinFlashControl() override
    {
        if (m_window) ::DestroyWindow(m_window);
    }
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IDispatch) return GetInterface(static_cast<IDispatch*>(this), object);
        if (iid == IID_IOleObject) return GetInterface(static_cast<IOleObject*>(this), object);
        if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject)
            return GetInterface(static_cast<IOleInPlaceObject*>(this), object);
        if (iid == IID_IConnectionPointContainer)
            return GetInterface(static_cast<IConnectionPointContainer*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }

    // IDispatch
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        const CString text = CNamedDispatch::ArgumentsText(parameters);
        if (id == kMovie && (flags & DISPATCH_PROPERTYPUT)) {
            m_record->JournalFormat(L"put_Movie(%s)", text);
            return S_OK;
        }
        if (id == kCallFunction) {
            m_record->JournalFormat(L"CallFunction(%s)", text);
            CString answer;
            if (result && m_record->Scripted(L"answer:CallFunction", answer)) {
                Variant value(answer);
                VariantCopy(result, &value);
            }
            return S_OK;
        }
        if (id == kSetReturnValue) {
            m_record->JournalFormat(L"SetReturnValue(%s)", text);
            m_record->StoreValue(L"returnvalue", text);
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override
    {
        m_site = site;
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite** site) override
    {
        RETURN_HR_IF_NULL(E_POINTER, site);
        *site = ComPtr<IOleClientSite>(m_site).Detach();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override
    {
        m_record->Journal(L"Close()");
        if (m_window) ::DestroyWindow(m_window);
        m_window = nullptr;
        return S_OK;
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) override
    {
        m_record->JournalFormat(L"DoVerb(%d)", int(verb));
        RETURN_IF_FAILED(m_record->InjectedFailure(L"DoVerb"));
        ComPtr<IOleInPlaceSite> inPlace;
        HWND window = parent;
        if (site && SUCCEEDED(site->QueryInterface(IID_IOleInPlaceSite, inPlace.PutVoid()))) {
            RETURN_HR_IF(E_FAIL, inPlace->CanInPlaceActivate() != S_OK);
            inPlace->GetWindow(&window);
            inPlace->OnInPlaceActivate();
        }
        RETURN_HR_IF_NULL(E_INVALIDARG, window);
        const RECT area = rect ? *rect : RECT{0, 0, 0, 0};
        if (!m_window)
            m_window = ::CreateWindowExW(0, L"STATIC", L"flash movie", WS_CHILD | WS_VISIBLE, area.left, area.top,
                                         area.right - area.left, area.bottom - area.top, window, nullptr, nullptr,
                                         nullptr);
        return m_window ? S_OK : E_FAIL;
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return S_OK; }
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject
    STDMETHODIMP GetWindow(HWND* window) override
    {
        RETURN_HR_IF_NULL(E_POINTER, window);
        *window = m_window;
        return m_window ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT) override
    {
        RETURN_HR_IF_NULL(E_POINTER, position);
        m_record->JournalFormat(L"SetObjectRects(%d,%d,%d,%d)", int(position->left), int(position->top),
                                int(position->right), int(position->bottom));
        if (m_window)
            ::MoveWindow(m_window, position->left, position->top, position->right - position->left,
                         position->bottom - position->top, TRUE);
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

private:
    HRESULT Fire(const CString& what, LONG count, VARIANT* arguments, VARIANT* result) override
    {
        const bool ready = what == L"ReadyStateChange";
        RETURN_HR_IF(E_NOTIMPL, !ready && what != L"FlashCall");
        return standin::FireFlashEvent(*m_record, Sink().Get(), ready ? kReadyStateChange : kFlashCall,
                                       ready ? Variant(int32_t(standin::ArgLong(count, arguments, 0)))
                                             : Variant(standin::ArgText(count, arguments, 0)),
                                       result);
    }

    ComPtr<IOleClientSite> m_site;
    HWND m_window = nullptr;
};

} // namespace

namespace standin {
HRESULT CreateFlashControl(IUnknown* outer, REFIID iid, void** object)
{
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer);
    return CreateAndQuery<CStandinFlashControl>(iid, object);
}
} // namespace standin
