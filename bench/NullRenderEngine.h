// A render engine that does nothing, so that benchmarks time only our own work:
// every object it makes accepts every call and answers fixed values.
#pragma once

#include <objbase.h>
#include <strmif.h>

#include "interfaces/RenderEngine.h"

template <class Interface> class CNullComObject : public Interface {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_IUnknown && iid != __uuidof(Interface)) return E_NOINTERFACE;
        *object = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG left = --m_references;
        if (!left) delete this;
        return left;
    }
    virtual ~CNullComObject() = default;

private:
    ULONG m_references = 1;
};

class CNullObject final : public CNullComObject<IRenderEngineObject> {
public:
    STDMETHODIMP GetIntParameter(BSTR, LONG* value) override { return *value = 0, S_OK; }
    STDMETHODIMP SetIntParameter(BSTR, LONG) override { return S_OK; }
    STDMETHODIMP SetUIntParameter(BSTR, ULONG) override { return S_OK; }
    STDMETHODIMP GetInt64Parameter(BSTR, LONGLONG* value) override { return *value = 0, S_OK; }
    STDMETHODIMP SetInt64Parameter(BSTR, LONGLONG) override { return S_OK; }
    STDMETHODIMP GetParameter(BSTR, BSTR* value) override { return (*value = SysAllocString(L"1")) ? S_OK : E_OUTOFMEMORY; }
    STDMETHODIMP SetParameter(BSTR, BSTR) override { return S_OK; }
    STDMETHODIMP GetSizeParameter(BSTR, LONG* cx, LONG* cy) override { return *cx = 1920, *cy = 1080, S_OK; }
    STDMETHODIMP SetParameterObject(BSTR, IUnknown*) override { return S_OK; }
    STDMETHODIMP GetSnapshot(BITMAPINFOHEADER** dib) override { return *dib = nullptr, E_NOTIMPL; }
    STDMETHODIMP SetObjectXml(BSTR, LONG) override { return S_OK; }
    STDMETHODIMP BindObject(BSTR, LONG, IUnknown*) override { return S_OK; }
};

// Its reference clock stands still at one second.
class CNullEngine final : public CNullComObject<IRenderEngine>, public IReferenceClock {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid != __uuidof(IReferenceClock)) return CNullComObject<IRenderEngine>::QueryInterface(iid, object);
        *object = static_cast<IReferenceClock*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return CNullComObject<IRenderEngine>::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CNullComObject<IRenderEngine>::Release(); }
    STDMETHODIMP GetTime(REFERENCE_TIME* time) override { return *time = 10000000, S_OK; }
    STDMETHODIMP AdviseTime(REFERENCE_TIME, REFERENCE_TIME, HEVENT, DWORD_PTR*) override { return E_NOTIMPL; }
    STDMETHODIMP AdvisePeriodic(REFERENCE_TIME, REFERENCE_TIME, HSEMAPHORE, DWORD_PTR*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD_PTR) override { return E_NOTIMPL; }
    STDMETHODIMP GetIntParameter(BSTR, LONG* value) override { return *value = 0, S_OK; }
    STDMETHODIMP SetIntParameter(BSTR, LONG) override { return S_OK; }
    STDMETHODIMP SetInt64Parameter(BSTR, LONGLONG) override { return S_OK; }
    STDMETHODIMP GetParameter(BSTR, BSTR* value) override { return *value = nullptr, S_OK; }
    STDMETHODIMP SetParameter(BSTR, BSTR) override { return S_OK; }
    STDMETHODIMP Initialize(HWND) override { return S_OK; }
    STDMETHODIMP CreateObject(BSTR, const void*, IRenderEngineObject** object) override
    {
        *object = new CNullObject;
        return S_OK;
    }
    STDMETHODIMP SetFrameTime(LONGLONG) override { return S_OK; }
    STDMETHODIMP SetIntPairParameter(BSTR, LONG, LONG) override { return S_OK; }
    STDMETHODIMP RenderFrame(LONGLONG) override { return S_OK; }
    STDMETHODIMP ResetDevice(HWND) override { return S_OK; }
};
