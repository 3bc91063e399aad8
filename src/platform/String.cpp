#include "platform/String.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <new>

namespace {

// _wcsicmp in the default C locale folds only A-Z.
wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; }

bool IsSpace(wchar_t c) { return iswspace(c) != 0; }

} // namespace

CString::CString(const char* text)
{
    if (!text || !*text) return;
    const int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (needed <= 1) return;
    m_text.resize(size_t(needed));
    MultiByteToWideChar(CP_ACP, 0, text, -1, m_text.data(), needed);
    m_text.resize(size_t(needed - 1));
}

int CString::CompareNoCase(const wchar_t* other) const
{
    if (!other) other = L"";
    const wchar_t* a = m_text.c_str();
    for (;; ++a, ++other) {
        const wchar_t ca = FoldAscii(*a), cb = FoldAscii(*other);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
}

CString CString::Left(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_text.substr(0, size_t(count)));
}

CString CString::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_text.substr(m_text.size() - size_t(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_text.substr(size_t(first), size_t(count)));
}

int CString::Find(wchar_t ch, int start) const
{
    if (start < 0 || start > GetLength()) return -1;
    const size_t at = m_text.find(ch, size_t(start));
    return at == std::wstring::npos ? -1 : int(at);
}

int CString::Find(const wchar_t* text, int start) const
{
    if (!text || start < 0 || start > GetLength()) return -1;
    const size_t at = m_text.find(text, size_t(start));
    return at == std::wstring::npos ? -1 : int(at);
}

int CString::FindOneOf(const wchar_t* chars) const
{
    if (!chars) return -1;
    const size_t at = m_text.find_first_of(chars);
    return at == std::wstring::npos ? -1 : int(at);
}

int CString::ReverseFind(wchar_t ch) const
{
    const size_t at = m_text.rfind(ch);
    return at == std::wstring::npos ? -1 : int(at);
}

CString CString::Tokenize(const wchar_t* delimiters, int& position) const
{
    if (position < 0 || position >= GetLength() || !delimiters) {
        position = -1;
        return CString();
    }
    const size_t begin = m_text.find_first_not_of(delimiters, size_t(position));
    if (begin == std::wstring::npos) {
        position = -1;
        return CString();
    }
    size_t end = m_text.find_first_of(delimiters, begin);
    if (end == std::wstring::npos) end = m_text.size();
    position = int(std::min(end + 1, m_text.size()));
    return CString(m_text.substr(begin, end - begin));
}

CString& CString::MakeUpper()
{
    if (!m_text.empty()) CharUpperBuffW(m_text.data(), DWORD(m_text.size()));
    return *this;
}

CString& CString::MakeLower()
{
    if (!m_text.empty()) CharLowerBuffW(m_text.data(), DWORD(m_text.size()));
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft()
{
    m_text.erase(m_text.begin(), std::find_if_not(m_text.begin(), m_text.end(), IsSpace));
    return *this;
}

CString& CString::TrimRight()
{
    m_text.erase(std::find_if_not(m_text.rbegin(), m_text.rend(), IsSpace).base(), m_text.end());
    return *this;
}

CString& CString::Trim(const wchar_t* chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::TrimLeft(const wchar_t* chars)
{
    if (chars) m_text.erase(0, std::min(m_text.find_first_not_of(chars), m_text.size()));
    return *this;
}

CString& CString::TrimRight(const wchar_t* chars)
{
    if (!chars) return *this;
    const size_t last = m_text.find_last_not_of(chars);
    m_text.erase(last == std::wstring::npos ? 0 : last + 1);
    return *this;
}

int CString::Replace(wchar_t oldChar, wchar_t newChar)
{
    int count = 0;
    for (wchar_t& c : m_text)
        if (c == oldChar) { c = newChar; ++count; }
    return count;
}

int CString::Replace(const wchar_t* oldText, const wchar_t* newText)
{
    if (!oldText || !*oldText) return 0;
    const std::wstring_view from(oldText);
    const std::wstring_view to(newText ? newText : L"");
    std::wstring result;
    int count = 0;
    size_t pos = 0;
    for (size_t hit; (hit = m_text.find(from, pos)) != std::wstring::npos; pos = hit + from.size(), ++count) {
        result.append(m_text, pos, hit - pos);
        result.append(to);
    }
    if (count) {
        result.append(m_text, pos);
        m_text.swap(result);
    }
    return count;
}

int CString::Remove(wchar_t ch)
{
    const size_t before = m_text.size();
    std::erase(m_text, ch);
    return int(before - m_text.size());
}

int CString::Insert(int index, const wchar_t* text)
{
    index = std::clamp(index, 0, GetLength());
    if (text) m_text.insert(size_t(index), text);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    if (index >= 0 && index < GetLength() && count > 0) m_text.erase(size_t(index), size_t(count));
    return GetLength();
}

wchar_t* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength()) m_text.resize(size_t(minLength));
    return m_text.data();
}

wchar_t* CString::GetBufferSetLength(int length)
{
    m_text.resize(size_t(std::max(length, 0)));
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0) newLength = int(wcsnlen(m_text.c_str(), m_text.size()));
    m_text.resize(size_t(std::min(newLength, GetLength())));
}

BSTR CString::AllocSysString() const
{
    BSTR result = SysAllocStringLen(m_text.data(), UINT(m_text.size()));
    if (!result) throw std::bad_alloc();
    return result;
}
