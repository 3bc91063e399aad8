#include "mainwindow/CorvixPreloadedSourceId.h"

#include <cstdint>
#include <new>

#include "mainwindow/CorvixMavrenDlg.h"
#include "outputs/CamerasShare.h"

CCorvixPreloadedSourceId::CCorvixPreloadedSourceId(const CString& id, CCorvixMavrenDlg* owner)
    : CUnknown(L"preloaded source id", nullptr), m_id(id), m_owner(owner ? owner->Lifetime() : nullptr)
{
}

HRESULT STDMETHODCALLTYPE CCorvixPreloadedSourceId::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == __uuidof(IKRVideoGrabCB)) return GetInterface(static_cast<IKRVideoGrabCB*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT STDMETHODCALLTYPE CCorvixPreloadedSourceId::OnVideoGrab(LONG_PTR, DWORD value1, DWORD value2, BYTE* data, LONG size)
{
    if (!data || size <= 0) return S_OK;
    // The frame is copied once, straight behind its header.
    const ComPtr<CCamerasShareMsg> message = CCamerasShareMsg::Create(nullptr, 0);
    if (!message) return S_OK;
    const uint32_t header[3] = {kShareTagFrame, uint32_t(value1), uint32_t(value2)};
    const auto* headerBytes = reinterpret_cast<const BYTE*>(header);
    try {
        message->m_body.reserve(sizeof(header) + size_t(size));
        message->m_body.insert(message->m_body.end(), headerBytes, headerBytes + sizeof(header));
        message->m_body.insert(message->m_body.end(), data, data + size);
    } catch (const std::bad_alloc&) {
        return S_OK;
    }
    const CallbackOwner<CCorvixMavrenDlg>::Hold owner(m_owner);
    return owner ? owner.Get()->ShareCameraFrame(m_id, message.Get()) : S_OK;
}
