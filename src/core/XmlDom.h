// What the XML classes share of MSXML 3.0: its class ids, document creation,
// child lookup by name, and saving a document without risking the old file.
#pragma once

#include <msxml2.h>

#include "platform/ComPtr.h"
#include "platform/String.h"

// MinGW's MSXML header leaves these without ids for __uuidof.
#if defined(__MINGW32__)
CORVIX_DECLARE_UUID(IXMLDOMNode, "2933BF80-7B36-11D2-B20E-00C04F983E60")
CORVIX_DECLARE_UUID(IXMLDOMDocument, "2933BF81-7B36-11D2-B20E-00C04F983E60")
CORVIX_DECLARE_UUID(IXMLDOMElement, "2933BF86-7B36-11D2-B20E-00C04F983E60")
CORVIX_DECLARE_UUID(IXMLDOMAttribute, "2933BF85-7B36-11D2-B20E-00C04F983E60")
#endif

// FreeThreadedDOMDocument30 and DOMDocument30.
inline constexpr CLSID kClsidFreeThreadedDomDocument30 = {
    0xF5078F33, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}};
inline constexpr CLSID kClsidDomDocument30 = {
    0xF5078F32, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}};

// A new empty document with synchronous loading; 'validate' is the DTD validation switch.
HRESULT CreateDomDocument(REFCLSID clsid, bool validate, ComPtr<IXMLDOMDocument>& document);

// Whether a node's name is exactly 'name'.
bool NodeNameIs(IXMLDOMNode* node, const wchar_t* name);

// The index-th child element named 'name' (counting from 0), or null.
ComPtr<IXMLDOMNode> FindChildElement(IXMLDOMNode* parent, const wchar_t* name, long index = 0);

// The index-th element named 'name' among the siblings that follow 'node', or null.
ComPtr<IXMLDOMNode> FindFollowingElement(IXMLDOMNode* node, const wchar_t* name, long index = 0);

// Number of child elements named 'name'; every child node when 'name' is empty.
long CountChildElements(IXMLDOMNode* parent, const wchar_t* name);

// Writes the document to a temporary file next to 'path' and then replaces 'path'
// with it, so a failed save leaves the earlier file as it was.
HRESULT SaveDomDocument(IXMLDOMDocument* document, const wchar_t* path);
