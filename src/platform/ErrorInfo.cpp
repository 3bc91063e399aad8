#include "platform/ErrorInfo.h"

#include "platform/ComPtr.h"

HRESULT ReportComFailure(HRESULT hr, REFIID iid, const wchar_t* source, const CString& description)
{
    if (SUCCEEDED(hr)) return hr;
    ComPtr<ICreateErrorInfo> created;
    if (FAILED(::CreateErrorInfo(created.Put()))) return hr;
    created->SetGUID(iid);
    created->SetSource(const_cast<LPOLESTR>(source));
    created->SetDescription(const_cast<LPOLESTR>(description.GetString()));
    ComPtr<IErrorInfo> info;
    if (SUCCEEDED(created->QueryInterface(IID_IErrorInfo, info.PutVoid()))) ::SetErrorInfo(0, info.Get());
    return hr;
}

CString SystemFailureText(HRESULT hr)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, DWORD(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    CString words(text ? text : L"", int(length));
    ::LocalFree(text);
    words.TrimRight(L"\r\n. ");
    return words;
}

HRESULT FinishDispatchCall(HRESULT answer, VARIANT* result, EXCEPINFO* exception)
{
    if (SUCCEEDED(answer)) {
        if (result && result->vt == VT_UNKNOWN && result->punkVal) {
            IDispatch* dispatch = nullptr;
            if (SUCCEEDED(result->punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
                result->punkVal->Release();
                result->vt = VT_DISPATCH;
                result->pdispVal = dispatch;
            }
        }
        return answer;
    }
    if (!exception || (HRESULT_FACILITY(answer) == FACILITY_DISPATCH && answer != DISP_E_EXCEPTION)) return answer;
    // The member's own failure, whether or not the type library turned it into
    // DISP_E_EXCEPTION already: its code and its error object's words.
    const HRESULT code = answer == DISP_E_EXCEPTION ? exception->scode : answer;
    ComPtr<IErrorInfo> info;
    if (::GetErrorInfo(0, info.Put()) == S_OK && info) {
        if (!exception->bstrDescription) info->GetDescription(&exception->bstrDescription);
        if (!exception->bstrSource) info->GetSource(&exception->bstrSource);
    }
    exception->wCode = 0;
    exception->scode = FAILED(code) ? code : E_FAIL;
    return DISP_E_EXCEPTION;
}
