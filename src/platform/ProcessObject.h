// One COM object that the whole process shares (the application makes it at
// start-up and lets it go at exit), read and replaced under a lock of its own.
#pragma once

#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"

template <class T>
class ProcessObject {
public:
    void Set(T* object)
    {
        ScopedLock hold(m_lock);
        m_object = object;
    }
    ComPtr<T> Get()
    {
        ScopedLock hold(m_lock);
        return m_object;
    }

private:
    CriticalSection m_lock;
    ComPtr<T> m_object;
};
