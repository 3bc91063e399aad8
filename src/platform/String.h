// CString: the program's wide string, a thin class over std::wstring with the
// members of the Windows class library's string that the program uses.
// Running out of memory raises std::bad_alloc.
#pragma once

#include <oleauto.h>

#include <compare>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Format.h"

class CString;

namespace format_detail {
// Arguments of Format: our strings travel as plain wide pointers, all else as given.
inline const wchar_t* Arg(const CString& s);
inline const wchar_t* Arg(const std::wstring& s) { return s.c_str(); }
template <class T> inline const T& Arg(const T& value) { return value; }
} // namespace format_detail

class CString {
public:
    CString() = default;
    CString(const wchar_t* text) { if (text && *text) m_text = text; }
    CString(const wchar_t* text, int length) : m_text(text ? std::wstring(text, size_t(length)) : std::wstring()) {}
    CString(const char* text);  // from the ANSI code page
    CString(wchar_t ch, int repeat = 1) : m_text(size_t(repeat > 0 ? repeat : 0), ch) {}
    CString(std::wstring text) : m_text(std::move(text)) {}
    CString(std::wstring_view text) : m_text(text) {}

    // Access
    int GetLength() const { return int(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    const wchar_t* GetString() const { return m_text.c_str(); }
    operator const wchar_t*() const { return m_text.c_str(); }
    wchar_t GetAt(int index) const { return m_text.at(size_t(index)); }
    wchar_t operator[](int index) const { return m_text.at(size_t(index)); }
    void SetAt(int index, wchar_t ch) { m_text.at(size_t(index)) = ch; }
    const std::wstring& Str() const { return m_text; }
    std::wstring& Str() { return m_text; }
    std::wstring_view View() const { return m_text; }

    // Building
    CString& operator=(const wchar_t* text)
    {
        if (text) m_text = text;
        else m_text.clear();
        return *this;
    }
    CString& operator=(wchar_t ch) { m_text.assign(1, ch); return *this; }
    CString& operator+=(const CString& text) { m_text += text.m_text; return *this; }
    CString& operator+=(const wchar_t* text) { if (text) m_text += text; return *this; }
    CString& operator+=(wchar_t ch) { m_text += ch; return *this; }
    void Append(const wchar_t* text, int length) { if (text && length > 0) m_text.append(text, size_t(length)); }
    void AppendChar(wchar_t ch) { m_text += ch; }

    template <class... Args> void Format(const wchar_t* format, const Args&... args)
    {
        m_text.clear();
        AppendFormatRaw(m_text, format, format_detail::Arg(args)...);
    }
    template <class... Args> void AppendFormat(const wchar_t* format, const Args&... args)
    {
        AppendFormatRaw(m_text, format, format_detail::Arg(args)...);
    }
    void FormatV(const wchar_t* format, va_list args) { m_text.clear(); ::AppendFormatV(m_text, format, args); }
    void AppendFormatV(const wchar_t* format, va_list args) { ::AppendFormatV(m_text, format, args); }

    // Comparison: ordinal on UTF-16 code units; NoCase as _wcsicmp does.
    int CompareNoCase(const wchar_t* other) const;

    // Pieces
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* text, int start = 0) const;
    int FindOneOf(const wchar_t* chars) const;
    int ReverseFind(wchar_t ch) const;
    CString Tokenize(const wchar_t* delimiters, int& position) const;

    // Changing
    CString& MakeUpper();
    CString& MakeLower();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(const wchar_t* chars);
    CString& TrimLeft(const wchar_t* chars);
    CString& TrimRight(const wchar_t* chars);
    int Replace(wchar_t oldChar, wchar_t newChar);
    int Replace(const wchar_t* oldText, const wchar_t* newText);
    int Remove(wchar_t ch);
    int Insert(int index, const wchar_t* text);
    int Delete(int index, int count = 1);

    // Raw buffers, as the Win32 functions that fill text want them.
    wchar_t* GetBuffer(int minLength);
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    // A new BSTR with this text; the caller frees it.
    BSTR AllocSysString() const;

    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.m_text == (b ? b : L""); }
    friend bool operator==(const wchar_t* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
    friend bool operator!=(const wchar_t* a, const CString& b) { return !(b == a); }
    // Ordered by text. Without this, std::pair and std::tuple of CString would order
    // by pointer: their comparisons look for <=>, which the conversion to a wide
    // pointer would otherwise supply.
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.m_text <=> b.m_text; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
    friend CString operator+(const CString& a, const wchar_t* b) { CString r(a); r += b; return r; }
    friend CString operator+(const wchar_t* a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, wchar_t b) { CString r(a); r += b; return r; }
    friend CString operator+(wchar_t a, const CString& b) { CString r(a); r += b; return r; }

private:
    std::wstring m_text;
};

inline const wchar_t* format_detail::Arg(const CString& s) { return s.GetString(); }

// A new string formatted as CString::Format does.
template <class... Args> CString FormatString(const wchar_t* format, const Args&... args)
{
    CString text;
    text.Format(format, args...);
    return text;
}

template <> struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::wstring>()(s.Str()); }
};
