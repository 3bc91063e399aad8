// Early returns for functions that report HRESULTs, and the guard that turns a
// C++ out-of-memory exception into E_OUTOFMEMORY at a COM boundary.
#pragma once

#include <windows.h>

#include <new>

// The last Win32 error as an HRESULT; E_FAIL when the failing call set none.
inline HRESULT HResultFromLastError()
{
    const DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

#define RETURN_IF_FAILED(expr)                          \
    do {                                                \
        const HRESULT corvix_hr_ = (expr);              \
        if (FAILED(corvix_hr_)) return corvix_hr_;      \
    } while (0)

#define RETURN_HR_IF(hr, condition)                     \
    do {                                                \
        if (condition) return (hr);                     \
    } while (0)

#define RETURN_HR_IF_NULL(hr, pointer) RETURN_HR_IF(hr, (pointer) == nullptr)

#define RETURN_LAST_ERROR_IF(condition)                 \
    do {                                                \
        if (condition) return HResultFromLastError();   \
    } while (0)

// Runs a body that returns an HRESULT; an allocation failure inside becomes E_OUTOFMEMORY.
template <class Body> HRESULT ComBoundary(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
