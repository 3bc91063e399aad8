#include "html/ScriptCall.h"

#include <windows.h>

#include <cwchar>

#include "core/StringHelpers.h"
#include "platform/HResult.h"
#include "sources/VideoItemCefBrowserCB.h"

namespace {

volatile LONG g_asyncCallId = 0;

bool CarriesCallId(const wchar_t* name)
{
    return !name || !*name || wcscmp(name, L"OnAsyncCallback") == 0 || wcscmp(name, L"OnAsyncCallError") == 0;
}

} // namespace

int32_t NextAsyncCallId()
{
    return InterlockedIncrement(&g_asyncCallId);
}

namespace AsyncAnswer {

CString Signed(int32_t id, int32_t value)
{
    return FormatString(L"OnAsyncCallback(%d, %d);", id, value);
}

CString Unsigned(int32_t id, uint32_t value)
{
    return FormatString(L"OnAsyncCallback(%d, %u);", id, value);
}

CString Int64Text(int32_t id, int64_t value)
{
    return FormatString(L"OnAsyncCallback(%d, '%I64d');", id, value);
}

CString Null(int32_t id)
{
    return FormatString(L"OnAsyncCallback(%d, null);", id);
}

CString NotSupported(int32_t id)
{
    return FormatString(L"OnAsyncCallback(%d, 'not_supported');", id);
}

CString YesNo(int32_t id, bool yes)
{
    return FormatString(L"OnAsyncCallback(%d, %d);", id, yes ? 1 : 0);
}

HRESULT Text(CString& statement, int32_t id, const wchar_t* text)
{
    CString escaped;
    RETURN_IF_FAILED(EscapeScriptString(escaped, text, ScriptQuoting::kDoubleEscaped));
    statement = FormatString(L"OnAsyncCallback(%d, \"%s\");", id, escaped);
    return S_OK;
}

} // namespace AsyncAnswer

HRESULT FormatCallbackStatement(CString& statement, const wchar_t* name, const BSTR* parameters, ULONG count,
                                int32_t callId)
{
    if (count && !parameters) return E_POINTER;
    const bool withId = CarriesCallId(name);
    // A name from outside never carries script of its own into the page.
    if (!withId && !IsSafeFunctionName(name)) return E_INVALIDARG;
    statement = withId ? FormatString(L"%s(%d", name && *name ? name : L"OnAsyncCallback", callId)
                       : FormatString(L"%s(", name);
    CString escaped;
    for (ULONG index = 0; index < count; ++index) {
        RETURN_IF_FAILED(EscapeJsString(escaped, parameters[index]));
        statement.AppendFormat(withId || index > 0 ? L",'%s'" : L"'%s'", escaped);
    }
    statement += L");";
    return S_OK;
}
