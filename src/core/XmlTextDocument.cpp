#include "core/XmlTextDocument.h"

#include <algorithm>

namespace {

// The platform's document indents a level by a tab, and no deeper than sixty levels.
constexpr int kDeepestIndent = 60;
constexpr wchar_t kLineBreak[] = L"\r\n";
constexpr size_t kAttributeSlotsAtFirst = 64;
// A thread's document keeps its memory between passes up to this many bytes
// (a scene of a hundred pictures); one a bigger pass grew is let go.
constexpr size_t kMemoryKeptAtMost = size_t(4) << 20;

void Indent(std::wstring& out, int level)
{
    out.append(size_t(std::min(level, kDeepestIndent)), L'\t');
}

// The characters an attribute's value and a text are written with entities
// for, each a bit of a mask: all of them are below 64.
constexpr uint64_t MaskOf(std::wstring_view characters)
{
    uint64_t mask = 0;
    for (const wchar_t c : characters) mask |= uint64_t(1) << c;
    return mask;
}
constexpr uint64_t kAttributeEscapes = MaskOf(L"\n\r\t\"<>&");
constexpr uint64_t kTextEscapes = MaskOf(L"\n\r<>&");

// Appends 'text' with each character the mask names written as 'escape'
// gives it; the runs between them are appended whole.
template <class Escape> void AppendEscaped(std::wstring& out, std::wstring_view text, uint64_t escapes, Escape escape)
{
    size_t from = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const wchar_t c = text[at];
        if (c >= 64 || !(escapes >> c & 1)) continue;
        out.append(text.substr(from, at - from));
        out += escape(c);
        from = at + 1;
    }
    out.append(text.substr(from));
}

void AppendEscapedAttribute(std::wstring& out, std::wstring_view value)
{
    AppendEscaped(out, value, kAttributeEscapes, [](wchar_t c) {
        switch (c) {
        case L'\n': return L"&#10;";
        case L'\r': return L"&#13;";
        case L'\t': return L"&#9;";
        case L'"': return L"&quot;";
        case L'<': return L"&lt;";
        case L'>': return L"&gt;";
        default: return L"&amp;";
        }
    });
}

void AppendEscapedText(std::wstring& out, std::wstring_view text)
{
    AppendEscaped(out, text, kTextEscapes, [](wchar_t c) {
        switch (c) {
        case L'\n': return kLineBreak;
        case L'\r': return L"&#13;";
        case L'<': return L"&lt;";
        case L'>': return L"&gt;";
        default: return L"&amp;";
        }
    });
}

} // namespace

XmlTextDocument::XmlTextDocument() : m_nodes(1), m_attributeSlots(kAttributeSlotsAtFirst, kNone) {}

std::shared_ptr<XmlTextDocument> XmlTextDocument::ForPass()
{
    thread_local std::shared_ptr<XmlTextDocument> threads;
    if (!threads || threads.use_count() > 1 || threads->MemoryKept() > kMemoryKeptAtMost)
        threads = std::make_shared<XmlTextDocument>();
    else
        threads->Clear();
    return threads;
}

void XmlTextDocument::Clear()
{
    m_text.clear();
    m_nodes.resize(1);
    m_nodes[kDocument] = Node();
    m_attributes.clear();
    std::fill(m_attributeSlots.begin(), m_attributeSlots.end(), kNone);
    m_elementNameLength = 0;
}

size_t XmlTextDocument::MemoryKept() const
{
    return m_text.capacity() * sizeof(wchar_t) + m_nodes.capacity() * sizeof(Node) +
           m_attributes.capacity() * sizeof(Attribute) + m_attributeSlots.capacity() * sizeof(int);
}

XmlTextDocument::Span XmlTextDocument::Keep(std::wstring_view text)
{
    const Span span{uint32_t(m_text.size()), uint32_t(text.size())};
    m_text.append(text);
    return span;
}

int XmlTextDocument::AppendNode(int parent, bool isText, std::wstring_view name)
{
    const int node = int(m_nodes.size());
    Node& added = m_nodes.emplace_back();
    added.isText = isText;
    added.name = Keep(name);
    added.parent = parent;
    Node& owner = m_nodes[parent];
    if (owner.lastChild == kNone) owner.firstChild = node;
    else m_nodes[owner.lastChild].nextSibling = node;
    owner.lastChild = node;
    if (isText) owner.holdsText = true;
    return node;
}

int XmlTextDocument::AppendElement(int parent, std::wstring_view name)
{
    if (parent != kDocument && !IsElement(parent)) return kNone;
    if (parent == kDocument && m_nodes[kDocument].firstChild != kNone) return kNone;
    m_elementNameLength += name.size();
    return AppendNode(parent, false, name);
}

int XmlTextDocument::FindChildElement(int parent, std::wstring_view name) const
{
    if (parent < kDocument || parent >= int(m_nodes.size())) return kNone;
    for (int child = m_nodes[parent].firstChild; child != kNone; child = m_nodes[child].nextSibling)
        if (!m_nodes[child].isText && View(m_nodes[child].name) == name) return child;
    return kNone;
}

size_t XmlTextDocument::HashOf(int element, std::wstring_view name)
{
    // The element, the name's length and its first, middle and last letters:
    // the names of one element's attributes rarely share all of them, and a
    // shared hash costs only a compare.
    uint64_t letters = name.size();
    if (!name.empty()) {
        letters = letters << 16 | name[0];
        letters = letters << 16 | name[name.size() / 2];
        letters = letters << 16 | name[name.size() - 1];
    }
    const uint64_t hash = (letters ^ uint64_t(element) << 40) * 0x9E3779B97F4A7C15ull;
    return size_t(hash >> 32 ^ hash);
}

XmlTextDocument::Attribute* XmlTextDocument::FindAttribute(int element, std::wstring_view name, size_t hash)
{
    const size_t mask = m_attributeSlots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const int at = m_attributeSlots[slot];
        if (at == kNone) return nullptr;
        Attribute& attribute = m_attributes[at];
        // Names are short: compared here rather than by a library call.
        if (attribute.hash == hash && attribute.element == element && attribute.name.length == name.size() &&
            std::equal(name.begin(), name.end(), m_text.begin() + attribute.name.at))
            return &attribute;
    }
}

XmlTextDocument::Attribute* XmlTextDocument::FindAttribute(int element, std::wstring_view name)
{
    return FindAttribute(element, name, HashOf(element, name));
}

void XmlTextDocument::IndexAttribute(int attribute)
{
    // The new attribute is the last one; the table grows before it is half full.
    if (m_attributes.size() * 2 > m_attributeSlots.size()) {
        m_attributeSlots.assign(m_attributeSlots.size() * 2, kNone);
        for (int at = 0; at < attribute; ++at) PutInSlot(at);
    }
    PutInSlot(attribute);
}

void XmlTextDocument::PutInSlot(int attribute)
{
    const size_t mask = m_attributeSlots.size() - 1;
    size_t slot = m_attributes[attribute].hash & mask;
    while (m_attributeSlots[slot] != kNone) slot = (slot + 1) & mask;
    m_attributeSlots[slot] = attribute;
}

XmlTextDocument::Attribute& XmlTextDocument::AddAttribute(int element, std::wstring_view name, size_t hash)
{
    const int at = int(m_attributes.size());
    Attribute& added = m_attributes.emplace_back();
    added.element = element;
    added.hash = hash;
    added.name = Keep(name);
    Node& node = m_nodes[element];
    if (node.lastAttribute == kNone) node.firstAttribute = at;
    else m_attributes[node.lastAttribute].next = at;
    node.lastAttribute = at;
    IndexAttribute(at);
    return m_attributes[at];
}

void XmlTextDocument::SetAttribute(int element, std::wstring_view name, std::wstring_view value)
{
    if (!IsElement(element)) return;
    const size_t hash = HashOf(element, name);
    Attribute* existing = FindAttribute(element, name, hash);
    // A value set again is kept anew; the old one stays unused in the buffer.
    const Span kept = Keep(value);
    (existing ? *existing : AddAttribute(element, name, hash)).value = kept;
}

void XmlTextDocument::ReplaceAttribute(int element, std::wstring_view name)
{
    if (!IsElement(element)) return;
    // The new node takes the old one's place.
    const size_t hash = HashOf(element, name);
    if (Attribute* existing = FindAttribute(element, name, hash)) existing->value = {};
    else AddAttribute(element, name, hash);
}

void XmlTextDocument::AppendToAttribute(int element, std::wstring_view name, std::wstring_view text)
{
    if (!IsElement(element)) return;
    Attribute* attribute = FindAttribute(element, name);
    if (!attribute) return;
    // The value is moved to the buffer's end first, unless it is there already.
    if (attribute->value.at + attribute->value.length != m_text.size()) {
        const Span old = attribute->value;
        attribute->value.at = uint32_t(m_text.size());
        m_text.resize(m_text.size() + old.length);
        std::copy_n(m_text.begin() + old.at, old.length, m_text.begin() + attribute->value.at);
    }
    m_text.append(text);
    attribute->value.length += uint32_t(text.size());
}

void XmlTextDocument::AppendText(int element, std::wstring_view text)
{
    if (!IsElement(element)) return;
    AppendNode(element, true, text);
}

size_t XmlTextDocument::TextSizeEstimate() const
{
    // Every name and value once and element names twice, the markup around
    // each attribute, and a node's brackets, line break and a few tabs.
    return m_text.size() + m_elementNameLength + m_attributes.size() * 4 + m_nodes.size() * 16;
}

std::wstring XmlTextDocument::Xml() const
{
    std::wstring out;
    out.reserve(TextSizeEstimate());
    for (int child = m_nodes[kDocument].firstChild; child != kNone; child = m_nodes[child].nextSibling) {
        WriteElement(out, child, 0, true);
        out += kLineBreak;
    }
    return out;
}

void XmlTextDocument::AppendElementXml(std::wstring& out, int element) const
{
    if (!IsElement(element)) return;
    int level = 0;
    for (int parent = m_nodes[element].parent; parent != kDocument; parent = m_nodes[parent].parent) ++level;
    out.reserve(out.size() + TextSizeEstimate());
    WriteElement(out, element, level, true);
}

void XmlTextDocument::WriteElement(std::wstring& out, int element, int level, bool format) const
{
    const Node& node = m_nodes[element];
    const std::wstring_view name = View(node.name);
    out += L'<';
    out += name;
    for (int at = node.firstAttribute; at != kNone; at = m_attributes[at].next) {
        const Attribute& attribute = m_attributes[at];
        out += L' ';
        out += View(attribute.name);
        out += L"=\"";
        AppendEscapedAttribute(out, View(attribute.value));
        out += L'"';
    }
    if (node.firstChild == kNone) {
        out += L"/>";
        return;
    }
    // An element that holds text is written as it is, its children too.
    const bool formatChildren = format && !node.holdsText;
    out += L'>';
    if (formatChildren) out += kLineBreak;
    for (int child = node.firstChild; child != kNone; child = m_nodes[child].nextSibling) {
        if (m_nodes[child].isText) {
            AppendEscapedText(out, View(m_nodes[child].name));
        } else {
            if (formatChildren) Indent(out, level + 1);
            WriteElement(out, child, level + 1, formatChildren);
        }
        if (formatChildren) out += kLineBreak;
    }
    if (formatChildren) Indent(out, level);
    out += L"</";
    out += name;
    out += L'>';
}
