// CCorvixStreamingOutput: the object that follows what one output shows. Besides
// its references it keeps a use count of the holders that use it (CUsePtr).
#pragma once

#include "platform/ComPtr.h"
#include "platform/Unknown.h"

class CCorvixStreamingOutput : public IUnknown, public CUnknown {
public:
    CCorvixStreamingOutput() : CUnknown(L"streaming output", nullptr) {}
    CORVIX_DECLARE_IUNKNOWN

    volatile LONG m_useCount = 0;
};

// A counted pointer to a streaming output that also counts as one use of it.
class CUsePtr {
public:
    CUsePtr() = default;
    ~CUsePtr() { Attach(nullptr); }
    CUsePtr(const CUsePtr&) = delete;
    CUsePtr& operator=(const CUsePtr&) = delete;

    // Lets go of the old object (one use and one reference less), then takes the
    // new one (one use and one reference more).
    void Attach(CCorvixStreamingOutput* object);
    CCorvixStreamingOutput* Get() const { return m_object.Get(); }

private:
    ComPtr<CCorvixStreamingOutput> m_object;
};
