// Statements that native code runs in pages: the answers of asynchronous page
// calls ("OnAsyncCallback"), the callbacks of script plug-ins and of the host,
// and the process-wide id that asynchronous calls take.
#pragma once

#include <oleauto.h>

#include <cstdint>

#include "platform/String.h"

// The id of a new asynchronous call, downloaded content or host call: one
// process-wide counter, so the first id is 1.
int32_t NextAsyncCallId();

// The answer of asynchronous call 'id', run later in the frame that made it.
// Which form a call uses is part of that call.
namespace AsyncAnswer {
CString Signed(int32_t id, int32_t value);    // OnAsyncCallback(id, -5);
CString Unsigned(int32_t id, uint32_t value); // OnAsyncCallback(id, 4294967295);
CString Int64Text(int32_t id, int64_t value); // OnAsyncCallback(id, '-9000000000');
CString Null(int32_t id);                     // OnAsyncCallback(id, null);
CString NotSupported(int32_t id);             // OnAsyncCallback(id, 'not_supported');
CString YesNo(int32_t id, bool yes);          // OnAsyncCallback(id, 1); or 0
// OnAsyncCallback(id, "text"); with the text escaped for double quotes (Base64
// data passes unchanged). E_INVALIDARG for a text too long to escape.
HRESULT Text(CString& statement, int32_t id, const wchar_t* text);
} // namespace AsyncAnswer

// The statement of a plug-in or host callback: "OnAsyncCallback" (also for a
// null or empty name) and "OnAsyncCallError" carry the call id first,
// name(id,'p1','p2'); any other name only the parameters, name('p1','p2');.
// Each parameter is escaped for single quotes; a null one is empty text. Any
// other name must be a plain function name (IsSafeFunctionName), else E_INVALIDARG.
HRESULT FormatCallbackStatement(CString& statement, const wchar_t* name, const BSTR* parameters, ULONG count,
                                int32_t callId);
