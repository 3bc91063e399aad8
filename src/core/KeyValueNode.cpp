#include "core/KeyValueNode.h"

#include <vector>

#include "core/StringHelpers.h"

namespace {

constexpr const wchar_t* kBlanks = L"\r\n ";

struct EscapePair {
    const wchar_t* plain;
    const wchar_t* escaped;
};
// "&" comes first when escaping and last when unescaping.
constexpr EscapePair kEscapes[] = {{L"=", L"&eq;"}, {L"{", L"&ba;"}, {L"}", L"&ea;"}, {L",", L"&sep;"}};

bool IsBlank(wchar_t ch)
{
    return ch == L'\r' || ch == L'\n' || ch == L' ';
}

// The characters that end a value.
bool IsDelimiter(wchar_t ch)
{
    return ch == L'{' || ch == L'}' || ch == L',';
}

} // namespace

CString KeyValueEscape(const CString& text)
{
    CString out(text);
    out.Replace(L"&", L"&amp;");
    for (const EscapePair& e : kEscapes) out.Replace(e.plain, e.escaped);
    return out;
}

CString KeyValueUnescape(const CString& text)
{
    CString out(text);
    for (const EscapePair& e : kEscapes) out.Replace(e.escaped, e.plain);
    out.Replace(L"&amp;", L"&");
    return out;
}

HRESULT CKeyValueNode::Parse(const CString& text, int& position)
{
    bool tooDeep = false;
    const HRESULT hr = ParseItem(text, position, 0, tooDeep);
    if (tooDeep) {
        m_children.clear();
        m_name.Empty();
        m_value.Empty();
    }
    return hr;
}

// Each character is looked at once: the name's scan ends at the "=", the value's at
// its delimiter, and children go on from there.
HRESULT CKeyValueNode::ParseItem(const CString& text, int& position, int depth, bool& tooDeep)
{
    m_children.clear();
    m_name.Empty();
    m_value.Empty();
    const int length = text.GetLength();
    if (position < 0 || position > length) return E_INVALIDARG;
    const wchar_t* chars = text.GetString();
    // A delimiter before the "=", or none at all: no item.
    int equals = position;
    while (equals < length && chars[equals] != L'=' && !IsDelimiter(chars[equals])) ++equals;
    if (equals == length || chars[equals] != L'=') return E_INVALIDARG;
    int valueEnd = equals + 1;
    while (valueEnd < length && !IsDelimiter(chars[valueEnd])) ++valueEnd;
    m_name = KeyValueUnescape(text.Mid(position, equals - position)).Trim(kBlanks);
    m_value = KeyValueUnescape(text.Mid(equals + 1, valueEnd - equals - 1));
    position = valueEnd;
    if (valueEnd == length || chars[valueEnd] != L'{') return S_OK;
    if (depth >= kKeyValueMaxDepth) {
        tooDeep = true;
        return E_INVALIDARG;
    }
    ++position;
    for (;;) {
        m_children.emplace_back();
        const HRESULT hr = m_children.back().ParseItem(text, position, depth + 1, tooDeep);
        if (FAILED(hr)) {
            m_children.pop_back();
            return hr;
        }
        while (position < length && IsBlank(chars[position])) ++position;
        if (position >= length) return E_INVALIDARG;
        const wchar_t next = chars[position++];
        if (next == L'}') return S_OK;
        if (next != L',') return E_INVALIDARG;
    }
}

HRESULT CKeyValueNode::Format(CString& text) const
{
    text = KeyValueEscape(m_name) + L"=" + KeyValueEscape(m_value);
    if (m_children.empty()) return S_OK;
    text += L"{";
    bool first = true;
    CString child;
    for (const CKeyValueNode& node : m_children) {
        if (!first) text += L",";
        first = false;
        node.Format(child);
        text += child;
    }
    text += L"}";
    return S_OK;
}

CKeyValueNode* CKeyValueNode::FindChild(const wchar_t* path, bool create)
{
    if (!path) return this;
    std::vector<CString> segments;
    SplitToVector(segments, path, L'\\');
    CKeyValueNode* node = this;
    for (const CString& segment : segments) {
        CString name, indexText;
        SplitAtChar(name, indexText, segment, L' ');
        const long index = ParseLong(indexText);
        if (index < 0) return nullptr;
        long seen = 0;
        CKeyValueNode* found = nullptr;
        for (CKeyValueNode& child : node->m_children) {
            if (child.m_name == name && seen++ == index) {
                found = &child;
                break;
            }
        }
        if (!found) {
            if (!create) return nullptr;
            for (; seen <= index; ++seen) {
                node->m_children.emplace_back();
                node->m_children.back().m_name = name;
            }
            found = &node->m_children.back();
        }
        node = found;
    }
    return node;
}

bool CKeyValueNode::GetValue(const wchar_t* path, CString& value, const wchar_t* defaultValue)
{
    if (const CKeyValueNode* node = FindChild(path)) {
        value = node->m_value;
        return true;
    }
    value = defaultValue;
    return false;
}

bool CKeyValueNode::GetInt(const wchar_t* path, int& value)
{
    const CKeyValueNode* node = FindChild(path);
    if (!node) return false;
    value = int(ParseLong(node->m_value));
    return true;
}

bool CKeyValueNode::SetValue(const wchar_t* path, const wchar_t* value)
{
    CKeyValueNode* node = FindChild(path, true);
    if (!node) return false;
    node->m_value = value;
    return true;
}

bool CKeyValueNode::SetInt(const wchar_t* path, int value)
{
    CString text;
    text.Format(L"%d", value);
    return SetValue(path, text);
}
