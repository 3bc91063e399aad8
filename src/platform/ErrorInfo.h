// Failures told in words to automation clients: the thread's error object, which
// a v-table client reads after a failed call (ISupportErrorInfo), and the
// EXCEPINFO a script host shows for a call through IDispatch.
#pragma once

#include <oaidl.h>

#include "platform/String.h"

// For a failed 'hr' of interface 'iid': the thread's error object becomes one
// with the description and the source; 'hr' is returned either way.
HRESULT ReportComFailure(HRESULT hr, REFIID iid, const wchar_t* source, const CString& description);

// The system's words for a failure code, without the line end; empty when it has none.
CString SystemFailureText(HRESULT hr);

// Ends an IDispatch::Invoke that a type library served. A failure of the member
// itself (not one of the dispatch layer, DISP_E_...) becomes DISP_E_EXCEPTION
// with the member's code as scode and the words of the error object it set;
// an object handed out as IUnknown that answers IDispatch is handed out as
// IDispatch, the only kind a script engine keeps in a variable.
HRESULT FinishDispatchCall(HRESULT answer, VARIANT* result, EXCEPINFO* exception);
