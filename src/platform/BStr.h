// BStr owns one BSTR. A null BSTR is a valid, empty text.
#pragma once

#include <oleauto.h>

#include <new>
#include <utility>

#include "platform/String.h"

class BStr {
public:
    BStr() = default;
    explicit BStr(const wchar_t* text) : m_bstr(Copy(text)) {}
    BStr(const wchar_t* text, UINT length) : m_bstr(text ? Checked(SysAllocStringLen(text, length)) : nullptr) {}
    explicit BStr(const CString& text) : m_bstr(text.AllocSysString()) {}
    BStr(const BStr& other) : m_bstr(other.m_bstr ? Checked(SysAllocStringLen(other.m_bstr, other.Length())) : nullptr) {}
    BStr(BStr&& other) noexcept : m_bstr(std::exchange(other.m_bstr, nullptr)) {}
    ~BStr() { SysFreeString(m_bstr); }

    BStr& operator=(BStr other) noexcept { std::swap(m_bstr, other.m_bstr); return *this; }

    BSTR Get() const { return m_bstr; }
    operator BSTR() const { return m_bstr; }
    UINT Length() const { return SysStringLen(m_bstr); }
    bool IsEmpty() const { return Length() == 0; }
    CString ToString() const { return m_bstr ? CString(m_bstr, int(Length())) : CString(); }

    BSTR* Put() { Reset(); return &m_bstr; }
    void Reset() { SysFreeString(std::exchange(m_bstr, nullptr)); }
    void Attach(BSTR bstr) { Reset(); m_bstr = bstr; }
    BSTR Detach() { return std::exchange(m_bstr, nullptr); }

private:
    static BSTR Checked(BSTR bstr)
    {
        if (!bstr) throw std::bad_alloc();
        return bstr;
    }
    static BSTR Copy(const wchar_t* text) { return text ? Checked(SysAllocString(text)) : nullptr; }

    BSTR m_bstr = nullptr;
};
