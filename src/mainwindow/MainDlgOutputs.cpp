// What the item and source properties and the control surface ask of the
// outputs: rebuilding and stopping an output's graph, channel commands, the
// replay sources of a rebuilt output, the objects of a running output, and the
// dialog events that items post to the main window.
#include "core/KRXMLParser.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenDlgUIEvent.h"
#include "outputs/CorvixStreamingWriterCB.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

constexpr HRESULT kNoSuchOutput = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

CString ReadAttribute(CKRXMLParser& document, const wchar_t* path)
{
    BStr value;
    document.GetAttribute(path, value.Put(), L"");
    return CString(value.Get() ? value.Get() : L"");
}

} // namespace

HRESULT CCorvixMavrenDlg::BuildOutputGraph(Output& output, int, CKRXMLParser&)
{
    // The graph itself is the output subsystem's to build; until it joins here the
    // output keeps its configuration and starts with nothing held.
    output.graphState = 0;
    return S_OK;
}

void CCorvixMavrenDlg::StopOutput(COutputChannel& output)
{
    // Stopping the graph and its replay buffer is the output subsystem's; the
    // record lets go of what it holds. The writer may keep its callback longer:
    // whatever it reports from now on goes nowhere.
    if (output.writerCallback) static_cast<CCorvixStreamingWriterCB*>(output.writerCallback.Get())->Detach();
    output.writerCallback.Reset();
    output.graph.Reset();
    output.encode.Reset();
    for (ComPtr<IUnknown>& object : output.graphObjects) object.Reset();
    output.graphState = 0;
}

HRESULT CCorvixMavrenDlg::ChangeOutput(const wchar_t* commandXml, int)
{
    RETURN_HR_IF_NULL(E_POINTER, commandXml);
    CKRXMLParser document;
    if (FAILED(document.Load(commandXml, FALSE))) return E_INVALIDARG;
    const auto found = m_outputs.streams.find(ReadAttribute(document, L"name"));
    if (found == m_outputs.streams.end()) return kNoSuchOutput;
    const UINT count = document.GetCount(L"cmd");
    for (UINT i = 0; i < count; ++i) {
        CString path;
        path.Format(L"cmd %u\\", i);
        if (ReadAttribute(document, path + L"name") == L"StreamSchedule")
            found->second.streamSchedule = _wtoi(ReadAttribute(document, path + L"enable")) != 0 ? 1 : 0;
    }
    return S_OK;
}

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
    for (const ComPtr<CVideoSource>& source : FindReplaySources(outputName)) source->ReloadItems();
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

// The stream and virtual-camera outputs, their metadata and the advertisement
// layer are started by the outputs' own graphs, which are still to come.
HRESULT CCorvixMavrenDlg::StartStream(const wchar_t*) { return E_NOTIMPL; }
HRESULT CCorvixMavrenDlg::StopStream(const wchar_t*) { return E_NOTIMPL; }
HRESULT CCorvixMavrenDlg::StartStreamVCam(const wchar_t*) { return E_NOTIMPL; }
HRESULT CCorvixMavrenDlg::StopStreamVCam(const wchar_t*) { return E_NOTIMPL; }
HRESULT CCorvixMavrenDlg::StartAds(const wchar_t*) { return E_NOTIMPL; }
