// ComPtr<T>: owns one reference to a COM interface.
#pragma once

#include <objbase.h>

#include <utility>

#include "platform/ComUuid.h"

template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(T* raw) : m_ptr(raw) { AddRefIfAny(); }
    ComPtr(const ComPtr& other) : m_ptr(other.m_ptr) { AddRefIfAny(); }
    ComPtr(ComPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    ~ComPtr() { Reset(); }

    ComPtr& operator=(const ComPtr& other) { ComPtr(other).Swap(*this); return *this; }
    ComPtr& operator=(ComPtr&& other) noexcept { ComPtr(std::move(other)).Swap(*this); return *this; }
    ComPtr& operator=(T* raw) { ComPtr(raw).Swap(*this); return *this; }
    ComPtr& operator=(std::nullptr_t) { Reset(); return *this; }

    T* Get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    operator T*() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

    // The address to receive a new reference; any held reference is released first.
    T** Put() { Reset(); return &m_ptr; }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    void Reset() { if (T* old = std::exchange(m_ptr, nullptr)) old->Release(); }
    void Attach(T* raw) { Reset(); m_ptr = raw; }
    T* Detach() { return std::exchange(m_ptr, nullptr); }
    void Swap(ComPtr& other) noexcept { std::swap(m_ptr, other.m_ptr); }

    // A new reference for an out parameter.
    HRESULT CopyTo(T** out) const
    {
        if (!out) return E_POINTER;
        *out = m_ptr;
        AddRefIfAny();
        return S_OK;
    }

    template <class U> HRESULT As(ComPtr<U>& out) const
    {
        if (!m_ptr) return E_POINTER;
        return m_ptr->QueryInterface(__uuidof(U), out.PutVoid());
    }

    HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL)
    {
        return ::CoCreateInstance(clsid, outer, context, __uuidof(T), PutVoid());
    }

private:
    void AddRefIfAny() const { if (m_ptr) m_ptr->AddRef(); }

    T* m_ptr = nullptr;
};
