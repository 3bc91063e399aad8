// What the XML classes share of MSXML 3.0: its class ids, document creation,
// loading texts and files, child lookup by name, and saving a document without
// risking the old file.
//
// Every document is made here and refuses document type declarations: text
// from pages, pipe peers, plug-ins and files must never make the parser read
// a local file or reach an address through an external entity or DTD.
#pragma once

#include <msxml2.h>

#include "platform/ComPtr.h"
#include "platform/String.h"

// MinGW's MSXML header leaves these without ids for __uuidof.
#if defined(__MINGW32__)
CORVIX_DECLARE_UUID(IXMLDOMNode, "2933BF80-7B36-11D2-B20E-00C04F983E60")
CORVIX_DECLARE_UUID(IXMLDOMDocument, "2933BF81-7B36-11D2-B20E-00C04F983E60")
CORVIX_DECLARE_UUID(IXMLDOMDocument2, "2933BF95-7B36-11D2-B20E-00C04F983E60")
CORVIX_DECLARE_UUID(IXMLDOMElement, "2933BF86-7B36-11D2-B20E-00C04F983E60")
CORVIX_DECLARE_UUID(IXMLDOMAttribute, "2933BF85-7B36-11D2-B20E-00C04F983E60")
#endif

// FreeThreadedDOMDocument30 and DOMDocument30.
inline constexpr CLSID kClsidFreeThreadedDomDocument30 = {
    0xF5078F33, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}};
inline constexpr CLSID kClsidDomDocument30 = {
    0xF5078F32, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}};

// A new empty document with synchronous loading, "ProhibitDTD" set, external
// resources left unresolved and no validation.
HRESULT CreateDomDocument(REFCLSID clsid, ComPtr<IXMLDOMDocument>& document);

// Parses 'text' into the document. 'parsed' is false, and the document empty,
// for text that does not parse and for text that carries a DTD; 'failure', when
// given, then receives why, with the line (XmlLoadFailure.h).
HRESULT LoadDomText(IXMLDOMDocument* document, const wchar_t* text, bool& parsed, CString* failure = nullptr);

// Parses the file into the document, read through a handle of our own: the
// name is a file name, never a URL ("%20" is three characters). A file that
// cannot be opened or that carries a DTD reads as one that does not parse.
HRESULT LoadDomFile(IXMLDOMDocument* document, const wchar_t* path, bool& parsed, CString* failure = nullptr);

// Values in documents. XML 1.0 cannot hold the control characters other than
// tab, line feed and carriage return (NUL among them), a surrogate without its
// partner, U+FFFE and U+FFFF: MSXML writes some of them as they are and then
// refuses the document it wrote. Every value therefore goes into a document with
// each such character, and each U+FDD0, written as U+FDD0 and the character's
// four upper-case hex digits, and comes out with those forms read back. U+FDD0
// is a noncharacter, which no exchanged text holds, so every stored value reads
// as before and every document written stays one that loads.
CString ToXmlValue(const CString& value);
// Whether ToXmlValue would write 'value' otherwise than it is.
bool ChangedAsXmlValue(const CString& value);
// 'value' as read from a document, its escaped characters restored in place.
void RestoreXmlValue(CString& value);

// Whether a node's name is exactly 'name'.
bool NodeNameIs(IXMLDOMNode* node, const wchar_t* name);

// The index-th child element named 'name' (counting from 0), or null.
ComPtr<IXMLDOMNode> FindChildElement(IXMLDOMNode* parent, const wchar_t* name, long index = 0);

// The index-th element named 'name' among the siblings that follow 'node', or null.
ComPtr<IXMLDOMNode> FindFollowingElement(IXMLDOMNode* node, const wchar_t* name, long index = 0);

// Number of child elements named 'name'; every child node when 'name' is empty.
long CountChildElements(IXMLDOMNode* parent, const wchar_t* name);

// Writes the document to a temporary file next to 'path', forces it to the disk
// and then lets it replace 'path', which keeps its attributes; a failed save
// leaves the earlier file as it was and answers why. A read-only file is not
// replaced: access denied, as Windows answers.
HRESULT SaveDomDocument(IXMLDOMDocument* document, const wchar_t* path);
