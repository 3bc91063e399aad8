#include "platform/BstrArray.h"

#include "platform/HResult.h"

HRESULT CreateBstrArray(BSTR* strings, UINT count, SAFEARRAY** array)
{
    RETURN_HR_IF_NULL(E_POINTER, array);
    *array = nullptr;
    if (!strings) count = 0;
    SafeArrayOwner made(SafeArrayCreateVector(VT_BSTR, 0, count));
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, made.Get());
    for (LONG index = 0; index < LONG(count); ++index) {
        if (!strings[index]) continue;  // the element stays null
        // SafeArrayPutElement copies the string.
        RETURN_IF_FAILED(SafeArrayPutElement(made.Get(), &index, strings[index]));
    }
    *array = made.Get();
    *made.Put() = nullptr;
    return S_OK;
}

BstrArrayView::~BstrArrayView()
{
    if (m_locked) SafeArrayUnaccessData(m_locked);
}

HRESULT BstrArrayView::Open(SAFEARRAY* array)
{
    if (!array) return S_OK;
    VARTYPE type = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(array, &type)) || type != VT_BSTR || SafeArrayGetDim(array) != 1)
        return E_INVALIDARG;
    void* data = nullptr;
    RETURN_IF_FAILED(SafeArrayAccessData(array, &data));
    m_locked = array;
    m_strings = static_cast<BSTR*>(data);
    m_count = array->rgsabound[0].cElements;
    return S_OK;
}
