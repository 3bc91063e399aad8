// BStr owns one BSTR. A null BSTR is a valid, empty text.
#pragma once

#include <oleauto.h>

#include <algorithm>
#include <initializer_list>
#include <new>
#include <string_view>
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

    // The text becomes the pieces joined, in the allocation it has when that can
    // be kept: a large text rebuilt at every change then costs no allocation
    // (a new one of hundreds of kilobytes costs far more than the copying).
    void AssignJoined(std::initializer_list<std::wstring_view> pieces)
    {
        size_t length = 0;
        for (const std::wstring_view piece : pieces) length += piece.size();
        if (!SysReAllocStringLen(&m_bstr, nullptr, UINT(length))) throw std::bad_alloc();
        wchar_t* out = m_bstr;
        for (const std::wstring_view piece : pieces) out = std::copy(piece.begin(), piece.end(), out);
    }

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
