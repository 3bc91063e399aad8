#include "app/AutomationFailure.h"

#include "platform/ErrorInfo.h"

namespace {

// An argument is quoted up to this length: enough to tell which file or address.
constexpr int kQuotedArgument = 260;

CString UsualReason(HRESULT hr, const AutomationCall& call)
{
    switch (hr) {
    case E_NOTIMPL:
        if (call.kind == AutomationCall::kCommand) return L"no such command";
        return call.kind == AutomationCall::kWrite ? L"no such property to write" : L"no such property to read";
    case E_ACCESSDENIED:
        return L"access denied";
    case E_INVALIDARG:
        if (call.kind == AutomationCall::kWrite) return L"the value is not valid for it";
        if (call.kind == AutomationCall::kCommand) return L"the arguments are not valid for it";
        return L"the name is not valid here";
    case E_POINTER:
        return L"a required argument is missing";
    case E_UNEXPECTED:
        return L"not possible in the studio's present state";
    default:
        break;
    }
    CString words = SystemFailureText(hr);
    return words.IsEmpty() ? CString(L"failed") : words;
}

} // namespace

CString DescribeAutomationFailure(HRESULT hr, const AutomationCall& call, const wchar_t* reason)
{
    CString text(call.member);
    if (call.name) text += CString(L" \"") + call.name + L"\"";
    if (call.argument && call.kind == AutomationCall::kCommand) {
        CString argument(call.argument);
        if (argument.GetLength() > kQuotedArgument) argument = argument.Left(kQuotedArgument) + L"...";
        text += CString(L" with \"") + argument + L"\"";
    }
    if (call.kind == AutomationCall::kRead) text += L" (read)";
    if (call.kind == AutomationCall::kWrite) text += L" (write)";
    CString code;
    code.Format(L" (0x%08X)", unsigned(hr));
    return text + L": " + (reason ? CString(reason) : UsualReason(hr, call)) + code;
}

HRESULT ReportAutomationFailure(HRESULT hr, REFIID iid, const AutomationCall& call, const wchar_t* reason)
{
    if (SUCCEEDED(hr)) return hr;
    return ReportComFailure(hr, iid, L"CorvixMavren.CorvixMavren", DescribeAutomationFailure(hr, call, reason));
}
