#include "model/KRMediaEnumCtx.h"

#include <memory>
#include <new>

#include "platform/BStr.h"
#include "platform/HResult.h"
#include "platform/MediaType.h"

CKRMediaEnumCtx::CKRMediaEnumCtx() : CUnknown(L"CKRMediaEnumCtx", nullptr)
{
    // Without the component the devices simply have no DeckLink text.
    m_deviceInfo.CreateInstance(CLSID_DeckLinkDeviceInfo);
}

HRESULT CKRMediaEnumCtx::Create(CKRMediaEnumCtx** context)
{
    RETURN_HR_IF_NULL(E_POINTER, context);
    CKRMediaEnumCtx* created = new (std::nothrow) CKRMediaEnumCtx();
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, created);
    created->NonDelegatingAddRef();
    if (*context) (*context)->Release();
    *context = created;
    return S_OK;
}

HRESULT CKRMediaEnumCtx::Create(ComPtr<CKRMediaEnumCtx>& context)
{
    CKRMediaEnumCtx* raw = context.Detach();
    const HRESULT hr = Create(&raw);
    context.Attach(raw);
    return hr;
}

HRESULT CKRMediaEnumCtx::QueryDeviceInfo(const CString& displayName, CString& info) const
{
    RETURN_HR_IF(E_FAIL, !m_deviceInfo);
    return ComBoundary([&] {
        const BStr name(displayName);
        LPWSTR raw = nullptr;
        const HRESULT hr = m_deviceInfo->GetDeviceInfo(name, &raw);
        const std::unique_ptr<wchar_t, TaskMemDeleter> answer(raw);
        RETURN_IF_FAILED(hr);
        RETURN_HR_IF(E_FAIL, !answer);
        info = answer.get();
        return S_OK;
    });
}
