// What the item and source properties and the control surface ask of the
// outputs: the replay sources of an output, the objects of a running output, and
// the dialog events that items post to the main window.
#include "core/KRXMLParser.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenDlgUIEvent.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

std::vector<ComPtr<CVideoSource>> CCorvixMavrenDlg::FindReplaySources(const CString& outputName)
{
    std::vector<ComPtr<CVideoSource>> sources;
    m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        for (const ComPtr<CVideoItem>& item : scene.m_items) {
            CVideoSource* source = item->m_source.Get();
            if (source && source->m_type == kSourceOutputVideo && source->m_item == outputName &&
                std::find(sources.begin(), sources.end(), source) == sources.end())
                sources.emplace_back(source);
        }
        return true;
    });
    return sources;
}

void CCorvixMavrenDlg::SyncReplaySources(const CString& outputName)
{
    for (const ComPtr<CVideoSource>& source : FindReplaySources(outputName)) {
        source->ReloadItems();
        RefreshScenesOfSource(*source);
    }
}

namespace {

// Under the outputs lock: one member of the output of that channel, with a reference.
template <class T, class Take>
HRESULT FindOutputObject(MainDlgOutputs& outputs, const wchar_t* channel, ComPtr<T>& object, Take take)
{
    RETURN_HR_IF_NULL(E_POINTER, channel);
    ScopedLock lock(outputs.lock);
    const auto found = outputs.streams.find(CString(channel));
    RETURN_HR_IF(E_INVALIDARG, found == outputs.streams.end());
    object = take(found->second);
    return object ? S_OK : E_UNEXPECTED;
}

} // namespace

HRESULT CCorvixMavrenDlg::GetOutputGraph(const wchar_t* channel, IGraphBuilderEngine** graph)
{
    RETURN_HR_IF_NULL(E_POINTER, graph);
    ComPtr<IGraphBuilderEngine> found;
    RETURN_IF_FAILED(FindOutputObject(m_outputs, channel, found, [](COutputChannel& output) { return output.graph; }));
    *graph = found.Detach();
    return S_OK;
}

HRESULT CCorvixMavrenDlg::GetOutputSourceCtx(const wchar_t* channel, IUnknown** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    ComPtr<IUnknown> found;
    RETURN_IF_FAILED(FindOutputObject(m_outputs, channel, found, [](COutputChannel& output) { return output.encode; }));
    *object = found.Detach();
    return S_OK;
}

HRESULT CCorvixMavrenDlg::GetOutputDuplicationObject(const wchar_t* channel, IUnknown** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    ComPtr<IGraphBuilderEngine> graph;
    RETURN_IF_FAILED(GetOutputGraph(channel, graph.Put()));
    // Outside the outputs lock: the stream-correction effect, else the file writer.
    CString effect;
    effect.Format(L"Effect:%s", L"KRStreamCorrInfo");
    if (SUCCEEDED(graph->GetNode(BStr(effect), object)) && *object) return S_OK;
    return graph->GetNode(BStr(L"FileWriter"), object);
}

