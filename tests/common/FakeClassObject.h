// The class object of a test double: registered with CoRegisterClassObject on the
// test's thread while the registration lives, each CreateInstance makes a new
// Object (a fake with its first reference taken) over the double's shared state.
#pragma once

#include <objbase.h>

#include <functional>
#include <memory>
#include <utility>

#include "standins/FakeCom.h"

// What the class objects of the doubles share: owned by their registration,
// which revokes them before they go.
class FakeClassFactoryBase : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = (iid == IID_IUnknown || iid == IID_IClassFactory) ? static_cast<IClassFactory*>(this) : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

template <class Object, class State> class FakeClassFactory final : public FakeClassFactoryBase {
public:
    explicit FakeClassFactory(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return device_fakes::Adopt(new Object(m_state))->QueryInterface(iid, object);
    }

private:
    std::shared_ptr<State> m_state;
};

// Each instance is what 'make' answers for the interface asked (a fake made
// elsewhere, such as a bare filter).
class FakeMadeClassFactory final : public FakeClassFactoryBase {
public:
    using Maker = std::function<HRESULT(REFIID iid, void** object)>;
    explicit FakeMadeClassFactory(Maker make) : m_make(std::move(make)) {}
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        return outer ? CLASS_E_NOAGGREGATION : m_make(iid, object);
    }

private:
    Maker m_make;
};

class ClassRegistration {
public:
    ClassRegistration(REFCLSID clsid, std::shared_ptr<IClassFactory> factory) : m_factory(std::move(factory))
    {
        m_result = CoRegisterClassObject(clsid, m_factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie);
    }
    ~ClassRegistration()
    {
        if (SUCCEEDED(m_result)) CoRevokeClassObject(m_cookie);
    }
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

    HRESULT Result() const { return m_result; }

private:
    std::shared_ptr<IClassFactory> m_factory;
    HRESULT m_result = E_FAIL;
    DWORD m_cookie = 0;
};
