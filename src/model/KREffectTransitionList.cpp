#include "model/KREffectTransitionList.h"

#include "core/XMLSerializeContext.h"
#include "model/RecordCollections.h"

namespace {

void ExchangeElementText(CXMLSerializeContext& context, const wchar_t* name, CString& text)
{
    CXMLSerializeContext child = context.Child(name);
    child.ExchangeField(L"", text, L"");
}

} // namespace

bool CKREffectTransition::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"id", m_id, L"");
    context.ExchangeField(L"name", m_name, L"");
    ExchangeElementText(context, L"pixelshader", m_pixelShader);
    ExchangeElementText(context, L"vertexshader", m_vertexShader);
    if (context.IsLoading()) {
        m_id.TrimRight(L" ").TrimLeft(L" ");
        m_name.TrimRight(L" ").TrimLeft(L" ");
    }
    return true;
}

bool CKREffectTransitionList::Serialize(CXMLSerializeContext& context)
{
    if (context.IsLoading()) m_entriesAsRead.clear();
    const bool result = ExchangeEffectTransitionList(m_entriesAsRead, context, m_elementName);
    if (!context.IsLoading()) return result;

    m_entries.clear();
    for (const CKREffectTransition& entry : m_entriesAsRead) m_entries[entry.m_id] = entry;
    return result;
}

bool ExchangeEffectTransitionList(std::vector<CKREffectTransition>& entries, CXMLSerializeContext& context,
                                  const wchar_t* name)
{
    return ExchangeRecordVector(entries, context, name);
}
