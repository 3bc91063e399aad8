#include "views/ViewRemixRemover.h"

#include <new>

#include "platform/HResult.h"

HRESULT CViewRemixRemover::Create(const std::shared_ptr<CViewRemixes>& remixes, const CString& id,
                                  ComPtr<CViewRemixRemover>& place)
{
    auto* made = new (std::nothrow) CViewRemixRemover;
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, made);
    ScopedLock lock(remixes->lock);
    const auto found = remixes->live.find(id);
    if (found == remixes->live.end()) {
        delete made;
        return E_UNEXPECTED;
    }
    ++found->second.users;
    made->m_remixes = remixes;
    made->m_id = id;
    made->m_object = found->second.object;
    place = ComPtr<CViewRemixRemover>(made);
    return S_OK;
}

STDMETHODIMP CViewRemixRemover::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == IID_IRenderObjectControl) {
        *object = nullptr;
        return m_object ? m_object->QueryInterface(iid, object) : E_NOINTERFACE;
    }
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

CViewRemixRemover::~CViewRemixRemover()
{
    if (!m_remixes) return;
    ComPtr<IRenderEngineObject> dropped;  // released outside the lock
    ScopedLock lock(m_remixes->lock);
    const auto found = m_remixes->live.find(m_id);
    if (found == m_remixes->live.end() || --found->second.users > 0) return;
    dropped = std::move(found->second.object);
    m_remixes->live.erase(found);
}
