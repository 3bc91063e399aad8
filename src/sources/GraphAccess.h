// Small accessors of a graph-builder engine: text parameters and nodes by name.
#pragma once

#include "interfaces/GraphBuilderEngine.h"
#include "platform/ComPtr.h"
#include "platform/String.h"

// The text of a parameter; 'value' is written only on success. E_POINTER without a graph.
HRESULT GetGraphText(IGraphBuilderEngine* graph, const wchar_t* path, CString& value);
// The text, or empty when it cannot be read.
CString ReadGraphText(IGraphBuilderEngine* graph, const wchar_t* path);
// S_FALSE without a graph.
HRESULT SetGraphText(IGraphBuilderEngine* graph, const wchar_t* path, const wchar_t* value);
// The graph's run state: "running", "paused" or "stopped". S_FALSE without a graph.
inline HRESULT SetGraphState(IGraphBuilderEngine* graph, const wchar_t* state)
{
    return SetGraphText(graph, L"state\\state", state);
}
// The node's IUnknown; E_POINTER without a graph, the engine's failure, or E_FAIL
// for a null answer.
HRESULT GetGraphNode(IGraphBuilderEngine* graph, const wchar_t* name, ComPtr<IUnknown>& node);
// The node "Effect:<id>".
HRESULT GetGraphEffect(IGraphBuilderEngine* graph, const wchar_t* id, ComPtr<IUnknown>& node);
// The node queried for an interface; empty when the node or the interface is missing.
template <class T> ComPtr<T> QueryGraphNode(IGraphBuilderEngine* graph, const wchar_t* name)
{
    ComPtr<IUnknown> node;
    ComPtr<T> face;
    if (SUCCEEDED(GetGraphNode(graph, name, node))) node.As(face);
    return face;
}
// Takes the graph's pending events, oldest first, until none is left:
// take(code, first parameter, second parameter) for each. Nothing without a graph.
template <class Take> void DrainGraphEvents(IGraphBuilderEngine* graph, Take&& take)
{
    LONG code = 0;
    LONG_PTR first = 0, second = 0;
    while (graph && SUCCEEDED(graph->TakeEvent(&code, &first, &second))) take(code, first, second);
}
