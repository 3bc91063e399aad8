#include "html/MenuXML.h"

#include "core/XMLSerializeContext.h"
#include "model/RecordCollections.h"

namespace {

// The items of 'items' one level below 'depth'; a loaded submenu past the bound fails.
bool ExchangeItems(std::vector<CMenuXML::CItem>& items, CXMLSerializeContext& context, int depth)
{
    if (context.IsLoading()) {
        const int count = context.CountChildren(L"item");
        if (count > 0 && depth >= CMenuXML::kMaxDepth) return false;
        items.resize(count > 0 ? size_t(count) : 0);
        for (CMenuXML::CItem& item : items) item.m_depth = depth + 1;
    }
    return ExchangeRecordVector(items, context, L"item");
}

} // namespace

bool CMenuXML::CItem::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"flags", m_flags, 0u);
    context.ExchangeField(L"id", m_id, uint64_t(0));
    context.ExchangeField(L"text", m_text, L"");
    return ExchangeItems(m_items, context, m_depth);
}

bool CMenuXML::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"flags", m_flags, 0u);
    context.ExchangeField(L"x", m_x, 0);
    context.ExchangeField(L"y", m_y, 0);
    return ExchangeItems(m_items, context, 0);
}

bool CMenuXML::Load(const wchar_t* xml)
{
    return LoadRecordXml(*this, xml, false, L"menu");
}

bool BuildPopupMenu(UniqueMenu& menu, std::vector<CMenuXML::CItem>& items)
{
    menu.Reset(CreatePopupMenu());
    if (!menu) return false;
    for (CMenuXML::CItem& item : items) {
        // A bitmap or owner-drawn item would take the text pointer for a handle or item data.
        const UINT flags = item.m_flags & ~UINT(MF_BITMAP | MF_OWNERDRAW);
        if (!(flags & MF_POPUP)) {
            if (!AppendMenuW(menu.Get(), flags, UINT_PTR(item.m_id), item.m_text)) return false;
            continue;
        }
        if (!BuildPopupMenu(item.m_menu, item.m_items) ||
            !AppendMenuW(menu.Get(), flags, UINT_PTR(item.m_menu.Get()), item.m_text))
            return false;
        item.m_menu.Release();  // the parent destroys it now
    }
    return true;
}
