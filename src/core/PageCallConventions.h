// What the functions a page calls on window.external share: the argument rule
// (how many arguments a function takes, how many leading ones must be non-null
// texts, and the status a call that breaks the rule gets) and the writers of
// the reply. The function tables of web-page sources and of HTML dialogs check
// every call against its row's rule before the function runs.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>

#include "platform/HResult.h"

struct PageArgumentRule {
    int8_t minimum;   // argument count
    int8_t maximum;   // -1: any number more
    int8_t texts;     // leading arguments that must be non-null texts
    HRESULT refusal;  // when the rule is not met
};

// S_OK when the call keeps the rule, else the rule's refusal.
inline HRESULT CheckPageArguments(const PageArgumentRule& rule, const VARIANT* arguments, LONG count)
{
    if (!arguments) count = 0;
    if (count < rule.minimum || (rule.maximum >= 0 && count > rule.maximum)) return rule.refusal;
    for (LONG i = 0; i < rule.texts && i < count; ++i)
        if (arguments[i].vt != VT_BSTR || !arguments[i].bstrVal) return rule.refusal;
    return S_OK;
}

// Reply writers; the reply held nothing before. A text that cannot be allocated
// is E_OUTOFMEMORY (a null text is an empty one).
inline HRESULT ReplyText(VARIANT* result, const wchar_t* text)
{
    BSTR copy = SysAllocString(text ? text : L"");
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, copy);
    result->vt = VT_BSTR;
    result->bstrVal = copy;
    return S_OK;
}
inline void ReplyNullText(VARIANT* result)
{
    result->vt = VT_BSTR;
    result->bstrVal = nullptr;
}
inline void ReplyBool(VARIANT* result, bool value)
{
    result->vt = VT_BOOL;
    result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}
inline void ReplyLong(VARIANT* result, LONG value)
{
    result->vt = VT_I4;
    result->lVal = value;
}
