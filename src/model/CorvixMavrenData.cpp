#include "model/CorvixMavrenData.h"

#include <algorithm>

#include "core/XMLSerializeContext.h"
#include "model/RecordCollections.h"

bool CCorvixMavrenDataRes::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"width", m_width, 0);
    context.ExchangeField(L"height", m_height, 0);
    context.ExchangeField(L"desc", m_desc, L"");
    return true;
}

CString CCorvixMavrenDataRes::GetMenuText() const
{
    CString text;
    text.Format(L"%dx%d - %s", m_width, m_height, m_desc);
    return text;
}

bool CCorvixMavrenDataFps::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"frametime", m_frameTime, 0);
    context.ExchangeField(L"desc", m_desc, L"");
    return true;
}

CString CCorvixMavrenDataFps::GetMenuText() const
{
    CString text;
    text.Format(L"%.2f fps", 10000000.0 / double(m_frameTime));
    return text;
}

bool CCorvixMavrenData::Serialize(CXMLSerializeContext& context)
{
    const bool resolutions = ExchangeResolutionList(m_resolutions, context, L"resolution");
    const bool frameRates = ExchangeFrameRateList(m_frameRates, context, L"framerate");
    if (context.IsLoading())
        std::erase_if(m_frameRates, [](const CCorvixMavrenDataFps& rate) { return rate.m_frameTime == 0; });
    return resolutions && frameRates;
}

bool ExchangeResolutionList(std::vector<CCorvixMavrenDataRes>& resolutions, CXMLSerializeContext& context,
                            const wchar_t* name)
{
    return ExchangeRecordVector(resolutions, context, name);
}

bool ExchangeFrameRateList(std::vector<CCorvixMavrenDataFps>& frameRates, CXMLSerializeContext& context,
                           const wchar_t* name)
{
    return ExchangeRecordVector(frameRates, context, name);
}
