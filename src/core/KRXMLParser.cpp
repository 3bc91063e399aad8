#include "core/KRXMLParser.h"

#include "core/XmlDom.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "platform/Variant.h"

namespace {

// A segment "name N" addresses the N-th element of that name; "name" (or a negative N) the first.
struct ElementSegment {
    CString name;
    long index = -1;
};

ElementSegment ParseSegment(const CString& segment)
{
    const int blank = segment.Find(L' ');
    if (blank < 0) return {segment, -1};
    return {segment.Left(blank), wcstol(segment.GetString() + blank + 1, nullptr, 10)};
}

// A new BSTR with 'text', or with the default (null when there is none), for an out argument.
HRESULT ReturnText(BSTR* out, const wchar_t* text, HRESULT result)
{
    *out = text ? BStr(text).Detach() : nullptr;
    return result;
}

} // namespace

// ---- document ------------------------------------------------------------------------------------

HRESULT CKRXMLParser::CreateDocument()
{
    m_document.Reset();
    return CreateDomDocument(kClsidFreeThreadedDomDocument30, m_document);
}

ComPtr<IXMLDOMElement> CKRXMLParser::GetDocumentElement() const
{
    ComPtr<IXMLDOMElement> root;
    if (m_document) m_document->get_documentElement(root.Put());
    return root;
}

HRESULT CKRXMLParser::CreateNew(const wchar_t* rootName, const wchar_t* encoding)
{
    RETURN_IF_FAILED(CreateDocument());
    RETURN_HR_IF(E_INVALIDARG, !rootName || !*rootName);

    CString declaration;
    declaration.Format(L"version='1.0' encoding='%s'", encoding && *encoding ? encoding : L"UTF-8");
    ComPtr<IXMLDOMProcessingInstruction> instruction;
    RETURN_IF_FAILED(m_document->createProcessingInstruction(BStr(L"xml"), BStr(declaration), instruction.Put()));
    ComPtr<IXMLDOMNode> appended;
    RETURN_IF_FAILED(m_document->appendChild(instruction.Get(), appended.Put()));

    ComPtr<IXMLDOMElement> root;
    RETURN_IF_FAILED(m_document->createElement(BStr(rootName), root.Put()));
    return m_document->putref_documentElement(root.Get());
}

HRESULT CKRXMLParser::Load(const wchar_t* source, BOOL fromFile)
{
    RETURN_HR_IF(E_POINTER, !source);
    // Refused before anything is replaced: the document loaded before stays.
    RETURN_HR_IF(E_INVALIDARG, !*source);
    // From here on the earlier document is gone, also when this load fails.
    RETURN_IF_FAILED(CreateDocument());

    bool parsed = false;
    if (fromFile) {
        RETURN_IF_FAILED(LoadDomFile(m_document.Get(), source, parsed));
        // A missing, unreadable or malformed file leaves no document element.
        RETURN_HR_IF(E_ACCESSDENIED, !GetDocumentElement());
        return parsed ? S_OK : E_INVALIDARG;
    }
    RETURN_IF_FAILED(LoadDomText(m_document.Get(), source, parsed));
    return parsed ? S_OK : E_INVALIDARG;
}

HRESULT CKRXMLParser::Save(const wchar_t* fileName)
{
    RETURN_HR_IF(E_POINTER, !fileName);
    RETURN_HR_IF(E_INVALIDARG, !*fileName);
    RETURN_HR_IF(E_UNEXPECTED, !m_document);
    return SaveDomDocument(m_document.Get(), fileName);
}

HRESULT CKRXMLParser::GetXml(BSTR* xml)
{
    RETURN_HR_IF(E_POINTER, !xml);
    *xml = nullptr;
    RETURN_HR_IF(E_UNEXPECTED, !m_document);
    return m_document->get_xml(xml);
}

HRESULT CKRXMLParser::GetRootName(BSTR* name)
{
    RETURN_HR_IF(E_POINTER, !name);
    *name = nullptr;
    RETURN_HR_IF(E_UNEXPECTED, !m_document);
    const ComPtr<IXMLDOMElement> root = GetDocumentElement();
    RETURN_HR_IF(E_FAIL, !root);
    return root->get_tagName(name);
}

// ---- paths ---------------------------------------------------------------------------------------

CKRXMLParser::Segments CKRXMLParser::SplitPath(const wchar_t* path)
{
    Segments segments;
    if (!path || !*path) return segments;
    const wchar_t* start = path;
    for (const wchar_t* p = path;; ++p) {
        if (*p == L'\\' || !*p) {
            segments.emplace_back(start, int(p - start));
            if (!*p) break;
            start = p + 1;
        }
    }
    return segments;
}

ComPtr<IXMLDOMNode> CKRXMLParser::FindElement(const Segments& segments, bool skipLast) const
{
    ComPtr<IXMLDOMNode> current(GetDocumentElement().Get());
    const size_t walk = skipLast && !segments.empty() ? segments.size() - 1 : segments.size();
    for (size_t i = 0; i < walk && current; ++i) {
        if (segments[i].IsEmpty()) continue;
        const ElementSegment segment = ParseSegment(segments[i]);
        current = FindChildElement(current.Get(), segment.name, segment.index < 0 ? 0 : segment.index);
    }
    return current;
}

ComPtr<IXMLDOMNode> CKRXMLParser::CreateElementPath(const Segments& segments, bool skipLast)
{
    ComPtr<IXMLDOMNode> current(GetDocumentElement().Get());
    const size_t walk = skipLast && !segments.empty() ? segments.size() - 1 : segments.size();
    for (size_t i = 0; i < walk && current; ++i) {
        if (segments[i].IsEmpty()) continue;
        const ElementSegment segment = ParseSegment(segments[i]);
        ComPtr<IXMLDOMNode> next;
        if (segment.index <= 0) {
            next = FindChildElement(current.Get(), segment.name, 0);
            if (!next && FAILED(AppendElement(segment.name, nullptr, current.Get(), 0, next))) return nullptr;
        } else {
            const long existing = CountChildElements(current.Get(), segment.name);
            if (existing > segment.index) {
                next = FindChildElement(current.Get(), segment.name, segment.index);
            } else if (FAILED(AppendElement(segment.name, nullptr, current.Get(), int(segment.index - existing),
                                            next))) {
                return nullptr;
            }
        }
        current = std::move(next);
    }
    return current;
}

ComPtr<IXMLDOMNode> CKRXMLParser::FindOrCreateElement(const Segments& segments, bool skipLast)
{
    ComPtr<IXMLDOMNode> element = FindElement(segments, skipLast);
    return element ? element : CreateElementPath(segments, skipLast);
}

HRESULT CKRXMLParser::AppendElement(const wchar_t* name, const wchar_t* text, IXMLDOMNode* parent, int extra,
                                    ComPtr<IXMLDOMNode>& last)
{
    RETURN_HR_IF(E_UNEXPECTED, !m_document);
    RETURN_HR_IF(E_POINTER, !name || !parent);
    RETURN_HR_IF(E_INVALIDARG, !*name);
    const BStr elementName(name);
    for (int i = 0; i <= std::max(extra, 0); ++i) {
        ComPtr<IXMLDOMElement> element;
        RETURN_IF_FAILED(m_document->createElement(elementName, element.Put()));
        if (text && *text) RETURN_IF_FAILED(element->put_text(BStr(ToXmlValue(text))));
        RETURN_IF_FAILED(parent->appendChild(element.Get(), last.Put()));
    }
    return S_OK;
}

HRESULT CKRXMLParser::GetElementAttribute(IXMLDOMNode* element, const wchar_t* name, CString& value)
{
    ComPtr<IXMLDOMElement> asElement;
    RETURN_IF_FAILED(ComPtr<IXMLDOMNode>(element).As(asElement));
    Variant attribute;
    RETURN_IF_FAILED(asElement->getAttribute(BStr(name), attribute.Put()));
    RETURN_HR_IF(S_FALSE, attribute.vt == VT_NULL || attribute.vt == VT_EMPTY);
    RETURN_IF_FAILED(attribute.ChangeType(VT_BSTR));
    value = attribute.ToString();
    RestoreXmlValue(value);
    return S_OK;
}

// ---- getters -------------------------------------------------------------------------------------

HRESULT CKRXMLParser::GetAttribute(const wchar_t* path, BSTR* value, const wchar_t* defaultValue)
{
    RETURN_HR_IF(E_POINTER, !path || !value);
    const Segments segments = SplitPath(path);
    const CString& name = segments.empty() ? CString() : segments.back();
    if (name.IsEmpty()) return ReturnText(value, defaultValue, S_FALSE);
    const ComPtr<IXMLDOMNode> element = FindElement(segments, true);
    CString text;
    if (!element || GetElementAttribute(element.Get(), name, text) != S_OK)
        return ReturnText(value, defaultValue, S_FALSE);
    return ReturnText(value, text, S_OK);
}

HRESULT CKRXMLParser::GetText(const wchar_t* path, BSTR* text, const wchar_t* defaultText)
{
    RETURN_HR_IF(E_POINTER, !path || !text);
    const ComPtr<IXMLDOMNode> element = FindElement(SplitPath(path), false);
    BStr content;
    if (!element || FAILED(element->get_text(content.Put()))) return ReturnText(text, defaultText, S_FALSE);
    CString read = content.ToString();
    RestoreXmlValue(read);
    *text = BStr(read).Detach();
    return S_OK;
}

HRESULT CKRXMLParser::GetNodeXml(const wchar_t* path, BOOL deep, BSTR* xml, const wchar_t* defaultXml)
{
    RETURN_HR_IF(E_POINTER, !path || !xml);
    const Segments segments = SplitPath(path);
    const ComPtr<IXMLDOMNode> element = segments.empty() ? nullptr : FindElement(segments, false);
    ComPtr<IXMLDOMNode> clone, appended;
    ComPtr<IXMLDOMDocument> holder;
    BStr text;
    if (!element || FAILED(element->cloneNode(deep ? VARIANT_TRUE : VARIANT_FALSE, clone.Put())) ||
        FAILED(CreateDomDocument(kClsidFreeThreadedDomDocument30, holder)) ||
        FAILED(holder->appendChild(clone.Get(), appended.Put())) || FAILED(holder->get_xml(text.Put()))) {
        return ReturnText(xml, defaultXml, S_FALSE);
    }
    *xml = text.Detach();
    return S_OK;
}

UINT CKRXMLParser::GetCount(const wchar_t* path)
{
    if (!path) return 0;
    const Segments segments = SplitPath(path);
    if (segments.empty() || segments.back().IsEmpty()) return 0;
    const ComPtr<IXMLDOMNode> element = FindElement(segments, true);
    return element ? UINT(CountChildElements(element.Get(), segments.back())) : 0;
}

// ---- setters -------------------------------------------------------------------------------------

HRESULT CKRXMLParser::SetAttribute(const wchar_t* path, const wchar_t* value)
{
    RETURN_HR_IF(E_POINTER, !path || !value);
    RETURN_HR_IF(E_FAIL, !m_document);
    const Segments segments = SplitPath(path);
    RETURN_HR_IF(E_FAIL, segments.empty());
    RETURN_HR_IF(E_INVALIDARG, segments.back().IsEmpty());
    const ComPtr<IXMLDOMNode> element = FindOrCreateElement(segments, true);
    ComPtr<IXMLDOMElement> asElement;
    RETURN_HR_IF(E_FAIL, !element || FAILED(element.As(asElement)));
    return asElement->setAttribute(BStr(segments.back()), Variant(ToXmlValue(value)));
}

HRESULT CKRXMLParser::SetText(const wchar_t* path, const wchar_t* text)
{
    RETURN_HR_IF(E_POINTER, !path || !text);
    RETURN_HR_IF(E_FAIL, !m_document);
    const Segments segments = SplitPath(path);
    RETURN_HR_IF(E_FAIL, segments.empty());
    const ComPtr<IXMLDOMNode> element = FindOrCreateElement(segments, false);
    RETURN_HR_IF(E_FAIL, !element);
    return element->put_text(BStr(ToXmlValue(text)));
}

HRESULT CKRXMLParser::CreatePath(const wchar_t* path)
{
    RETURN_HR_IF(E_POINTER, !path);
    RETURN_HR_IF(E_FAIL, !m_document);
    const Segments segments = SplitPath(path);
    RETURN_HR_IF(E_FAIL, segments.empty());
    return FindOrCreateElement(segments, false) ? S_OK : E_FAIL;
}

HRESULT CKRXMLParser::ParseFragment(const wchar_t* xml, ComPtr<IXMLDOMElement>& root) const
{
    RETURN_HR_IF(E_INVALIDARG, !*xml);
    ComPtr<IXMLDOMDocument> fragment;
    RETURN_IF_FAILED(CreateDomDocument(kClsidFreeThreadedDomDocument30, fragment));
    bool parsed = false;
    RETURN_IF_FAILED(LoadDomText(fragment.Get(), xml, parsed));
    RETURN_HR_IF(E_INVALIDARG, !parsed);
    RETURN_IF_FAILED(fragment->get_documentElement(root.Put()));
    return root ? S_OK : E_INVALIDARG;
}

HRESULT CKRXMLParser::AppendXml(const wchar_t* path, const wchar_t* xml)
{
    RETURN_HR_IF(E_POINTER, !path || !xml);
    RETURN_HR_IF(E_FAIL, !m_document);
    const Segments segments = SplitPath(path);
    RETURN_HR_IF(E_FAIL, segments.empty());
    const ComPtr<IXMLDOMNode> target = FindOrCreateElement(segments, false);
    RETURN_HR_IF(E_FAIL, !target);
    ComPtr<IXMLDOMElement> root;
    RETURN_IF_FAILED(ParseFragment(xml, root));
    ComPtr<IXMLDOMNode> appended;
    return target->appendChild(root.Get(), appended.Put());
}

HRESULT CKRXMLParser::ReplaceXml(const wchar_t* path, const wchar_t* xml)
{
    RETURN_HR_IF(E_POINTER, !path || !xml);
    const Segments segments = SplitPath(path);
    RETURN_HR_IF(E_FAIL, segments.empty());
    const ComPtr<IXMLDOMNode> target = FindElement(segments, false);
    RETURN_HR_IF(E_FAIL, !target);
    ComPtr<IXMLDOMNode> parent;
    RETURN_HR_IF(E_FAIL, FAILED(target->get_parentNode(parent.Put())) || !parent);
    ComPtr<IXMLDOMElement> root;
    RETURN_IF_FAILED(ParseFragment(xml, root));
    ComPtr<IXMLDOMNode> replaced;
    return parent->replaceChild(root.Get(), target.Get(), replaced.Put());
}

// ---- CKRXMLParser2 -------------------------------------------------------------------------------

namespace {

// Runs a parser getter and hands its BSTR to 'out' as text unless the call failed.
template <class Call> HRESULT TakeText(CString& out, Call&& call)
{
    BStr text;
    const HRESULT hr = call(text.Put());
    if (SUCCEEDED(hr)) out = text.ToString();
    return hr;
}

} // namespace

HRESULT CKRXMLParser2::CreateNew(const wchar_t* rootName, const wchar_t* encoding)
{
    return m_parser.CreateNew(rootName, encoding);
}

HRESULT CKRXMLParser2::LoadXml(const wchar_t* xml) { return m_parser.Load(xml, FALSE); }

HRESULT CKRXMLParser2::GetXml(CString& xml)
{
    return TakeText(xml, [&](BSTR* out) { return m_parser.GetXml(out); });
}

HRESULT CKRXMLParser2::GetAttribute(const wchar_t* path, CString& value, const wchar_t* defaultValue)
{
    return TakeText(value, [&](BSTR* out) { return m_parser.GetAttribute(path, out, defaultValue); });
}

CString CKRXMLParser2::GetAttributeValue(const wchar_t* path, const wchar_t* defaultValue)
{
    CString value;
    GetAttribute(path, value, defaultValue);
    return value;
}

CString CKRXMLParser2::GetText(const wchar_t* path, const wchar_t* defaultText)
{
    CString text;
    TakeText(text, [&](BSTR* out) { return m_parser.GetText(path, out, defaultText); });
    return text;
}

HRESULT CKRXMLParser2::GetNodeXml(const wchar_t* path, BOOL deep, CString& xml, const wchar_t* defaultXml)
{
    return TakeText(xml, [&](BSTR* out) { return m_parser.GetNodeXml(path, deep, out, defaultXml); });
}

UINT CKRXMLParser2::GetCount(const wchar_t* path) { return m_parser.GetCount(path); }

HRESULT CKRXMLParser2::SetAttribute(const wchar_t* path, const wchar_t* value)
{
    return m_parser.SetAttribute(path, value);
}

HRESULT CKRXMLParser2::SetAttributeInt(const wchar_t* path, int value)
{
    return m_parser.SetAttribute(path, FormatString(L"%d", value));
}

HRESULT CKRXMLParser2::SetAttributeInt64(const wchar_t* path, long long value)
{
    return m_parser.SetAttribute(path, FormatString(L"%I64d", value));
}

HRESULT CKRXMLParser2::SetText(const wchar_t* path, const wchar_t* text) { return m_parser.SetText(path, text); }

HRESULT CKRXMLParser2::CreatePath(const wchar_t* path) { return m_parser.CreatePath(path); }

HRESULT CKRXMLParser2::AppendXml(const wchar_t* path, const wchar_t* xml) { return m_parser.AppendXml(path, xml); }
