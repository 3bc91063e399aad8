// Outside interfaces number their entries; where we do not use an entry we still
// declare it, so that the entries we do use land on their numbers. A reserved
// entry answers E_NOTIMPL unless an implementation overrides it.
#pragma once

#include <objbase.h>

#define CORVIX_RESERVED_SLOT(n) \
    virtual HRESULT STDMETHODCALLTYPE Reserved##n() { return E_NOTIMPL; }
