// CClassFactory<T>: the class object of a COM class, for an in-process server's
// DllGetClassObject and for CoRegisterClassObject in a local server. T provides
//     static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object);
// Class objects live as long as the module (static storage): they count no
// references of their own, and LockServer keeps the module's server lock count.
#pragma once

#include <objbase.h>

#include "platform/HResult.h"

// The module's count of server locks and live objects, read by DllCanUnloadNow
// or by a local server deciding when to exit.
class ComModuleLocks {
public:
    static void Lock() { InterlockedIncrement(&Count()); }
    // The unlock that ends the last lock runs the idle action, when one is set.
    static void Unlock()
    {
        if (InterlockedDecrement(&Count()) == 0)
            if (void (*action)() = IdleAction()) action();
    }
    static LONG Get() { return InterlockedCompareExchange(&Count(), 0, 0); }
    // What a local server does once nothing holds it any more (end its loop);
    // null: nothing.
    static void SetIdleAction(void (*action)()) { IdleAction() = action; }

private:
    static volatile LONG& Count()
    {
        static volatile LONG count = 0;
        return count;
    }
    static void (*&IdleAction())()
    {
        static void (*action)() = nullptr;
        return action;
    }
};

template <class T> class CClassFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        // An aggregating outer object may only ask for IUnknown.
        if (outer && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        return ComBoundary([&] { return T::CreateInstance(outer, iid, object); });
    }

    STDMETHODIMP LockServer(BOOL lock) override
    {
        lock ? ComModuleLocks::Lock() : ComModuleLocks::Unlock();
        return S_OK;
    }

    static CClassFactory& Instance()
    {
        static CClassFactory factory;
        return factory;
    }
};
