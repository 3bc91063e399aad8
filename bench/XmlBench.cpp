// Writing then reading 10,000 attributes by path through CKRXMLParser2, against
// the same element lookups and attribute calls made directly on the DOM.
#include <objbase.h>

#include "BenchHarness.h"
#include "core/KRXMLParser.h"
#include "core/XmlDom.h"
#include "platform/BStr.h"
#include "platform/Variant.h"

namespace {

constexpr int kElements = 100;
constexpr int kAttributes = 100;

void ThroughParser()
{
    CKRXMLParser2 xml;
    xml.CreateNew(L"configuration");
    CString path, value;
    for (int e = 0; e < kElements; ++e)
        for (int a = 0; a < kAttributes; ++a) {
            path.Format(L"items\\item %d\\a%d", e, a);
            value.Format(L"%d", e * a);
            xml.SetAttribute(path, value);
        }
    for (int e = 0; e < kElements; ++e)
        for (int a = 0; a < kAttributes; ++a) {
            path.Format(L"items\\item %d\\a%d", e, a);
            value = xml.GetAttributeValue(path);
        }
}

void DirectOnTheDom()
{
    ComPtr<IXMLDOMDocument> document;
    CreateDomDocument(kClsidFreeThreadedDomDocument30, document);
    VARIANT_BOOL parsed = VARIANT_FALSE;
    document->loadXML(BStr(L"<configuration><items/></configuration>"), &parsed);
    ComPtr<IXMLDOMElement> root;
    document->get_documentElement(root.Put());
    CString name, value;
    auto itemAt = [&](int index) {
        ComPtr<IXMLDOMNode> items = FindChildElement(root.Get(), L"items");
        ComPtr<IXMLDOMElement> item;
        FindChildElement(items.Get(), L"item", index).As(item);
        return item;
    };
    ComPtr<IXMLDOMNode> items = FindChildElement(root.Get(), L"items");
    for (int e = 0; e < kElements; ++e) {
        ComPtr<IXMLDOMElement> created;
        ComPtr<IXMLDOMNode> appended;
        document->createElement(BStr(L"item"), created.Put());
        items->appendChild(created.Get(), appended.Put());
    }
    for (int e = 0; e < kElements; ++e)
        for (int a = 0; a < kAttributes; ++a) {
            name.Format(L"a%d", a);
            value.Format(L"%d", e * a);
            itemAt(e)->setAttribute(BStr(name), Variant(value));
        }
    for (int e = 0; e < kElements; ++e)
        for (int a = 0; a < kAttributes; ++a) {
            name.Format(L"a%d", a);
            Variant read;
            itemAt(e)->getAttribute(BStr(name), read.Put());
            value = read.ToString();
        }
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const double parser = BestSeconds(ThroughParser);
    const double direct = BestSeconds(DirectOnTheDom);
    ReportFigure("xml_path_attributes_10k_write_read", parser * 1000.0, "ms", parser / direct);
    CoUninitialize();
    return 0;
}
