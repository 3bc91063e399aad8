#include "core/XMLSerializeContext.h"

#include <cwchar>
#include <iterator>

#include "core/StringHelpers.h"
#include "core/XmlDom.h"
#include "platform/BStr.h"
#include "platform/ErrorInfo.h"
#include "platform/HResult.h"
#include "platform/Variant.h"

// ---- text forms ----------------------------------------------------------------------------------

namespace {

// A whole number's decimal digits, as "%i" writes them: most values of a
// record are whole numbers, written without a format to read.
CString DecimalText(uint64_t magnitude, bool negative = false)
{
    wchar_t digits[21];
    wchar_t* first = std::end(digits);
    do {
        *--first = wchar_t(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (negative) *--first = L'-';
    return CString(first, int(std::end(digits) - first));
}

CString DecimalText(int64_t value)
{
    return DecimalText(value < 0 ? 0 - uint64_t(value) : uint64_t(value), value < 0);
}

} // namespace

CString BoolToText(uint8_t value) { return DecimalText(uint64_t(value)); }
CString IntToText(int32_t value) { return DecimalText(int64_t(value)); }
CString UInt32ToText(uint32_t value) { return DecimalText(uint64_t(value)); }
CString Int64ToText(int64_t value) { return DecimalText(value); }
CString UInt64ToText(uint64_t value) { return DecimalText(value); }
CString FloatToText(float value) { return FormatString(L"%.9e", double(value)); }
CString DoubleToText(double value) { return FormatString(L"%.9e", value); }

CString GuidToText(const GUID& value)
{
    CString text;
    FormatGuid(text, value);
    return text;
}

bool TextToBool(const CString& text, uint8_t& value)
{
    value = uint8_t(wcstol(text, nullptr, 10));
    return !text.IsEmpty();
}

bool TextToInt(const CString& text, int32_t& value)
{
    value = int32_t(wcstol(text, nullptr, 10));
    return !text.IsEmpty();
}

bool TextToUInt32(const CString& text, uint32_t& value)
{
    value = uint32_t(_wcstoi64(text, nullptr, 10));
    return !text.IsEmpty();
}

bool TextToInt64(const CString& text, int64_t& value)
{
    value = _wcstoi64(text, nullptr, 10);
    return !text.IsEmpty();
}

bool TextToUInt64(const CString& text, uint64_t& value)
{
    value = _wcstoui64(text, nullptr, 10);
    return !text.IsEmpty();
}

bool TextToFloat(const CString& text, float& value)
{
    value = float(wcstod(text, nullptr));
    return !text.IsEmpty();
}

bool TextToDouble(const CString& text, double& value)
{
    value = wcstod(text, nullptr);
    return !text.IsEmpty();
}

bool TextToGuid(const CString& text, GUID& value)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.GetLength() != 38 || text[0] != L'{' || text[37] != L'}') return false;
    unsigned char bytes[16];
    int byte = 0;
    for (int i = 1; i < 37;) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (text[i++] != L'-') return false;
            continue;
        }
        int pair = 0;
        for (int k = 0; k < 2; ++k, ++i) {
            const wchar_t c = text[i];
            const int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                              : c >= L'a' && c <= L'f' ? c - L'a' + 10
                              : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                                       : -1;
            if (digit < 0) return false;
            pair = pair * 16 + digit;
        }
        bytes[byte++] = static_cast<unsigned char>(pair);
    }
    value.Data1 = (unsigned long)bytes[0] << 24 | (unsigned long)bytes[1] << 16 | (unsigned long)bytes[2] << 8 | bytes[3];
    value.Data2 = static_cast<unsigned short>(bytes[4] << 8 | bytes[5]);
    value.Data3 = static_cast<unsigned short>(bytes[6] << 8 | bytes[7]);
    std::copy(bytes + 8, bytes + 16, value.Data4);
    return true;
}

bool TextToString(const CString& text, CString& value)
{
    value = text;
    return true;
}

// ---- document ------------------------------------------------------------------------------------

HRESULT CXMLSerializeContext::NewDocument()
{
    m_node.Reset();
    m_text.reset();
    m_textNode = XmlTextDocument::kNone;
    RETURN_IF_FAILED(CreateDomDocument(kClsidDomDocument30, m_document));
    m_node = m_document.Get();
    m_lastLookup = {};
    return S_OK;
}

void CXMLSerializeContext::NewTextDocument()
{
    m_node.Reset();
    m_document.Reset();
    m_text = XmlTextDocument::ForPass();
    m_textNode = XmlTextDocument::kDocument;
    m_textAttribute.Empty();
    m_lastLookup = {};
}

bool CXMLSerializeContext::Load(const wchar_t* source, bool fromFile)
{
    if (!source || m_text) return false;
    if (!m_document && FAILED(CreateDomDocument(kClsidDomDocument30, m_document))) return false;
    bool parsed = false;
    m_loadFailure.Empty();
    const HRESULT hr = fromFile ? LoadDomFile(m_document.Get(), source, parsed, &m_loadFailure)
                                : LoadDomText(m_document.Get(), source, parsed, &m_loadFailure);
    if (FAILED(hr) || !parsed) {
        if (m_loadFailure.IsEmpty()) m_loadFailure = SystemFailureText(FAILED(hr) ? hr : E_FAIL);
        return false;
    }
    m_node = m_document.Get();
    m_lastLookup = {};
    return true;
}

HRESULT CXMLSerializeContext::Save(const wchar_t* fileName) const
{
    RETURN_HR_IF(E_UNEXPECTED, !m_document);
    return SaveDomDocument(m_document.Get(), fileName);
}

CString CXMLSerializeContext::GetXml() const
{
    BStr xml;
    if (!m_node || FAILED(m_node->get_xml(xml.Put()))) return CString();
    return xml.ToString();
}

CString CXMLSerializeContext::GetDocumentXml() const
{
    if (m_text) return CString(m_text->Xml());
    BStr xml;
    if (!m_document || FAILED(m_document->get_xml(xml.Put()))) return CString();
    return xml.ToString();
}

bool CXMLSerializeContext::AppendTextElementXml(std::wstring& out) const
{
    if (!m_text || !m_textAttribute.IsEmpty() || !m_text->IsElement(m_textNode)) return false;
    m_text->AppendElementXml(out, m_textNode);
    return true;
}

// ---- children ------------------------------------------------------------------------------------

CXMLSerializeContext CXMLSerializeContext::Child(const wchar_t* name, int nodeType, bool reuse) const
{
    CXMLSerializeContext child(*this);
    child.m_node.Reset();
    child.m_textNode = XmlTextDocument::kNone;
    child.m_textAttribute.Empty();
    child.m_lastLookup = {};
    if (!HasNode() || !name) return child;

    // "name:index": the index counts elements of that name when loading.
    const std::wstring_view written(name);
    const size_t colon = written.find(L':');
    if (m_text) {
        PlaceTextChild(child, written.substr(0, colon), colon == written.npos, nodeType, reuse);
        return child;
    }
    const CString fullName(name);
    const CString bareName(written.substr(0, colon));
    const long index = colon == written.npos ? 0 : wcstol(name + colon + 1, nullptr, 10);

    if (nodeType == kAttribute) {
        ComPtr<IXMLDOMElement> element;
        if (FAILED(m_node.As(element))) return child;
        if (m_loading) {
            ComPtr<IXMLDOMAttribute> attribute;
            if (element->getAttributeNode(BStr(bareName), attribute.Put()) == S_OK && attribute)
                child.m_node = attribute.Get();
        } else if (m_document) {
            // A new node replaces an attribute of the same name: the last write wins.
            // The node in the tree is looked up again, since a DOM may store a copy.
            const BStr attributeName(bareName);
            ComPtr<IXMLDOMAttribute> attribute, replaced, stored;
            if (SUCCEEDED(m_document->createAttribute(attributeName, attribute.Put())) &&
                SUCCEEDED(element->setAttributeNode(attribute.Get(), replaced.Put())) &&
                element->getAttributeNode(attributeName, stored.Put()) == S_OK)
                child.m_node = stored.Get();
        }
        return child;
    }

    if (m_loading) {
        child.m_node = FindIndexedChild(bareName, index);
        return child;
    }
    if (reuse && colon == written.npos) {
        child.m_node = FindChildElement(m_node.Get(), fullName, 0);
        if (child.m_node) return child;
    }
    ComPtr<IXMLDOMElement> element;
    ComPtr<IXMLDOMNode> appended;
    if (m_document && SUCCEEDED(m_document->createElement(BStr(bareName), element.Put())) &&
        SUCCEEDED(m_node->appendChild(element.Get(), appended.Put())))
        child.m_node = std::move(appended);
    return child;
}

void CXMLSerializeContext::PlaceTextChild(CXMLSerializeContext& child, std::wstring_view bareName, bool plainName,
                                          int nodeType, bool reuse) const
{
    // The same steps as the platform's document takes for a saving pass.
    if (m_loading || !m_textAttribute.IsEmpty()) return;
    if (nodeType == kAttribute) {
        if (!m_text->IsElement(m_textNode)) return;
        m_text->ReplaceAttribute(m_textNode, bareName);
        child.m_textNode = m_textNode;
        child.m_textAttribute = CString(bareName);
        return;
    }
    if (reuse && plainName) child.m_textNode = m_text->FindChildElement(m_textNode, bareName);
    if (child.m_textNode == XmlTextDocument::kNone) child.m_textNode = m_text->AppendElement(m_textNode, bareName);
}

ComPtr<IXMLDOMNode> CXMLSerializeContext::FindIndexedChild(const CString& name, long index) const
{
    // Continue after the element found last when it is an earlier one of the same
    // name and still in the tree (a detached node has no parent).
    ComPtr<IXMLDOMNode> found, parent;
    IndexedLookup& last = m_lastLookup;
    if (last.node && index > last.index && last.name == name && last.node->get_parentNode(parent.Put()) == S_OK && parent)
        found = FindFollowingElement(last.node.Get(), name, index - last.index - 1);
    else
        found = FindChildElement(m_node.Get(), name, index);
    if (found)
        last = {name, index, found};
    return found;
}

int CXMLSerializeContext::CountChildren(const wchar_t* name) const
{
    // Only a load counts, and a text document is never loaded.
    // Callers create this many entries, so a failing query counts as none.
    return m_node ? int(CountChildElements(m_node.Get(), name)) : 0;
}

// ---- exchange ------------------------------------------------------------------------------------

bool CXMLSerializeContext::ReadText(CString& text) const
{
    DOMNodeType type = NODE_INVALID;
    if (FAILED(m_node->get_nodeType(&type))) return false;
    if (type == NODE_ATTRIBUTE) {
        Variant value;
        if (FAILED(m_node->get_nodeValue(value.Put()))) return false;
        text = value.ToString();
    } else {
        BStr content;
        if (FAILED(m_node->get_text(content.Put()))) return false;
        text = content.ToString();
    }
    RestoreXmlValue(text);
    return true;
}

bool CXMLSerializeContext::WriteAttribute(const wchar_t* name, const CString& text) const
{
    const wchar_t* colon = wcschr(name, L':');
    const std::wstring_view bareName = colon ? std::wstring_view(name, size_t(colon - name)) : std::wstring_view(name);
    if (m_text) {
        if (!m_textAttribute.IsEmpty() || !m_text->IsElement(m_textNode)) return false;
        // Most values are written as they are: no copy for them.
        m_text->SetAttribute(m_textNode, bareName, ChangedAsXmlValue(text) ? ToXmlValue(text).View() : text.View());
        return true;
    }
    ComPtr<IXMLDOMElement> element;
    if (!m_node || !m_document || FAILED(m_node.As(element))) return false;
    return SUCCEEDED(element->setAttribute(BStr(bareName.data(), UINT(bareName.size())), Variant(ToXmlValue(text))));
}

bool CXMLSerializeContext::WriteText(const CString& text) const
{
    if (m_text) {
        if (!m_textAttribute.IsEmpty()) m_text->AppendToAttribute(m_textNode, m_textAttribute.View(), ToXmlValue(text).View());
        else m_text->AppendText(m_textNode, ToXmlValue(text).View());
        return m_text->IsElement(m_textNode);
    }
    DOMNodeType type = NODE_INVALID;
    if (!m_document || FAILED(m_node->get_nodeType(&type))) return false;
    if (type == NODE_ATTRIBUTE) {
        // Appending to an attribute extends its value.
        Variant value;
        if (FAILED(m_node->get_nodeValue(value.Put()))) return false;
        return SUCCEEDED(m_node->put_nodeValue(Variant(value.ToString() + ToXmlValue(text))));
    }
    const BStr written(ToXmlValue(text));
    // An element's first text is set as its text: MSXML writes a carriage return
    // of a text node that was appended as it is, and a load reads one before a
    // line feed as nothing. (An empty text stays an appended node, which keeps the
    // element written with its end tag.)
    ComPtr<IXMLDOMNode> first;
    if (!text.IsEmpty() && SUCCEEDED(m_node->get_firstChild(first.Put())) && !first)
        return SUCCEEDED(m_node->put_text(written));
    ComPtr<IXMLDOMText> textNode;
    ComPtr<IXMLDOMNode> appended;
    return SUCCEEDED(m_document->createTextNode(written, textNode.Put())) &&
           SUCCEEDED(m_node->appendChild(textNode.Get(), appended.Put()));
}

template <class T, class Writer, class Reader>
bool CXMLSerializeContext::ExchangeValue(T& value, Writer write, Reader read)
{
    if (!HasNode()) return false;
    if (m_loading) {
        CString text;
        return m_node && ReadText(text) && read(text, value);
    }
    return WriteText(write(value));
}

bool CXMLSerializeContext::ExchangeBool(uint8_t& value) { return ExchangeValue(value, BoolToText, TextToBool); }
bool CXMLSerializeContext::ExchangeInt(int32_t& value) { return ExchangeValue(value, IntToText, TextToInt); }
bool CXMLSerializeContext::ExchangeUInt32(uint32_t& value) { return ExchangeValue(value, UInt32ToText, TextToUInt32); }
bool CXMLSerializeContext::ExchangeInt64(int64_t& value) { return ExchangeValue(value, Int64ToText, TextToInt64); }
bool CXMLSerializeContext::ExchangeUInt64(uint64_t& value) { return ExchangeValue(value, UInt64ToText, TextToUInt64); }
bool CXMLSerializeContext::ExchangeFloat(float& value) { return ExchangeValue(value, FloatToText, TextToFloat); }
bool CXMLSerializeContext::ExchangeDouble(double& value) { return ExchangeValue(value, DoubleToText, TextToDouble); }
bool CXMLSerializeContext::ExchangeString(CString& value) { return ExchangeValue(value, [](const CString& v) { return v; }, TextToString); }

bool CXMLSerializeContext::ExchangeGuid(GUID& value)
{
    // Reading a text that is not a braced GUID leaves the value as it was.
    return ExchangeValue(value, GuidToText, [](const CString& text, GUID& guid) {
        GUID parsed;
        if (!TextToGuid(text, parsed)) return false;
        guid = parsed;
        return true;
    });
}
