#include "standins/StandinPowerPoint.h"

#include <oaidl.h>

#include <iterator>

#include "platform/HResult.h"
#include "platform/Variant.h"
#include "standins/StandinRecord.h"

namespace {

constexpr IID kApplicationInterface = corvix_uuid::Parse("91493442-5A91-11CF-8700-00AA0060263B");

const wchar_t* const kPowerPointMembers[] = {L"Presentations", L"Open", L"Count", L"SlideShowSettings", L"Slides",
                                   L"SlideShowWindow", L"Close", L"AdvanceMode", L"ShowType", L"ShowScrollbar",
                                   L"Run", L"HWND", L"View", L"GotoSlide", L"Quit"};

class CStandinPowerPoint;

HRESULT InvokeMember(CStandinPowerPoint& application, const CString& role, DISPID id, WORD flags,
                     DISPPARAMS* parameters, VARIANT* result);

// One automation object; its calls go to the application's record.
class CPptObject final : public CUnknown, public CNamedDispatch {
public:
    CPptObject(const wchar_t* role, CStandinPowerPoint* application);  // holds the application
    ~CPptObject() override;
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IDispatch) return GetInterface(static_cast<IDispatch*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        return InvokeMember(*m_application, m_role, id, flags, parameters, result);
    }

private:
    const CString m_role;
    CStandinPowerPoint* m_application;  // held
};

class CStandinPowerPoint final : public CStandinObject, public CNamedDispatch {
public:
    CStandinPowerPoint() : CStandinObject(L"CStandinPowerPoint", L"ppt"), CNamedDispatch(kPowerPointMembers) {}
    ~CStandinPowerPoint() override
    {
        if (m_frame) DestroyWindow(m_frame);
    }
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IDispatch || iid == kApplicationInterface)
            return GetInterface(static_cast<IDispatch*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        return InvokeMember(*this, L"Application", id, flags, parameters, result);
    }
    HRESULT CreationFailure() const { return m_record->InjectedFailure(L"Create"); }

    // The member's work for an object of that role; 'answer' gets its value.
    HRESULT Member(const CString& role, const CString& member, const CString& arguments, bool put, Variant& answer)
    {
        const CString call = role + L"." + (put ? L"put_" : L"") + member;
        m_record->JournalFormat(L"%s(%s)", call, arguments);
        RETURN_IF_FAILED(m_record->InjectedFailure(role + L"." + member));
        if (put) return S_OK;
        const auto object = [&](const wchar_t* newRole) {
            ComPtr<CPptObject> made(new CPptObject(newRole, this));
            answer = Variant(static_cast<IDispatch*>(made.Get()));
        };
        if (member == L"Presentations") object(L"Presentations");
        else if (member == L"Open") {
            ++m_open;
            object(L"Presentation");
        } else if (member == L"Count") {
            CString slides = L"5";
            m_record->Scripted(L"slides", slides);
            answer = Variant(int32_t(role == L"Slides" ? wcstol(slides, nullptr, 10) : m_open));
        } else if (member == L"SlideShowSettings") object(L"Settings");
        else if (member == L"Slides") object(L"Slides");
        else if (member == L"SlideShowWindow" || member == L"Run") {
            RETURN_IF_FAILED(MakeShowWindow());
            object(L"Window");
        } else if (member == L"Close") --m_open;
        else if (member == L"HWND") answer = Variant(int32_t(INT_PTR(m_show)));
        else if (member == L"View") object(L"View");
        return S_OK;
    }

private:
    HRESULT MakeShowWindow()
    {
        if (m_show) return S_OK;
        m_frame = CreateWindowExW(0, L"STATIC", L"slide show frame", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr,
                                  nullptr, nullptr);
        m_show = m_frame ? CreateWindowExW(0, L"STATIC", L"slide show", WS_CHILD, 0, 0, 64, 48, m_frame, nullptr,
                                           nullptr, nullptr)
                         : nullptr;
        return m_show ? S_OK : HRESULT_FROM_WIN32(GetLastError());
    }

    LONG m_open = 0;
    HWND m_frame = nullptr;
    HWND m_show = nullptr;
};

CPptObject::CPptObject(const wchar_t* role, CStandinPowerPoint* application)
    : CUnknown(L"CPptObject", nullptr), CNamedDispatch(kPowerPointMembers), m_role(role), m_application(application)
{
    if (m_application) m_application->AddRef();
}

CPptObject::~CPptObject()
{
    if (m_application) m_application->Release();
}

HRESULT InvokeMember(CStandinPowerPoint& application, const CString& role, DISPID id, WORD flags,
                     DISPPARAMS* parameters, VARIANT* result)
{
    RETURN_HR_IF(DISP_E_MEMBERNOTFOUND, id < 1 || id > DISPID(std::size(kPowerPointMembers)));
    Variant answer;
    RETURN_IF_FAILED(application.Member(role, kPowerPointMembers[id - 1], CNamedDispatch::ArgumentsText(parameters),
                                        (flags & DISPATCH_PROPERTYPUT) != 0, answer));
    if (result) VariantCopy(result, &answer);
    return S_OK;
}

} // namespace

namespace standin {
HRESULT CreatePowerPoint(IUnknown* outer, REFIID iid, void** object)
{
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer);
    ComPtr<IDispatch> application;
    RETURN_IF_FAILED(CreateAndQuery<CStandinPowerPoint>(IID_IDispatch, application.PutVoid()));
    RETURN_IF_FAILED(static_cast<CStandinPowerPoint*>(application.Get())->CreationFailure());
    return application->QueryInterface(iid, object);
}
} // namespace standin
