#include "views/ViewRemixRemover.h"

#include <new>

#include "mainwindow/CorvixMavrenView.h"
#include "platform/HResult.h"

HRESULT CViewRemixRemover::Create(CCorvixMavrenView& view, const CString& id, ComPtr<CViewRemixRemover>& place)
{
    auto* made = new (std::nothrow) CViewRemixRemover;
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, made);
    CViewRemixes& remixes = view.m_video.m_remixes;
    ScopedLock lock(remixes.lock);
    const auto found = remixes.live.find(id);
    if (found == remixes.live.end()) {
        delete made;
        return E_UNEXPECTED;
    }
    ++found->second.users;
    made->m_id = id;
    made->m_view = &view;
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
    if (!m_view) return;
    CViewRemixes& remixes = m_view->m_video.m_remixes;
    ComPtr<IRenderEngineObject> dropped;  // released outside the lock
    ScopedLock lock(remixes.lock);
    const auto found = remixes.live.find(m_id);
    if (found == remixes.live.end() || --found->second.users > 0) return;
    dropped = std::move(found->second.object);
    remixes.live.erase(found);
}
