// CUnknown: the base of the program's COM objects, with aggregation-aware
// reference counting. A derived class answers its own interfaces in
// NonDelegatingQueryInterface and forwards IUnknown with CORVIX_DECLARE_IUNKNOWN.
#pragma once

#include <objbase.h>

// The object's own reference counting and interface lookup, which an aggregating
// outer object reaches through GetNonDelegatingUnknown.
struct INonDelegatingUnknown {
    virtual HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingAddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingRelease() = 0;
};

class CUnknown : public INonDelegatingUnknown {
public:
    // 'outer' is the aggregating object, or null for an object of its own.
    CUnknown(const wchar_t* name, IUnknown* outer);
    virtual ~CUnknown();
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE NonDelegatingAddRef() override;
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

    // Where IUnknown calls go: the outer object, or this object's own IUnknown.
    IUnknown* GetOwner() const { return m_owner; }
    // The IUnknown that does not delegate: what an outer object holds, and what
    // creators hand out for an object of its own.
    IUnknown* GetNonDelegatingUnknown() { return &m_nonDelegating; }
    const wchar_t* Name() const { return m_name; }

    // Number of CUnknown objects alive in the process (for leak checks and unloading).
    static LONG ObjectCount();
    // A new reference unless the last one has gone (the object is on its way
    // out): for a party that reaches it through a plain pointer the object
    // clears as it goes. Not for an aggregated object.
    bool AddRefUnlessGoing();

protected:
    // Hands out 'self' as the interface asked for, with a new reference.
    static HRESULT GetInterface(IUnknown* self, void** object);
    // Runs once when the last reference goes, before the object is deleted; the
    // object is still whole, and references taken and given back meanwhile do
    // not delete it again.
    virtual void FinalRelease() {}

    volatile LONG m_refCount = 0;

private:
    // The count from the last release on: references taken and given back while
    // the object goes never bring it to zero again.
    static constexpr LONG kGoing = 0x40000000;

    // An IUnknown whose three entries are the non-delegating ones.
    class NonDelegatingUnknown : public IUnknown {
    public:
        explicit NonDelegatingUnknown(CUnknown* object) : m_object(object) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
        {
            return m_object->NonDelegatingQueryInterface(iid, object);
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return m_object->NonDelegatingAddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return m_object->NonDelegatingRelease(); }

    private:
        CUnknown* m_object;
    };

    const wchar_t* m_name;
    NonDelegatingUnknown m_nonDelegating{this};
    IUnknown* m_owner;
};

// Forwards the three IUnknown entries of a derived class's interfaces to the owner.
#define CORVIX_DECLARE_IUNKNOWN                                                              \
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override                          \
    {                                                                                        \
        return GetOwner()->QueryInterface(iid, object);                                     \
    }                                                                                        \
    STDMETHODIMP_(ULONG) AddRef() override { return GetOwner()->AddRef(); }                  \
    STDMETHODIMP_(ULONG) Release() override { return GetOwner()->Release(); }
