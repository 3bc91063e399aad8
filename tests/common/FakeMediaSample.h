// A media sample over a buffer of its own, as a source filter hands one to the
// next: its bytes, its valid length and optionally a media type it brings.
#pragma once

#include <strmif.h>
#include <vfwmsgs.h>

#include <cstring>
#include <vector>

#include "platform/TransInPlaceFilter.h"

class FakeMediaSample final : public IMediaSample {
public:
    explicit FakeMediaSample(std::vector<BYTE> bytes) : bytes(std::move(bytes)), length(long(this->bytes.size())) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == __uuidof(IMediaSample)) {
            *object = static_cast<IMediaSample*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the test's stack.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP GetPointer(BYTE** buffer) override
    {
        if (!buffer) return E_POINTER;
        *buffer = bytes.data();
        return S_OK;
    }
    STDMETHODIMP_(LONG) GetSize() override { return long(bytes.size()); }
    STDMETHODIMP GetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return VFW_E_SAMPLE_TIME_NOT_SET; }
    STDMETHODIMP SetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return S_OK; }
    STDMETHODIMP IsSyncPoint() override { return S_OK; }
    STDMETHODIMP SetSyncPoint(BOOL) override { return S_OK; }
    STDMETHODIMP IsPreroll() override { return S_FALSE; }
    STDMETHODIMP SetPreroll(BOOL) override { return S_OK; }
    STDMETHODIMP_(LONG) GetActualDataLength() override { return length; }
    STDMETHODIMP SetActualDataLength(LONG value) override
    {
        length = value;
        return S_OK;
    }
    // The type brought, handed out once in task memory as a source does.
    STDMETHODIMP GetMediaType(AM_MEDIA_TYPE** type) override
    {
        if (!type) return E_POINTER;
        *type = nullptr;
        if (!brought.Get()) return S_FALSE;
        *type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
        if (!*type) return E_OUTOFMEMORY;
        const HRESULT copied = brought.CopyTo(*type);
        brought.Set(nullptr);
        return copied;
    }
    STDMETHODIMP SetMediaType(AM_MEDIA_TYPE* type) override
    {
        brought.Set(type);
        return S_OK;
    }
    STDMETHODIMP IsDiscontinuity() override { return S_FALSE; }
    STDMETHODIMP SetDiscontinuity(BOOL) override { return S_OK; }
    STDMETHODIMP GetMediaTime(LONGLONG*, LONGLONG*) override { return VFW_E_MEDIA_TIME_NOT_SET; }
    STDMETHODIMP SetMediaTime(LONGLONG*, LONGLONG*) override { return S_OK; }

    std::vector<BYTE> bytes;
    long length;
    CMediaTypeCopy brought;
};
