// What every scripted fake COM object shares: reference counting with a count of
// the fakes alive, QueryInterface over a list of interfaces, taking a new
// object's first reference, and handing out texts.
#pragma once

#include <objbase.h>

#include <cstring>
#include <tuple>

#include "platform/ComPtr.h"
#include "platform/String.h"

namespace device_fakes {

// Fakes alive now (LiveObjects reads it).
volatile LONG& LiveCount();

class FakeCounted {
protected:
    FakeCounted() { InterlockedIncrement(&LiveCount()); }
    virtual ~FakeCounted() { InterlockedDecrement(&LiveCount()); }
    ULONG AddRefImpl() { return ULONG(InterlockedIncrement(&m_refs)); }
    ULONG ReleaseImpl()
    {
        const LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) delete this;
        return ULONG(left);
    }

private:
    volatile LONG m_refs = 1;
};

#define FAKE_REFCOUNT                                                    \
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }      \
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

// Hands out 'self' when iid is one of the listed interfaces (or IUnknown).
template <class... Interfaces, class Self> HRESULT QueryAs(Self* self, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown) *object = static_cast<IUnknown*>(static_cast<std::tuple_element_t<0, std::tuple<Interfaces...>>*>(self));
    ((iid == __uuidof(Interfaces) ? void(*object = static_cast<Interfaces*>(self)) : void()), ...);
    if (!*object) return E_NOINTERFACE;
    self->AddRef();
    return S_OK;
}

// A face of a node, handed out when 'offers' (a ",name,name," list) names its
// interface.
inline HRESULT HandOfferedFace(const CString& offers, const wchar_t* name, IUnknown* face, void** object)
{
    CString key;
    key.Format(L",%s,", name);
    if (offers.Find(key) < 0) return E_NOINTERFACE;
    *object = face;
    face->AddRef();
    return S_OK;
}

// Takes a new object's first reference.
template <class T> ComPtr<T> Adopt(T* raw)
{
    ComPtr<T> owned;
    owned.Attach(raw);
    return owned;
}

// A copy of the text that the caller frees with CoTaskMemFree.
inline HRESULT CoTaskCopy(const CString& text, LPWSTR* out)
{
    const size_t bytes = (size_t(text.GetLength()) + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*out) return E_OUTOFMEMORY;
    std::memcpy(*out, text.GetString(), bytes);
    return S_OK;
}

} // namespace device_fakes
