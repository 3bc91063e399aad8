#include "standins/StandinHud.h"

#include "interfaces/HudOverlay.h"
#include "platform/HResult.h"
#include "standins/StandinRecord.h"

namespace {

// "a,b,c,d" as numbers; missing ones are 0.
void ReadNumbers(const CString& text, double* numbers, int count)
{
    const wchar_t* at = text;
    for (int i = 0; i < count; ++i) {
        wchar_t* end = nullptr;
        numbers[i] = at && *at ? wcstod(at, &end) : 0;
        at = end && *end == L',' ? end + 1 : nullptr;
    }
}

class CStandinHudLayer final : public CStandinObject, public IHudLayer {
public:
    CStandinHudLayer() : CStandinObject(L"CStandinHudLayer", L"hudlayer") {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IHudLayer)) return GetInterface(static_cast<IHudLayer*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP GetOrder(LONG* value) override { return Get(L"Order", value); }
    STDMETHODIMP SetOrder(LONG value) override { return Set(L"Order", FormatString(L"%d", int(value))); }
    STDMETHODIMP GetVisible(LONG* value) override { return Get(L"Visible", value); }
    STDMETHODIMP SetVisible(LONG value) override { return Set(L"Visible", FormatString(L"%d", int(value))); }
    STDMETHODIMP GetTransparent(LONG* value) override { return Get(L"Transparent", value); }
    STDMETHODIMP SetTransparent(LONG value) override { return Set(L"Transparent", FormatString(L"%d", int(value))); }
    STDMETHODIMP GetPosition(LONG* a, LONG* b, LONG* c, LONG* d) override
    {
        m_record->Journal(L"GetPosition()");
        RETURN_HR_IF(E_POINTER, !a || !b || !c || !d);
        RETURN_IF_FAILED(m_record->InjectedFailure(L"GetPosition"));
        CString text;
        m_record->ReadValue(L"Position", text);
        double numbers[4];
        ReadNumbers(text, numbers, 4);
        *a = LONG(numbers[0]), *b = LONG(numbers[1]), *c = LONG(numbers[2]), *d = LONG(numbers[3]);
        return S_OK;
    }
    STDMETHODIMP SetPosition(LONG a, LONG b, LONG c, LONG d) override
    {
        return Set(L"Position", FormatString(L"%d, %d, %d, %d", int(a), int(b), int(c), int(d)));
    }

private:
    HRESULT Get(const CString& what, LONG* value)
    {
        m_record->JournalFormat(L"Get%s()", what);
        RETURN_HR_IF_NULL(E_POINTER, value);
        RETURN_IF_FAILED(m_record->InjectedFailure(L"Get" + what));
        CString text;
        m_record->ReadValue(what, text);
        *value = LONG(wcstol(text, nullptr, 10));
        return S_OK;
    }
    HRESULT Set(const CString& what, const CString& text)
    {
        m_record->JournalFormat(L"Set%s(%s)", what, text);
        RETURN_IF_FAILED(m_record->InjectedFailure(L"Set" + what));
        m_record->StoreValue(what, text);
        return S_OK;
    }
};

class CStandinHudOverlay final : public CStandinObject, public IHudOverlay {
public:
    CStandinHudOverlay() : CStandinObject(L"CStandinHudOverlay", L"hud") {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IHudOverlay)) return GetInterface(static_cast<IHudOverlay*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP Attach(HWND window, ICefBrowser* browser) override
    {
        m_record->JournalFormat(L"Attach(%s, %s)", window ? L"window" : L"null", browser ? L"browser" : L"null");
        return m_record->InjectedFailure(L"Attach");
    }
    // The page lies at "answer:ScreenToOverlay" = "left,top,width,height" of the screen.
    STDMETHODIMP ScreenToOverlay(LONG x, LONG y, LONG* overlayX, LONG* overlayY, LONG* width, LONG* height) override
    {
        m_record->JournalFormat(L"ScreenToOverlay(%d, %d)", int(x), int(y));
        RETURN_HR_IF(E_POINTER, !overlayX || !overlayY || !width || !height);
        RETURN_IF_FAILED(m_record->InjectedFailure(L"ScreenToOverlay"));
        CString text;
        m_record->ReadValue(L"ScreenToOverlay", text);
        double numbers[4];
        ReadNumbers(text, numbers, 4);
        *overlayX = x - LONG(numbers[0]), *overlayY = y - LONG(numbers[1]);
        *width = LONG(numbers[2]), *height = LONG(numbers[3]);
        return S_OK;
    }
    STDMETHODIMP GetFramerate(float* first, float* second) override
    {
        double numbers[2];
        RETURN_HR_IF(E_POINTER, !first || !second);
        RETURN_IF_FAILED(Reading(L"GetFramerate", numbers));
        *first = float(numbers[0]), *second = float(numbers[1]);
        return S_OK;
    }
    STDMETHODIMP CreateLayer(ICefBrowser* browser, IHudLayer** layer) override
    {
        m_record->JournalFormat(L"CreateLayer(%s)", browser ? L"browser" : L"null");
        RETURN_HR_IF_NULL(E_POINTER, layer);
        RETURN_IF_FAILED(m_record->InjectedFailure(L"CreateLayer"));
        return standin::CreateAndQuery<CStandinHudLayer>(__uuidof(IHudLayer), reinterpret_cast<void**>(layer));
    }
    STDMETHODIMP GetOriginalResolution(ULONG* width, ULONG* height) override
    {
        return UnsignedPair(L"GetOriginalResolution", width, height);
    }
    STDMETHODIMP GetFramerateLastUpdate(ULONG* first, ULONG* second) override
    {
        return UnsignedPair(L"GetFramerateLastUpdate", first, second);
    }
    STDMETHODIMP Connect(BSTR text, ULONG first, ULONGLONG second, LONG kind, LONG zero1, LONG zero2,
                         ULONGLONG none, BSTR prefix) override
    {
        m_record->JournalFormat(L"Connect(%s, %u, %I64u, %d, %d, %d, %I64u, %s)", standin::Text(text),
                                unsigned(first), second, int(kind), int(zero1), int(zero2), none,
                                standin::Text(prefix));
        return m_record->InjectedFailure(L"Connect");
    }

private:
    HRESULT Reading(const wchar_t* operation, double* numbers)
    {
        m_record->JournalFormat(L"%s()", operation);
        RETURN_IF_FAILED(m_record->InjectedFailure(operation));
        CString text;
        m_record->ReadValue(operation, text);
        ReadNumbers(text, numbers, 2);
        return S_OK;
    }
    HRESULT UnsignedPair(const wchar_t* operation, ULONG* first, ULONG* second)
    {
        double numbers[2];
        RETURN_HR_IF(E_POINTER, !first || !second);
        RETURN_IF_FAILED(Reading(operation, numbers));
        *first = ULONG(numbers[0]), *second = ULONG(numbers[1]);
        return S_OK;
    }
};

} // namespace

namespace standin {
HRESULT CreateHudOverlay(IUnknown* outer, REFIID iid, void** object)
{
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer);
    return CreateAndQuery<CStandinHudOverlay>(iid, object);
}
} // namespace standin
