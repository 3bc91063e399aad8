#include "standins/StandinSkype.h"

#include <olectl.h>

#include "interfaces/Skype.h"
#include "platform/HResult.h"
#include "platform/Variant.h"
#include "standins/StandinConnection.h"
#include "standins/StandinRecord.h"

namespace {

enum MessageMember : DISPID { kBody = 1, kFromHandle = 2 };

class CStandinSkypeMessage final : public CStandinObject, public CNoTypeInfo<ISkypeChatMessage> {
public:
    CStandinSkypeMessage(const CString& body, const CString& sender, bool pumpOnSender)
        : CStandinObject(L"CStandinSkypeMessage", L"skypemessage"), m_body(body), m_sender(sender),
          m_pumpOnSender(pumpOnSender)
    {
    }
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IDispatch) return GetInterface(static_cast<IDispatch*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        RETURN_HR_IF(E_POINTER, !names || !ids || count != 1);
        const CString name(names[0]);
        m_record->JournalFormat(L"GetIDsOfNames(%s)", name);
        ids[0] = name == L"Body" ? DISPID(kBody) : name == L"FromHandle" ? DISPID(kFromHandle) : DISPID_UNKNOWN;
        return ids[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        RETURN_HR_IF(DISP_E_MEMBERNOTFOUND, (id != kBody && id != kFromHandle) || !(flags & DISPATCH_PROPERTYGET));
        RETURN_HR_IF_NULL(E_POINTER, result);
        if (id == kFromHandle && m_pumpOnSender) {
            // Skype's own process answers: the caller's apartment runs what reaches it meanwhile.
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
        Variant value(id == kBody ? m_body : m_sender);
        return VariantCopy(result, &value);
    }
    STDMETHODIMP get_Body(BSTR* body) override
    {
        m_record->Journal(L"get_Body()");
        return standin::CopyOut(m_body, body);
    }

private:
    const CString m_body, m_sender;
    const bool m_pumpOnSender;
};

class CStandinSkype final : public CStandinObject, public CNoTypeInfo<ISkype>, public CStandinConnection {
public:
    CStandinSkype() : CStandinObject(L"CStandinSkype", L"skype"), CStandinConnection(DIID_SkypeEvents, *m_record) {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(ISkype) || iid == IID_IDispatch) return GetInterface(static_cast<ISkype*>(this), object);
        if (iid == IID_IConnectionPointContainer)
            return GetInterface(static_cast<IConnectionPointContainer*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP Attach(LONG protocol, VARIANT_BOOL wait) override
    {
        m_record->JournalFormat(L"Attach(%d, %d)", int(protocol), wait ? 1 : 0);
        return m_record->InjectedFailure(L"Attach");
    }

private:
    bool PumpsOnSender()
    {
        CString value;
        return m_record->Scripted(L"pump:FromHandle", value) && value == L"1";
    }
    HRESULT Fire(const CString& what, LONG count, VARIANT* arguments, VARIANT* result) override
    {
        RETURN_HR_IF(E_NOTIMPL, what != L"MessageStatus");
        const ComPtr<IDispatch> sink = Sink();
        RETURN_HR_IF_NULL(CONNECT_E_NOCONNECTION, sink);
        const CString body = standin::ArgText(count, arguments, 0);
        const CString shape = standin::ArgText(count, arguments, 3);
        ComPtr<IDispatch> message;
        message.Attach(static_cast<ISkypeChatMessage*>(
            new CStandinSkypeMessage(body, standin::ArgText(count, arguments, 1), PumpsOnSender())));
        message->AddRef();
        // Arguments in reverse order: the status first, then the message.
        Variant values[2];
        values[0] = Variant(int32_t(standin::ArgLong(count, arguments, 2)));
        if (shape == L"text") values[1] = Variant(body);
        else {
            values[1].vt = VT_DISPATCH;
            values[1].pdispVal = message.Get();
            message->AddRef();
        }
        DISPPARAMS parameters{values, nullptr, 2, 0};
        if (shape == L"one") parameters = DISPPARAMS{&values[1], nullptr, 1, 0};
        Variant answer;
        const HRESULT hr = sink->Invoke(kSkypeMessageStatusDispid, IID_NULL, 0, DISPATCH_METHOD, &parameters,
                                        answer.Put(), nullptr, nullptr);
        if (result) VariantCopy(result, &answer);
        return hr;
    }
};

} // namespace

namespace standin {
HRESULT CreateSkype(IUnknown* outer, REFIID iid, void** object)
{
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer);
    return CreateAndQuery<CStandinSkype>(iid, object);
}
} // namespace standin
