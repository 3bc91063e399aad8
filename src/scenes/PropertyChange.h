// The change event of the property interface: a set that did not fail is reported
// with the value before and after it, both read as gets at the user interface's level.
#pragma once

#include "platform/String.h"

inline constexpr int kPropertyEventReadLevel = 20;

// 'dispatch(name, value, get, level)' runs the request; 'report(old, new)' runs
// for a watched set whose result is not negative.
template <class Dispatch, class Report>
HRESULT CallReportingChange(bool watched, const wchar_t* name, CString& value, int get, int level, Dispatch&& dispatch,
                            Report&& report)
{
    CString oldValue;
    if (watched) dispatch(name, oldValue, 1, kPropertyEventReadLevel);  // a failed read leaves it empty
    const HRESULT hr = dispatch(name, value, get, level);
    if (watched && hr >= 0) {
        CString newValue;
        dispatch(name, newValue, 1, kPropertyEventReadLevel);
        report(oldValue, newValue);
    }
    return hr;
}
