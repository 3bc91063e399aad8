// Why a text or file did not load as an XML document, in a user's words and
// with the line, for the log and for the user: "the quoted value of name is not
// closed", "it is empty", "a DTD is not accepted" are told apart, not all
// "invalid data" nor the parser's own terms.
#pragma once

#include <msxml2.h>

#include "platform/String.h"

// What a document that parsed with a document type declaration is refused for.
inline constexpr wchar_t kDtdNotAccepted[] = L"a document type declaration (DTD) is not accepted";

// The reason the parse of 'source' (a file's path, or the text itself) into
// 'document' failed, as "reason (line N)". A fault a look at the text finds is
// told in its words (XmlFaultFinder.h); otherwise the DOM's own parse error is taken
// where it names a line; otherwise (Wine's DOM names none) a SAX reader's first
// fatal error over the same text or file, with DTDs prohibited and external
// entities off. Callers refuse a source with a DTD for that before asking, so
// the second look never reads one and fetches nothing. Never empty.
CString DescribeXmlLoadFailure(IXMLDOMDocument* document, const wchar_t* source, bool fromFile);

// The line (from 1) of the first document type declaration in a text; 0 for none.
long DtdLine(const wchar_t* text);
// The same for a text or a file ('source' as DescribeXmlLoadFailure takes it).
long DtdLine(const wchar_t* source, bool fromFile);

// The line (from 1) on which the first element of a text or file starts; 0 for
// none or a file that cannot be read.
long RootElementLine(const wchar_t* source, bool fromFile);

// The name of the document's root element; empty when it has none.
CString RootElementName(IXMLDOMDocument* document);
