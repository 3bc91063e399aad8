// The XML baseline of the benchmarks: MSXML alone parses a text and writes it back.
#pragma once

#include "core/XmlDom.h"
#include "platform/BStr.h"
#include "platform/String.h"

inline void RawParseAndSerialise(const CString& text)
{
    ComPtr<IXMLDOMDocument> document;
    CreateDomDocument(kClsidDomDocument30, document);
    VARIANT_BOOL parsed = VARIANT_FALSE;
    document->loadXML(BStr(text), &parsed);
    BStr xml;
    document->get_xml(xml.Put());
}
