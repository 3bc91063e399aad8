// Where and why a text is not a well-formed XML document, in the words of a
// user who edits it by hand ("the quoted value of name is not closed", "a "&"
// starts no entity"), on the line of the fault itself. Parsers word the same
// faults in their own terms, and some count the line of the last thing they
// read instead of the fault's.
#pragma once

#include <string_view>

#include "platform/String.h"

struct XmlFault {
    CString words;  // what is wrong, without the line
    long line = 0;  // from 1
};

// The first fault of the text: an empty text, plain text, an attribute value
// without quotes or not closed, a "<" or "&" that starts nothing, a tag not
// closed or closed by another, an element cut off, something after the root
// element, an XML declaration after the start. False when it finds none of these (a document type declaration is
// left to its own refusal).
bool FindXmlFault(std::wstring_view text, XmlFault& fault);

// The line (from 1) on which the text's first element starts; 0 for none.
long RootElementLine(std::wstring_view text);
