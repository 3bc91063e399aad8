#include "views/Shockwaveflash.h"

#include <ocidl.h>
#include <oleidl.h>

#include <atomic>

#include "platform/HResult.h"
#include "platform/Variant.h"

namespace {

constexpr const wchar_t* kSiteClass = L"CorvixMavrenFlashSite";

template <class Interface> bool Is(REFIID iid) { return iid == __uuidof(Interface); }

} // namespace

// In a named namespace because members of CShockwaveflash derive from it.
namespace shockwaveflash {

// Reference counting of the small objects below.
class CRefCounted {
protected:
    ULONG AddReference() { return ++m_references; }
    template <class Self> ULONG ReleaseReference(Self* self)
    {
        const ULONG left = --m_references;
        if (!left) delete self;
        return left;
    }

private:
    std::atomic<ULONG> m_references{1};
};

} // namespace shockwaveflash

// The control's client and in-place site: the site window is its window.
class CShockwaveflash::CSite final : public IOleClientSite,
                                     public IOleInPlaceSite,
                                     private shockwaveflash::CRefCounted {
public:
    explicit CSite(HWND window) : m_window(window) {}
    virtual ~CSite() = default;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        if (Is<IUnknown>(iid) || Is<IOleClientSite>(iid)) *object = static_cast<IOleClientSite*>(this);
        else if (Is<IOleWindow>(iid) || Is<IOleInPlaceSite>(iid)) *object = static_cast<IOleInPlaceSite*>(this);
        else return *object = nullptr, E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return AddReference(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseReference(this); }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override
    {
        if (moniker) *moniker = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** container) override
    {
        if (container) *container = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceSite
    STDMETHODIMP GetWindow(HWND* window) override
    {
        RETURN_HR_IF_NULL(E_POINTER, window);
        *window = m_window;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                  RECT* clip, OLEINPLACEFRAMEINFO* info) override
    {
        if (frame) *frame = nullptr;
        if (document) *document = nullptr;
        RECT client{};
        ::GetClientRect(m_window, &client);
        if (position) *position = client;
        if (clip) *clip = client;
        if (info) {
            info->fMDIApp = FALSE;
            info->hwndFrame = ::GetParent(m_window);
            info->haccel = nullptr;
            info->cAccelEntries = 0;
        }
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(const RECT*) override { return S_OK; }

private:
    HWND m_window;
};

// The control's events to the owner's handler.
class CShockwaveflash::CSink final : public IDispatch, private shockwaveflash::CRefCounted {
public:
    explicit CSink(IEvents* events) : m_events(events) {}
    virtual ~CSink() = default;
    void Detach() { m_events = nullptr; }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        if (!Is<IUnknown>(iid) && !Is<IDispatch>(iid) && iid != DIID_ShockwaveFlashControlEvents)
            return *object = nullptr, E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return AddReference(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseReference(this); }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        RETURN_HR_IF_NULL(E_POINTER, count);
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (!m_events || !parameters || parameters->cArgs != 1) return S_OK;
        Variant argument;
        if (id == kReadyStateChange && SUCCEEDED(VariantChangeType(&argument, &parameters->rgvarg[0], 0, VT_I4)))
            m_events->OnFlashReadyStateChange(argument.lVal);
        else if (id == kFlashCall && SUCCEEDED(VariantChangeType(&argument, &parameters->rgvarg[0], 0, VT_BSTR)))
            m_events->OnFlashCall(argument.bstrVal);
        return S_OK;
    }

private:
    IEvents* m_events;
};

CShockwaveflash::~CShockwaveflash() { Release(); }

BOOL CShockwaveflash::Create(const wchar_t* windowName, DWORD style, const RECT& rect, HWND parent, UINT id,
                             IEvents* events)
{
    if (m_hWnd) return FALSE;
    static const wchar_t* const siteClass = RegisterWindowClass(kSiteClass);
    if (!siteClass || !CreateEx(0, siteClass, windowName ? windowName : L"", style | WS_CHILD, rect, parent, id))
        return FALSE;
    ComPtr<IOleObject> control;
    ComPtr<IDispatch> dispatch;
    ComPtr<IOleClientSite> site;
    site.Attach(new CSite(m_hWnd));
    HRESULT hr = control.CreateInstance(CLSID_ShockwaveFlash, nullptr, CLSCTX_INPROC_SERVER);
    if (SUCCEEDED(hr)) hr = control.As(dispatch);
    if (SUCCEEDED(hr)) hr = control->SetClientSite(site.Get());
    RECT client{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    if (SUCCEEDED(hr)) hr = control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site.Get(), 0, m_hWnd, &client);
    if (FAILED(hr)) {
        if (control) control->SetClientSite(nullptr);
        CWnd::DestroyWindow();
        return FALSE;
    }
    m_control = control;
    m_dispatch = dispatch;
    m_site = site.Get();
    ComPtr<IConnectionPointContainer> points;
    if (events && SUCCEEDED(control.As(points)) &&
        SUCCEEDED(points->FindConnectionPoint(DIID_ShockwaveFlashControlEvents, m_connection.Put()))) {
        ComPtr<IDispatch> sink;
        sink.Attach(new CSink(events));
        if (SUCCEEDED(m_connection->Advise(sink.Get(), &m_cookie))) m_sink = sink.Get();
        else m_connection.Reset();
    }
    return TRUE;
}

const CRuntimeClass CShockwaveflash::kRuntimeClass{L"CShockwaveflash", &CShockwaveflash::CreateObject};

std::unique_ptr<CWnd> CShockwaveflash::CreateObject()
{
    return std::make_unique<CShockwaveflash>();
}

void CShockwaveflash::Release()
{
    if (m_connection) m_connection->Unadvise(m_cookie);
    m_connection.Reset();
    if (m_sink) static_cast<CSink*>(m_sink.Get())->Detach();
    m_sink.Reset();
    if (m_control) {
        m_control->Close(OLECLOSE_NOSAVE);
        m_control->SetClientSite(nullptr);
    }
    m_dispatch.Reset();
    m_control.Reset();
    m_site.Reset();
}

BOOL CShockwaveflash::DestroyWindow()
{
    Release();
    return CWnd::DestroyWindow();
}

LRESULT CShockwaveflash::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE && m_control) {
        ComPtr<IOleInPlaceObject> inPlace;
        RECT client{0, 0, LOWORD(lParam), HIWORD(lParam)};
        if (SUCCEEDED(m_control.As(inPlace))) inPlace->SetObjectRects(&client, &client);
    }
    if (message == WM_DESTROY) Release();
    return CWnd::WindowProc(message, wParam, lParam);
}

HRESULT CShockwaveflash::put_Movie(const wchar_t* path)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_dispatch);
    Variant value(path);
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{&value, &named, 1, 1};
    return m_dispatch->Invoke(kMovie, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &parameters, nullptr,
                              nullptr, nullptr);
}

CString CShockwaveflash::CallFunction(const wchar_t* request)
{
    if (!m_dispatch) return CString();
    Variant argument(request), answer;
    DISPPARAMS parameters{&argument, nullptr, 1, 0};
    if (FAILED(m_dispatch->Invoke(kCallFunction, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
                                  answer.Put(), nullptr, nullptr)) ||
        answer.vt != VT_BSTR)
        return CString();
    return answer.ToString();
}

HRESULT CShockwaveflash::SetReturnValue(const wchar_t* value)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_dispatch);
    Variant argument(value);
    DISPPARAMS parameters{&argument, nullptr, 1, 0};
    return m_dispatch->Invoke(kSetReturnValue, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
                              nullptr, nullptr, nullptr);
}
