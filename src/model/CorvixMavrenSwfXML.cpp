#include "model/CorvixMavrenSwfXML.h"

#include "core/XMLSerializeContext.h"
#include "model/CorvixGameSourceXML.h"
#include "model/RecordCollections.h"

bool CCorvixMavrenSwfXML_param::Serialize(CXMLSerializeContext& context)
{
    ExchangeNameValueFields(context, m_name, m_value);
    return true;
}

bool CCorvixMavrenSwfXML::Serialize(CXMLSerializeContext& context)
{
    return ExchangeSwfParamList(m_params, context, L"param");
}

bool GetSwfCompanionPath(const CString& moviePath, CString& companionPath)
{
    CString ending = moviePath.Right(4);
    if (moviePath.GetLength() < 4 || ending.MakeLower() != L".swf") return false;
    companionPath = moviePath.Left(moviePath.GetLength() - 4) + L".xml";
    return true;
}

bool ExchangeSwfParamList(std::vector<CCorvixMavrenSwfXML_param>& params, CXMLSerializeContext& context, const wchar_t* name)
{
    return ExchangeRecordVector(params, context, name);
}
