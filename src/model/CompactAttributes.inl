// Template bodies of CompactAttributes.h.
#pragma once

#include "core/XMLSerializeContext.h"

namespace compact_detail {
template <class Parse> void ExchangeText(CXMLSerializeContext& context, const wchar_t* name, bool write, CString& text,
                                         Parse& parse)
{
    if (!context.IsLoading() && !write) return;
    CXMLSerializeContext attribute = context.Child(name, CXMLSerializeContext::kAttribute);
    attribute.ExchangeString(text);  // a missing attribute leaves the text
    if (context.IsLoading()) parse(text.GetString());
}
} // namespace compact_detail

template <class Format, class Parse>
void ExchangeCompactGroup(CXMLSerializeContext& context, const wchar_t* name, bool write, Format format, Parse parse)
{
    if (!context.IsLoading() && !write) return;
    CString text;
    format(text);
    compact_detail::ExchangeText(context, name, write, text, parse);
}

template <class Format, class Parse>
void ExchangeCompactOnly(CXMLSerializeContext& context, const wchar_t* name, bool write, const wchar_t* loadDefault,
                         Format format, Parse parse)
{
    CString text;
    if (context.IsLoading())
        text = loadDefault;
    else if (write)
        format(text);
    compact_detail::ExchangeText(context, name, write, text, parse);
}
