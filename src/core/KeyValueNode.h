// CKeyValueNode: a tree of name=value{child,child,...} text items. Names and
// values are escaped on output ("&amp;" "&eq;" "&ba;" "&ea;" "&sep;").
#pragma once

#include <list>

#include "platform/String.h"

// Child lists nest at most this deep; a deeper text is refused whole.
constexpr int kKeyValueMaxDepth = 256;

CString KeyValueEscape(const CString& text);
CString KeyValueUnescape(const CString& text);

class CKeyValueNode {
public:
    // Reads one item at 'position' into this node and leaves 'position' behind
    // it; E_INVALIDARG on a syntax fault (the node keeps what was read so far)
    // and, with nothing built, on lists nested deeper than kKeyValueMaxDepth.
    // Linear in the text's length.
    HRESULT Parse(const CString& text, int& position);
    HRESULT Format(CString& text) const;

    // Child path: segments "name" or "name n" (the n-th child of that name from 0)
    // separated by backslashes. Null gives this node.
    CKeyValueNode* FindChild(const wchar_t* path, bool create = false);
    bool GetValue(const wchar_t* path, CString& value, const wchar_t* defaultValue);
    bool GetInt(const wchar_t* path, int& value);
    bool SetValue(const wchar_t* path, const wchar_t* value);
    bool SetInt(const wchar_t* path, int value);

    CString m_name;
    CString m_value;
    std::list<CKeyValueNode> m_children;

private:
    HRESULT ParseItem(const CString& text, int& position, int depth, bool& tooDeep);
};
