#include "core/XmlDom.h"

#include "platform/BStr.h"
#include "platform/HResult.h"
#include "platform/Variant.h"

HRESULT CreateDomDocument(REFCLSID clsid, bool validate, ComPtr<IXMLDOMDocument>& document)
{
    document.Reset();
    ComPtr<IXMLDOMDocument> created;
    RETURN_IF_FAILED(created.CreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER));
    RETURN_IF_FAILED(created->put_async(VARIANT_FALSE));
    RETURN_IF_FAILED(created->put_validateOnParse(validate ? VARIANT_TRUE : VARIANT_FALSE));
    document = std::move(created);
    return S_OK;
}

bool NodeNameIs(IXMLDOMNode* node, const wchar_t* name)
{
    BStr nodeName;
    return SUCCEEDED(node->get_nodeName(nodeName.Put())) && wcscmp(nodeName.Get() ? nodeName.Get() : L"", name) == 0;
}

namespace {

// Calls visit(node) for 'first' and each sibling element after it until it returns false.
template <class Visit> void ForEachElementFrom(ComPtr<IXMLDOMNode> child, Visit&& visit)
{
    while (child) {
        DOMNodeType type = NODE_INVALID;
        if (SUCCEEDED(child->get_nodeType(&type)) && type == NODE_ELEMENT && !visit(child.Get())) return;
        ComPtr<IXMLDOMNode> next;
        if (FAILED(child->get_nextSibling(next.Put()))) return;
        child = std::move(next);
    }
}

// Calls visit(child) for each child element in document order until it returns false.
template <class Visit> void ForEachChildElement(IXMLDOMNode* parent, Visit&& visit)
{
    ComPtr<IXMLDOMNode> first;
    if (SUCCEEDED(parent->get_firstChild(first.Put()))) ForEachElementFrom(std::move(first), visit);
}

// The index-th element named 'name' from 'first' on.
ComPtr<IXMLDOMNode> FindElementFrom(ComPtr<IXMLDOMNode> first, const wchar_t* name, long index)
{
    ComPtr<IXMLDOMNode> found;
    if (index < 0) return found;
    ForEachElementFrom(std::move(first), [&](IXMLDOMNode* child) {
        if (NodeNameIs(child, name) && index-- == 0) {
            found = child;
            return false;
        }
        return true;
    });
    return found;
}

} // namespace

ComPtr<IXMLDOMNode> FindChildElement(IXMLDOMNode* parent, const wchar_t* name, long index)
{
    ComPtr<IXMLDOMNode> first;
    if (!parent || FAILED(parent->get_firstChild(first.Put()))) return nullptr;
    return FindElementFrom(std::move(first), name, index);
}

ComPtr<IXMLDOMNode> FindFollowingElement(IXMLDOMNode* node, const wchar_t* name, long index)
{
    ComPtr<IXMLDOMNode> next;
    if (!node || FAILED(node->get_nextSibling(next.Put()))) return nullptr;
    return FindElementFrom(std::move(next), name, index);
}

long CountChildElements(IXMLDOMNode* parent, const wchar_t* name)
{
    if (!parent) return 0;
    long count = 0;
    if (!name || !*name) {
        ComPtr<IXMLDOMNodeList> children;
        if (FAILED(parent->get_childNodes(children.Put())) || !children) return 0;
        return SUCCEEDED(children->get_length(&count)) ? count : 0;
    }
    ForEachChildElement(parent, [&](IXMLDOMNode* child) {
        if (NodeNameIs(child, name)) ++count;
        return true;
    });
    return count;
}

HRESULT SaveDomDocument(IXMLDOMDocument* document, const wchar_t* path)
{
    if (!document || !path) return E_POINTER;
    if (!*path) return E_INVALIDARG;
    const CString temporary = CString(path) + L".saving";
    const HRESULT saved = document->save(Variant(temporary));
    if (FAILED(saved)) {
        DeleteFileW(temporary);
        return saved;
    }
    if (!MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const HRESULT moved = HResultFromLastError();
        DeleteFileW(temporary);
        return moved;
    }
    return S_OK;
}
