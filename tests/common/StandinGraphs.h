// Graph-builder stand-ins scripted with named nodes, and the records of their nodes.
#pragma once

#include <initializer_list>
#include <utility>

#include "common/StandinAccess.h"
#include "interfaces/GraphBuilderEngine.h"

// A new graph whose nodes offer the listed interfaces ("IFileWriterControl,IAMDroppedFrames").
inline ComPtr<IGraphBuilderEngine> ScriptedGraph(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> nodes)
{
    ComPtr<IGraphBuilderEngine> graph;
    EXPECT_EQ(graph.CreateInstance(CLSID_GraphBuilderEngine), S_OK);
    for (const auto& [name, interfaces] : nodes)
        ScriptStandin(ControlOf(graph.Get()).Get(), CString(L"node:") + name, interfaces);
    return graph;
}

// The record of a graph's node, made on first use.
inline ComPtr<IStandinControl> GraphNodeControl(IGraphBuilderEngine* graph, const wchar_t* name)
{
    ComPtr<IUnknown> node;
    graph->GetNode(BStr(name), node.Put());
    return ControlOf(node.Get());
}
