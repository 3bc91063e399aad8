// A document that a saving pass builds only to take its text: elements,
// attributes and texts kept in plain memory, and written out as the platform's
// document writes the same tree (its get_xml: each element on a line of its
// own, a tab of indent a level, up to sixty levels; none inside an
// element that holds text; empty elements closed with "/>"; attribute values
// and texts escaped as it escapes them; "\r\n" for every line break). The
// platform's document costs about two microseconds for each attribute, most
// of a scene's making. Here every name, value and text is kept in one buffer
// and the tree in two arrays, so that a scene's hundreds of attributes cost
// no allocation each.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class XmlTextDocument {
public:
    // The document node; elements are appended to it or to other elements.
    static constexpr int kDocument = 0;
    static constexpr int kNone = -1;

    XmlTextDocument();
    // A document for one saving pass on the calling thread: the thread's own,
    // emptied with its memory kept for the next pass, unless a pass (one that
    // called out, into another) still holds it.
    static std::shared_ptr<XmlTextDocument> ForPass();

    bool IsElement(int node) const { return node > kDocument && node < int(m_nodes.size()) && !m_nodes[node].isText; }
    // A new element appended as the last child of 'parent' (the document or an
    // element); kNone when the document already has its element.
    int AppendElement(int parent, std::wstring_view name);
    // The first child element of that name, or kNone.
    int FindChildElement(int parent, std::wstring_view name) const;
    // Sets the attribute, in its place when the element has one of that name.
    void SetAttribute(int element, std::wstring_view name, std::wstring_view value);
    // A new empty attribute that takes the place of one of the same name, as
    // an attribute node set on an element does.
    void ReplaceAttribute(int element, std::wstring_view name);
    // Appends to the value of the element's attribute of that name.
    void AppendToAttribute(int element, std::wstring_view name, std::wstring_view text);
    // Appends a text to the element (an empty one too: the element is then
    // written with its end tag).
    void AppendText(int element, std::wstring_view text);

    // The whole document's text.
    std::wstring Xml() const;
    // Appends one element's text as the whole document writes it at its
    // depth, from its start tag to its end tag, when no element around it holds text.
    void AppendElementXml(std::wstring& out, int element) const;

private:
    // A stretch of m_text.
    struct Span {
        uint32_t at = 0;
        uint32_t length = 0;
    };
    struct Attribute {
        int element = kNone;
        size_t hash = 0;  // of the element and the name
        Span name;
        Span value;
        int next = kNone;
    };
    struct Node {
        bool isText = false;
        bool holdsText = false;  // an element with a text among its children
        Span name;               // an element's; a text node's content
        int parent = kNone;
        int firstChild = kNone;
        int lastChild = kNone;
        int nextSibling = kNone;
        int firstAttribute = kNone;
        int lastAttribute = kNone;
    };

    void Clear();
    size_t MemoryKept() const;
    std::wstring_view View(Span span) const { return std::wstring_view(m_text).substr(span.at, span.length); }
    Span Keep(std::wstring_view text);
    int AppendNode(int parent, bool isText, std::wstring_view name);
    Attribute* FindAttribute(int element, std::wstring_view name);
    Attribute* FindAttribute(int element, std::wstring_view name, size_t hash);
    // The attributes found by element and name: an element holds over a
    // hundred, each set once, and a walk of them for each made the document's
    // cost grow with the square of their number.
    static size_t HashOf(int element, std::wstring_view name);
    void IndexAttribute(int attribute);
    void PutInSlot(int attribute);
    Attribute& AddAttribute(int element, std::wstring_view name, size_t hash);
    void WriteElement(std::wstring& out, int element, int level, bool format) const;
    size_t TextSizeEstimate() const;

    std::wstring m_text;
    std::vector<Node> m_nodes;
    std::vector<Attribute> m_attributes;
    std::vector<int> m_attributeSlots;  // open addressing; a power of two long, at most half full
    size_t m_elementNameLength = 0;     // of every element's name: each is written twice
};
