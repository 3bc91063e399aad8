// The XML data-binding cursor. Every persisted record has one operation,
// bool Serialize(CXMLSerializeContext&), that runs the same field exchanges to
// load (the cursor's loading flag set) and to save. A cursor is a plain value:
// copies share the document and node, child cursors are independent values.
#pragma once

#include <msxml2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/XmlTextDocument.h"

#include "platform/ComPtr.h"
#include "platform/String.h"

// Text forms of the exchanged values. Readers follow the C library's decimal
// conversions (leading blanks, a sign, digits up to the first other character,
// saturation at the limits) and report whether the text was usable.
CString BoolToText(uint8_t value);
CString IntToText(int32_t value);
CString UInt32ToText(uint32_t value);
CString Int64ToText(int64_t value);
CString UInt64ToText(uint64_t value);
CString FloatToText(float value);
CString DoubleToText(double value);
CString GuidToText(const GUID& value);
bool TextToBool(const CString& text, uint8_t& value);
bool TextToInt(const CString& text, int32_t& value);
bool TextToUInt32(const CString& text, uint32_t& value);
bool TextToInt64(const CString& text, int64_t& value);
bool TextToUInt64(const CString& text, uint64_t& value);
bool TextToFloat(const CString& text, float& value);
bool TextToDouble(const CString& text, double& value);
bool TextToGuid(const CString& text, GUID& value);  // only the braced registry form
bool TextToString(const CString& text, CString& value);

class CXMLSerializeContext {
public:
    using Options = std::map<CString, CString>;
    enum NodeType { kElement = 1, kAttribute = 2 };

    CXMLSerializeContext(int loading, int format) : m_loading(loading), m_format(format) {}

    // Named options of the pass, inherited by every child cursor.
    Options& GetOptions() { return m_options; }
    const Options& GetOptions() const { return m_options; }
    bool HasOption(const wchar_t* name) const { return !m_options.empty() && m_options.count(CString(name)) != 0; }
    bool IsLoading() const { return m_loading != 0; }
    int GetFormat() const { return m_format; }
    IXMLDOMNode* GetNode() const { return m_node.Get(); }
    IXMLDOMDocument* GetDocument() const { return m_document.Get(); }
    // Whether the cursor stands on a node, of either kind of document.
    bool HasNode() const { return m_node || m_textNode != XmlTextDocument::kNone; }

    // Document
    HRESULT NewDocument();
    // A saving pass whose document is wanted only for its text
    // (GetDocumentXml): the same text, without the platform's document. Such a
    // cursor has no DOM node (GetNode, GetXml and Save have none to give).
    void NewTextDocument();
    // Parses a file or a text into the document (created when there is none).
    bool Load(const wchar_t* source, bool fromFile);
    // Why the last Load failed, in the parser's words with the line; empty after one that worked.
    const CString& LoadFailure() const { return m_loadFailure; }
    // Writes the document to a file (through a temporary file); reports failures.
    HRESULT Save(const wchar_t* fileName) const;
    CString GetXml() const;
    CString GetDocumentXml() const;
    // For a text document's element: appends that element's text as the whole
    // document writes it (XmlTextDocument::AppendElementXml); false for any other cursor.
    bool AppendTextElementXml(std::wstring& out) const;

    // The cursor of a child node. "name:N" addresses the N-th element of that name
    // when loading; when saving, a new element is appended (or, with 'reuse', the
    // first existing one of a plain name is taken).
    CXMLSerializeContext Child(const wchar_t* name, int nodeType = kElement, bool reuse = false) const;
    // Child elements of that name, every child node for an empty name; 0 without a node.
    int CountChildren(const wchar_t* name) const;

    template <class Record> bool ExchangeObject(Record& record) { return HasNode() && record.Serialize(*this); }
    template <class Record> bool ExchangeComObject(Record* record)
    {
        return HasNode() && record && record->Serialize(*this);
    }

    // Exchange primitives: false leaves the value as it was, except that a loaded
    // text is always stored (an empty number text stores 0 and answers false).
    bool ExchangeBool(uint8_t& value);
    bool ExchangeInt(int32_t& value);
    bool ExchangeUInt32(uint32_t& value);
    bool ExchangeInt64(int64_t& value);
    bool ExchangeUInt64(uint64_t& value);
    bool ExchangeFloat(float& value);
    bool ExchangeDouble(double& value);
    bool ExchangeGuid(GUID& value);
    bool ExchangeString(CString& value);

    // The field rule of every record: the attribute 'name' (the cursor's own node
    // for an empty name) is exchanged, and a failed exchange sets the default.
    template <class T, class D> void ExchangeField(const wchar_t* name, T& value, const D& defaultValue)
    {
        const bool own = !name || !*name;
        // Saving an attribute is one DOM call: the same result as a new attribute
        // child written once, without building the child.
        const bool exchanged = !own && !m_loading ? WriteAttribute(name, ToText(value))
                                                  : (own ? *this : Child(name, kAttribute)).Exchange(value);
        if (!exchanged) value = T(defaultValue);
    }

private:
    bool Exchange(uint8_t& v) { return ExchangeBool(v); }
    bool Exchange(int32_t& v) { return ExchangeInt(v); }
    bool Exchange(uint32_t& v) { return ExchangeUInt32(v); }
    bool Exchange(int64_t& v) { return ExchangeInt64(v); }
    bool Exchange(uint64_t& v) { return ExchangeUInt64(v); }
    bool Exchange(float& v) { return ExchangeFloat(v); }
    bool Exchange(double& v) { return ExchangeDouble(v); }
    bool Exchange(GUID& v) { return ExchangeGuid(v); }
    bool Exchange(CString& v) { return ExchangeString(v); }

    static CString ToText(uint8_t v) { return BoolToText(v); }
    static CString ToText(int32_t v) { return IntToText(v); }
    static CString ToText(uint32_t v) { return UInt32ToText(v); }
    static CString ToText(int64_t v) { return Int64ToText(v); }
    static CString ToText(uint64_t v) { return UInt64ToText(v); }
    static CString ToText(float v) { return FloatToText(v); }
    static CString ToText(double v) { return DoubleToText(v); }
    static CString ToText(const GUID& v) { return GuidToText(v); }
    static const CString& ToText(const CString& v) { return v; }
    // Sets the attribute 'name' (up to a colon) of the current element, replacing one of that name.
    bool WriteAttribute(const wchar_t* name, const CString& text) const;

    template <class T, class Writer, class Reader> bool ExchangeValue(T& value, Writer write, Reader read);
    ComPtr<IXMLDOMNode> FindIndexedChild(const CString& name, long index) const;
    bool ReadText(CString& text) const;
    bool WriteText(const CString& text) const;
    // Stands 'child' on the text document's node named: a new element, the
    // first of a plain name with 'reuse', or an attribute.
    void PlaceTextChild(CXMLSerializeContext& child, std::wstring_view bareName, bool plainName, int nodeType,
                        bool reuse) const;

    Options m_options;
    int m_loading;
    int m_format;
    ComPtr<IXMLDOMNode> m_node;
    ComPtr<IXMLDOMDocument> m_document;
    // A text document instead (NewTextDocument): the element the cursor stands
    // on, and for an attribute its name.
    std::shared_ptr<XmlTextDocument> m_text;
    int m_textNode = XmlTextDocument::kNone;
    CString m_textAttribute;

    // The element that the last indexed lookup found, so that collections read
    // "name:0", "name:1" ... walk the children once instead of from the start
    // each time. Only a cache: any other lookup scans from the first child.
    struct IndexedLookup {
        CString name;
        long index = -1;
        ComPtr<IXMLDOMNode> node;
    };
    mutable IndexedLookup m_lastLookup;
    CString m_loadFailure;  // why the last Load failed
};

// The passes as callers run them: the record is bound to the document element.
template <class Record>
bool LoadRecordXml(Record& record, const wchar_t* source, bool fromFile, const wchar_t* rootName = L"configuration")
{
    CXMLSerializeContext context(1, 0);
    if (!context.Load(source, fromFile)) return false;
    CXMLSerializeContext root = context.Child(rootName);
    return root.ExchangeObject(record);
}

// Builds a new document around 'record'; the caller then takes its text or saves it.
template <class Record>
CXMLSerializeContext SaveRecordXml(Record& record, int format, const wchar_t* rootName = L"configuration",
                                   const CXMLSerializeContext::Options& options = {})
{
    CXMLSerializeContext context(0, format);
    context.GetOptions() = options;
    if (SUCCEEDED(context.NewDocument())) {
        CXMLSerializeContext root = context.Child(rootName, CXMLSerializeContext::kElement, true);
        root.ExchangeObject(record);
    }
    return context;
}

// The text of a new document whose root 'rootName' holds 'record'; E_FAIL when
// the record could not be written.
template <class Record> HRESULT WriteRecordXml(Record& record, const wchar_t* rootName, CString& xml)
{
    CXMLSerializeContext context(0, 0);
    const HRESULT made = context.NewDocument();
    if (FAILED(made)) return made;
    CXMLSerializeContext root = context.Child(rootName, CXMLSerializeContext::kElement, true);
    if (!root.ExchangeObject(record)) return E_FAIL;
    xml = context.GetDocumentXml();
    return S_OK;
}
