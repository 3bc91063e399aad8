#include "platform/Unknown.h"

namespace {
volatile LONG g_objectCount = 0;
}

CUnknown::CUnknown(const wchar_t* name, IUnknown* outer)
    : m_name(name),
      m_owner(outer ? outer : &m_nonDelegating)
{
    InterlockedIncrement(&g_objectCount);
}

CUnknown::~CUnknown()
{
    InterlockedDecrement(&g_objectCount);
}

LONG CUnknown::ObjectCount()
{
    return InterlockedCompareExchange(&g_objectCount, 0, 0);
}

HRESULT CUnknown::GetInterface(IUnknown* self, void** object)
{
    if (!object) return E_POINTER;
    *object = self;
    self->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CUnknown::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown)
        return GetInterface(&m_nonDelegating, object);
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CUnknown::NonDelegatingAddRef()
{
    return ULONG(InterlockedIncrement(&m_refCount));
}

bool CUnknown::AddRefUnlessGoing()
{
    for (LONG count = m_refCount; count > 0 && count < kGoing;) {
        const LONG seen = InterlockedCompareExchange(&m_refCount, count + 1, count);
        if (seen == count) return true;
        count = seen;
    }
    return false;
}

ULONG STDMETHODCALLTYPE CUnknown::NonDelegatingRelease()
{
    const LONG count = InterlockedDecrement(&m_refCount);
    if (count == 0) {
        // Guard against re-entry while the object lets go of what it holds; it
        // also tells AddRefUnlessGoing that the object is going.
        m_refCount = kGoing;
        FinalRelease();
        delete this;
        return 0;
    }
    return ULONG(count > 0 ? count : 0);
}
