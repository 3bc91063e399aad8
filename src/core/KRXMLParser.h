// One XML document read and changed through backslash-separated element paths
// below the root: "object 2\pos\x" is the attribute x of the element pos under the
// third object element. Getters give S_FALSE and the caller's default when a node
// is missing and never create anything; setters create what the path lacks.
#pragma once

#include <msxml2.h>

#include <vector>

#include "platform/ComPtr.h"
#include "platform/String.h"

class CKRXMLParser {
public:
    CKRXMLParser() = default;
    virtual ~CKRXMLParser() = default;
    // A copy shares the document (it is reference counted and free-threaded), so
    // a copy may go to another thread; loading or making a new one in either
    // parser leaves the other with the old one.
    CKRXMLParser(const CKRXMLParser&) = default;
    CKRXMLParser& operator=(const CKRXMLParser&) = default;
    CKRXMLParser(CKRXMLParser&&) = default;
    CKRXMLParser& operator=(CKRXMLParser&&) = default;

    // Text arguments may be BSTRs or plain wide strings; out texts are new BSTRs.
    HRESULT CreateNew(const wchar_t* rootName, const wchar_t* encoding);
    HRESULT Load(const wchar_t* source, BOOL fromFile);
    HRESULT Save(const wchar_t* fileName);
    HRESULT GetXml(BSTR* xml);
    HRESULT GetRootName(BSTR* name);

    HRESULT GetAttribute(const wchar_t* path, BSTR* value, const wchar_t* defaultValue);
    HRESULT GetText(const wchar_t* path, BSTR* text, const wchar_t* defaultText);
    HRESULT GetNodeXml(const wchar_t* path, BOOL deep, BSTR* xml, const wchar_t* defaultXml);
    UINT GetCount(const wchar_t* path);

    HRESULT SetAttribute(const wchar_t* path, const wchar_t* value);
    HRESULT SetText(const wchar_t* path, const wchar_t* text);
    HRESULT CreatePath(const wchar_t* path);
    HRESULT AppendXml(const wchar_t* path, const wchar_t* xml);
    HRESULT ReplaceXml(const wchar_t* path, const wchar_t* xml);

    IXMLDOMDocument* GetDocument() const { return m_document.Get(); }

private:
    using Segments = std::vector<CString>;

    HRESULT CreateDocument();
    ComPtr<IXMLDOMElement> GetDocumentElement() const;
    static Segments SplitPath(const wchar_t* path);
    ComPtr<IXMLDOMNode> FindElement(const Segments& segments, bool skipLast) const;
    ComPtr<IXMLDOMNode> CreateElementPath(const Segments& segments, bool skipLast);
    ComPtr<IXMLDOMNode> FindOrCreateElement(const Segments& segments, bool skipLast);
    HRESULT AppendElement(const wchar_t* name, const wchar_t* text, IXMLDOMNode* parent, int extra,
                          ComPtr<IXMLDOMNode>& last);
    static HRESULT GetElementAttribute(IXMLDOMNode* element, const wchar_t* name, CString& value);
    HRESULT ParseFragment(const wchar_t* xml, ComPtr<IXMLDOMElement>& root) const;

    ComPtr<IXMLDOMDocument> m_document;
};

// The same operations with CString in and out; the form most callers use.
class CKRXMLParser2 {
public:
    CKRXMLParser2() = default;
    virtual ~CKRXMLParser2() = default;
    // Copies share the loaded document, as parser copies do.
    CKRXMLParser2(const CKRXMLParser2&) = default;
    CKRXMLParser2& operator=(const CKRXMLParser2&) = default;
    CKRXMLParser2(CKRXMLParser2&&) = default;
    CKRXMLParser2& operator=(CKRXMLParser2&&) = default;

    CKRXMLParser& Parser() { return m_parser; }
    const CKRXMLParser& Parser() const { return m_parser; }

    HRESULT CreateNew(const wchar_t* rootName, const wchar_t* encoding = nullptr);
    HRESULT LoadXml(const wchar_t* xml);
    // Sets 'xml' only on success.
    HRESULT GetXml(CString& xml);

    // 'value' receives the value or, on S_FALSE, the default; it is unchanged on failure.
    HRESULT GetAttribute(const wchar_t* path, CString& value, const wchar_t* defaultValue = nullptr);
    // The value, the default, or empty text when the call failed.
    CString GetAttributeValue(const wchar_t* path, const wchar_t* defaultValue = nullptr);
    CString GetText(const wchar_t* path, const wchar_t* defaultText = nullptr);
    HRESULT GetNodeXml(const wchar_t* path, BOOL deep, CString& xml, const wchar_t* defaultXml = nullptr);
    UINT GetCount(const wchar_t* path);

    HRESULT SetAttribute(const wchar_t* path, const wchar_t* value);
    HRESULT SetAttributeInt(const wchar_t* path, int value);
    HRESULT SetAttributeInt64(const wchar_t* path, long long value);
    HRESULT SetText(const wchar_t* path, const wchar_t* text);
    HRESULT CreatePath(const wchar_t* path);
    HRESULT AppendXml(const wchar_t* path, const wchar_t* xml);

private:
    CKRXMLParser m_parser;
};
