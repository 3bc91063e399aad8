// Helpers of the model tests: load an element from text, save records to text.
#pragma once

#include "core/XMLSerializeContext.h"
#include "platform/String.h"

// The context of the document element of 'xml', loading.
CXMLSerializeContext LoadElement(const wchar_t* xml, const wchar_t* root = L"item");
// A saving context on a new element 'root' of a new document.
CXMLSerializeContext NewElement(int format, const wchar_t* root = L"item");
// The XML text without the whitespace a DOM puts between elements.
CString WithoutLayout(const CString& xml);
// A fixture file of tests/model/data as text.
CString ReadFixture(const wchar_t* name);
