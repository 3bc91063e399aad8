// The argument rule of a function a page calls on window.external: how many
// arguments it takes, how many leading ones must be non-null texts, and the
// status a call that breaks the rule gets. The function tables of web-page
// sources and of HTML dialogs check every call against its row's rule before
// the function runs.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>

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
