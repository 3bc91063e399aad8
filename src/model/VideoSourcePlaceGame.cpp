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

HRESULT WriteGameSourceXml(CString& xml, const CCorvixGameSourceXML_src& record, const CString& imageName,
                           const std::pair<CString, CString>& fix)
{
    CXMLSerializeContext context(0, 0);
    RETURN_IF_FAILED(context.NewDocument());
    CXMLSerializeContext src = context.Child(L"src", CXMLSerializeContext::kElement, true);
    CCorvixGameSourceXML_src copy = record;
    if (!src.ExchangeObject(copy)) return E_FAIL;
    CString image = imageName, replace = fix.first, renderFix = fix.second;
    src.ExchangeField(L"imagename", image, L"");
    if (!replace.IsEmpty()) src.ExchangeField(L"replace", replace, L"");
    if (!renderFix.IsEmpty()) src.ExchangeField(L"gsrenderfix", renderFix, L"");
    xml = context.GetDocumentXml();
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
