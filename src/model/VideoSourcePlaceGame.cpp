// The game-capture instance text of a source.
#include "core/KRXMLParser.h"
#include "core/ProcessQueries.h"
#include "core/XMLSerializeContext.h"
#include "model/CorvixGameSourceXML.h"
#include "model/VideoSourcePlace.h"
#include "platform/HResult.h"

namespace {
constexpr uint32_t kGameCaptureType = 7;
}

void ReadGameRenderFix(std::pair<CString, CString>& fix, CKRXMLParser2& description)
{
    fix.first = description.GetAttributeValue(L"replace", L"");
    fix.second = description.GetAttributeValue(L"gsrenderfix", L"");
}

HRESULT WriteGameSourceFixAttributes(const std::pair<CString, CString>& fix, CKRXMLParser2& xml)
{
    HRESULT result = S_OK;
    if (!fix.first.IsEmpty()) {
        result = xml.SetAttribute(L"replace", fix.first);
        if (FAILED(result)) return result;
    }
    if (!fix.second.IsEmpty()) return xml.SetAttribute(L"gsrenderfix", fix.second);
    return result;
}

// The record's text, then the game's image name and the previous fix values;
// nothing comes out unless every step succeeds.
HRESULT WriteGameSourceXml(CString& xml, const CCorvixGameSourceXML_src& record, const CString& imageName,
                           const std::pair<CString, CString>& fix)
{
    CXMLSerializeContext context(0, 0);
    RETURN_IF_FAILED(context.NewDocument());
    CXMLSerializeContext src = context.Child(L"src", CXMLSerializeContext::kElement, true);
    CCorvixGameSourceXML_src copy = record;
    if (!src.ExchangeObject(copy)) return E_FAIL;
    CKRXMLParser2 parser;
    RETURN_IF_FAILED(parser.LoadXml(context.GetDocumentXml()));
    RETURN_IF_FAILED(parser.SetAttribute(L"imagename", imageName));
    RETURN_IF_FAILED(WriteGameSourceFixAttributes(fix, parser));
    CString text;
    RETURN_IF_FAILED(parser.GetXml(text));
    xml = text;
    return S_OK;
}

HRESULT CVideoSourcePlace::BuildGameSourceXml(CString& xml, const CCorvixGameSourceXML_src& record) const
{
    std::pair<CString, CString> fix;
    if (m_type == kGameCaptureType) {
        CKRXMLParser2 description;
        if (SUCCEEDED(description.LoadXml(m_item))) ReadGameRenderFix(fix, description);
    }
    CString image;
    GetProcessImageFileName(record.m_pid, image);
    return WriteGameSourceXml(xml, record, image, fix);
}
