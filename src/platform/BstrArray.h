// One-dimensional SAFEARRAYs of BSTR, the form automation clients pass lists of
// texts in: building one from a list of strings, and reading one in place.
#pragma once

#include <oleauto.h>

// A new array, lower bound 0, one element per string: a null string stays a
// null element, every other one is copied. A null list or a count of 0 gives
// an empty array. E_OUTOFMEMORY when the array or a copy cannot be made.
HRESULT CreateBstrArray(BSTR* strings, UINT count, SAFEARRAY** array);

// Frees an array on scope exit.
class SafeArrayOwner {
public:
    SafeArrayOwner() = default;
    explicit SafeArrayOwner(SAFEARRAY* array) : m_array(array) {}
    ~SafeArrayOwner() { if (m_array) SafeArrayDestroy(m_array); }
    SafeArrayOwner(const SafeArrayOwner&) = delete;
    SafeArrayOwner& operator=(const SafeArrayOwner&) = delete;
    SAFEARRAY* Get() const { return m_array; }
    SAFEARRAY** Put() { return &m_array; }

private:
    SAFEARRAY* m_array = nullptr;
};

// The element strings of a one-dimensional array of BSTR, read in place while
// the array stays locked. Open answers E_INVALIDARG for another element type or
// shape; a null array is an empty list.
class BstrArrayView {
public:
    BstrArrayView() = default;
    ~BstrArrayView();
    BstrArrayView(const BstrArrayView&) = delete;
    BstrArrayView& operator=(const BstrArrayView&) = delete;

    HRESULT Open(SAFEARRAY* array);
    BSTR* Strings() const { return m_strings; }
    UINT Count() const { return m_count; }

private:
    SAFEARRAY* m_locked = nullptr;
    BSTR* m_strings = nullptr;
    UINT m_count = 0;
};
