#include "standins/StandinFlash.h"

#include <oaidl.h>
#include <ocidl.h>
#include <olectl.h>

#include "core/KRXMLParser.h"
#include "platform/HResult.h"
#include "platform/Variant.h"
#include "standins/StandinConnection.h"
#include "standins/StandinRecord.h"

namespace {

constexpr IID IID_ShockwaveFlash = corvix_uuid::Parse("D27CDB6C-AE6D-11CF-96B8-444553540000");
constexpr DISPID kFlashCallEvent = 197;

// The members the program uses, with the ids this stand-in gives them.
const wchar_t* const kFlashMembers[] = {L"ReadyState", L"Movie", L"FlashVars", L"Loop", L"Play",
                                   L"CallFunction", L"SetReturnValue", L"AllowFullScreen"};

class CStandinFlashPlayer final : public CStandinObject, public CNamedDispatch, public CStandinConnection {
public:
    CStandinFlashPlayer()
        : CStandinObject(L"CStandinFlashPlayer", L"flash"), CNamedDispatch(kFlashMembers),
          CStandinConnection(DIID_FlashEvents, *m_record)
    {
    }
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IDispatch || iid == IID_ShockwaveFlash)
            return GetInterface(static_cast<IDispatch*>(this), object);
        if (iid == IID_IConnectionPointContainer)
            return GetInterface(static_cast<IConnectionPointContainer*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        RETURN_HR_IF_NULL(DISP_E_MEMBERNOTFOUND, Member(id));
        const CString member = Member(id);
        const CString text = ArgumentsText(parameters);
        const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
        m_record->JournalFormat(put ? L"put_%s(%s)" : L"%s(%s)", member, text);
        RETURN_IF_FAILED(m_record->InjectedFailure(member));
        if (put) {
            m_record->StoreValue(member, text);
            return S_OK;
        }
        if (member == L"SetReturnValue") m_record->StoreValue(L"returnvalue", text);
        CString answer;
        if (member == L"ReadyState") answer = m_record->ReadValue(L"ReadyState", answer) == S_OK ? answer : L"4";
        if (member == L"CallFunction") answer = FunctionAnswer(text);
        if (result && !answer.IsEmpty()) {
            Variant value(answer);
            if (member == L"ReadyState") value = Variant(int32_t(wcstol(answer, nullptr, 10)));
            VariantCopy(result, &value);
        }
        return S_OK;
    }

private:
    CString FunctionAnswer(const CString& request)
    {
        CKRXMLParser2 parsed;
        CString answer;
        if (SUCCEEDED(parsed.LoadXml(request)) &&
            m_record->Scripted(L"answer:" + parsed.GetAttributeValue(L"name", L""), answer))
            return answer;
        m_record->Scripted(L"answer:CallFunction", answer);
        return answer;
    }

    HRESULT Fire(const CString& what, LONG count, VARIANT* arguments, VARIANT* result) override
    {
        RETURN_HR_IF(E_NOTIMPL, what != L"FlashCall");
        return standin::FireFlashEvent(*m_record, Sink(), kFlashCallEvent,
                                       Variant(standin::ArgText(count, arguments, 0)), result);
    }
};

} // namespace

namespace standin {
HRESULT FireFlashEvent(CStandinRecord& record, IDispatch* sink, DISPID event, Variant argument, VARIANT* result)
{
    RETURN_HR_IF_NULL(CONNECT_E_NOCONNECTION, sink);
    record.StoreValue(L"returnvalue", L"");
    DISPPARAMS parameters{&argument, nullptr, 1, 0};
    const HRESULT hr = sink->Invoke(event, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
    CString answer;
    record.ReadValue(L"returnvalue", answer);
    if (result) {
        Variant value(answer);
        VariantCopy(result, &value);
    }
    return hr;
}

HRESULT CreateFlashPlayer(IUnknown** player)
{
    return CreateAndQuery<CStandinFlashPlayer>(IID_IUnknown, reinterpret_cast<void**>(player));
}
} // namespace standin
