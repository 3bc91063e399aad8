#include "sources/GraphAccess.h"

#include "core/StringHelpers.h"
#include "platform/BStr.h"
#include "platform/HResult.h"

HRESULT GetGraphText(IGraphBuilderEngine* graph, const wchar_t* path, CString& value)
{
    RETURN_HR_IF_NULL(E_POINTER, graph);
    BStr text;
    RETURN_IF_FAILED(graph->GetParameter(BStr(path), text.Put()));
    value = text.ToString();
    return S_OK;
}

CString ReadGraphText(IGraphBuilderEngine* graph, const wchar_t* path)
{
    CString value;
    GetGraphText(graph, path, value);
    return value;
}

HRESULT SetGraphText(IGraphBuilderEngine* graph, const wchar_t* path, const wchar_t* value)
{
    return graph ? graph->SetParameter(BStr(path), BStr(value)) : S_FALSE;
}

HRESULT GetGraphNode(IGraphBuilderEngine* graph, const wchar_t* name, ComPtr<IUnknown>& node)
{
    RETURN_HR_IF_NULL(E_POINTER, graph);
    RETURN_IF_FAILED(graph->GetNode(BStr(name), node.Put()));
    return node ? S_OK : E_FAIL;
}

HRESULT GetGraphEffect(IGraphBuilderEngine* graph, const wchar_t* id, ComPtr<IUnknown>& node)
{
    return GetGraphNode(graph, FormatString(L"Effect:%s", id), node);
}
