#include "sources/VideoItemPowerPoint.h"

#include <ole2.h>

#include "platform/DispatchCall.h"
#include "platform/HResult.h"
#include "sources/VideoSource.h"

namespace {

constexpr CLSID kPowerPointClass = corvix_uuid::Parse("91493441-5A91-11CF-8700-00AA0060263B");
constexpr IID kApplicationInterface = corvix_uuid::Parse("91493442-5A91-11CF-8700-00AA0060263B");
constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
constexpr HRESULT kBadArguments = HRESULT_FROM_WIN32(ERROR_BAD_ARGUMENTS);

// An object a member answers; E_POINTER when it answers none.
HRESULT CallForObject(IDispatch* object, const wchar_t* name, std::initializer_list<Variant> arguments,
                      ComPtr<IDispatch>& answer)
{
    Variant result;
    RETURN_IF_FAILED(dispatch::Call(object, name, arguments, &result));
    RETURN_HR_IF(E_POINTER, FAILED(result.ChangeType(VT_DISPATCH)) || !result.pdispVal);
    answer = result.pdispVal;
    return S_OK;
}

} // namespace

CVideoItemPowerPoint::~CVideoItemPowerPoint()
{
    if (m_presentation) dispatch::Call(m_presentation.Get(), L"Close", {});
    if (m_application) {
        ComPtr<IDispatch> presentations;
        Variant count;
        if (SUCCEEDED(dispatch::GetObject(m_application.Get(), L"Presentations", presentations)) &&
            SUCCEEDED(dispatch::Get(presentations.Get(), L"Count", count)) && SUCCEEDED(count.ChangeType(VT_I4)) &&
            count.lVal == 0)
            dispatch::Call(m_application.Get(), L"Quit", {});
    }
}

HRESULT CVideoItemPowerPoint::Start(const wchar_t* path)
{
    m_application.Reset();
    ComPtr<IUnknown> created;
    ComPtr<IDispatch> application;
    if (FAILED(CoCreateInstance(kPowerPointClass, nullptr, CLSCTX_ALL, IID_IUnknown, created.PutVoid())) ||
        FAILED(OleRun(created.Get())) ||
        FAILED(created->QueryInterface(kApplicationInterface, application.PutVoid())) || !application)
        return S_FALSE;
    m_application = application;
    // Any failing automation call ends the start; what it got so far stays held.
    if (FAILED(RunShow(path))) return S_FALSE;

    if (m_source->m_lastPosition == 0) m_source->m_lastPosition = 1;
    m_currentSlide = m_source->m_rememberPosition ? LONG(m_source->m_lastPosition) : 1;
    GoToSlide(m_currentSlide);
    return S_OK;
}

HRESULT CVideoItemPowerPoint::RunShow(const wchar_t* path)
{
    ComPtr<IDispatch> presentations, presentation, settings, window, view;
    RETURN_IF_FAILED(dispatch::GetObject(m_application.Get(), L"Presentations", presentations));
    // Read-only off, untitled off, with-window off.
    RETURN_IF_FAILED(CallForObject(presentations.Get(), L"Open",
                                   {Variant(path), Variant(int32_t(0)), Variant(int32_t(0)), Variant(int32_t(0))},
                                   presentation));
    m_presentation = presentation;
    RETURN_IF_FAILED(dispatch::GetObject(presentation.Get(), L"SlideShowSettings", settings));
    RETURN_IF_FAILED(dispatch::Put(settings.Get(), L"AdvanceMode", Variant(int32_t(1))));  // manual
    RETURN_IF_FAILED(dispatch::Put(settings.Get(), L"ShowType", Variant(int32_t(2))));     // in a window
    RETURN_IF_FAILED(dispatch::Put(settings.Get(), L"ShowScrollbar", Variant(int32_t(0))));
    RETURN_IF_FAILED(CallForObject(settings.Get(), L"Run", {}, window));
    m_showWindow = window;  // held with the show until the plug-in goes

    Variant handle;
    RETURN_IF_FAILED(dispatch::Get(m_showWindow.Get(), L"HWND", handle));
    RETURN_IF_FAILED(handle.ChangeType(VT_I8));
    m_frameWindow = GetParent(reinterpret_cast<HWND>(INT_PTR(handle.llVal)));
    RETURN_HR_IF_NULL(E_FAIL, m_frameWindow);

    RETURN_IF_FAILED(dispatch::GetObject(presentation.Get(), L"SlideShowWindow", window));
    RETURN_IF_FAILED(dispatch::GetObject(window.Get(), L"View", view));
    m_showView = view;
    return S_OK;
}

HRESULT CVideoItemPowerPoint::GetSlideCount(LONG& count)
{
    if (!m_presentation) return kNotFound;
    ComPtr<IDispatch> slides;
    Variant value;
    if (FAILED(dispatch::GetObject(m_presentation.Get(), L"Slides", slides))) return E_FAIL;
    RETURN_IF_FAILED(dispatch::Get(slides.Get(), L"Count", value));
    RETURN_IF_FAILED(value.ChangeType(VT_I4));
    count = value.lVal;
    return S_OK;
}

HRESULT CVideoItemPowerPoint::GoToSlide(LONG slide)
{
    LONG count = 0;
    RETURN_IF_FAILED(GetSlideCount(count));
    if (slide < 1 || slide > count) return kBadArguments;
    if (!m_showView) return kNotFound;
    RETURN_IF_FAILED(dispatch::Call(m_showView.Get(), L"GotoSlide", {Variant(int32_t(slide)), Variant(int32_t(0))}));
    if (m_source->m_rememberPosition) m_source->m_lastPosition = slide;
    return S_OK;
}

HRESULT CVideoItemPowerPoint::CallProperty(const wchar_t* name, CString& value, bool get)
{
    const CString property = name ? name : L"";
    const auto move = [&](LONG slide) {
        const HRESULT hr = GoToSlide(slide);
        if (SUCCEEDED(hr)) m_currentSlide = slide;
        return hr;
    };
    if (property == L"PptSlide") {
        if (!get) return move(LONG(wcstol(value, nullptr, 10)));
        value.Format(L"%d", int(m_currentSlide));
        return S_OK;
    }
    if (property == L"PptNumOfSlides") {
        if (!get) return E_NOTIMPL;
        LONG count = 0;
        RETURN_IF_FAILED(GetSlideCount(count));
        value.Format(L"%d", int(count));
        return S_OK;
    }
    if (property == L"NextSlide") return get ? E_NOTIMPL : move(m_currentSlide + 1);
    if (property == L"PrevSlide") return get ? E_NOTIMPL : move(m_currentSlide - 1);
    if (property == L"itemavail") {
        if (!get) return E_NOTIMPL;
        value = m_presentation ? L"1" : L"0";
        return S_OK;
    }
    return kNotFound;
}
