#include "mainwindow/CorvixPreloadedSourceId.h"

#include <cstring>

#include "mainwindow/CorvixMavrenDlg.h"
#include "outputs/CamerasShare.h"

HRESULT STDMETHODCALLTYPE CCorvixPreloadedSourceId::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == __uuidof(IKRVideoGrabCB)) return GetInterface(static_cast<IKRVideoGrabCB*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT STDMETHODCALLTYPE CCorvixPreloadedSourceId::OnVideoGrab(LONG_PTR, DWORD value1, DWORD value2, BYTE* data, LONG size)
{
    if (!data || size <= 0) return S_OK;
    const ComPtr<CCamerasShareMsg> message = CCamerasShareMsg::Create(nullptr, 12 + size_t(size));
    if (!message) return S_OK;
    BYTE* body = message->m_body.data();
    memcpy(body, &kShareTagFrame, 4);
    memcpy(body + 4, &value1, 4);
    memcpy(body + 8, &value2, 4);
    memcpy(body + 12, data, size_t(size));
    return m_owner ? m_owner->ShareCameraFrame(m_id, message.Get()) : S_OK;
}
