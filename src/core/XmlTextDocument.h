// A document that a saving pass builds only to take its text: elements,
// attributes and texts kept in plain memory, and written out as the platform's
// document writes the same tree (its get_xml: each element on a line of its
// own, a tab of indent a level, up to sixty levels; none inside an
// element that holds text; empty elements closed with "/>"; attribute values
// and texts escaped as it escapes them; "\r\n" for every line break). The
// platform's document costs about two microseconds for each attribute, most
// of a scene's making; this one a tenth of that.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class XmlTextDocument {
public:
    // The document node; elements are appended to it or to other elements.
    static constexpr int kDocument = 0;
    static constexpr int kNone = -1;

    XmlTextDocument();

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

private:
    struct Attribute {
        std::wstring name;
        std::wstring value;
    };
    struct Node {
        bool isText = false;
        std::wstring name;  // an element's; a text node's content
        std::vector<Attribute> attributes;
        std::vector<int> children;
    };

    Attribute* FindAttribute(int element, std::wstring_view name);
    void WriteElement(std::wstring& out, int element, int level, bool format) const;

    std::vector<Node> m_nodes;
};
