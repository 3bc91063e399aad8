// Stopping stream outputs: each record lets go of its objects in a fixed order;
// what outputs of the same context share lives on in their records.
#include "mainwindow/CorvixMavrenDlg.h"
#include "outputs/CorvixStreamingWriterCB.h"
#include "platform/BStr.h"

namespace {

// Whether a record other than 'self' in either map passes 'match'.
template <class Match> bool AnyOtherOutput(MainDlgOutputs& outputs, const COutputChannel& self, Match match)
{
    ScopedLock lock(outputs.lock);
    for (auto* map : {&outputs.streams, &outputs.vcams})
        for (const auto& [name, other] : *map)
            if (&other != &self && match(other)) return true;
    return false;
}

} // namespace

HRESULT CCorvixMavrenDlg::StopStream(const wchar_t* name)
{
    ScopedLock lock(m_outputs.lock);
    if (name) {
        const auto found = m_outputs.streams.find(CString(name));
        if (found == m_outputs.streams.end()) return S_OK;
        StopOutput(found->second);
        m_outputs.streams.erase(found);
        return S_OK;
    }
    while (!m_outputs.streams.empty()) {
        StopOutput(m_outputs.streams.begin()->second);
        m_outputs.streams.erase(m_outputs.streams.begin());
    }
    return S_OK;
}

void CCorvixMavrenDlg::StopOutput(COutputChannel& output)
{
    if (output.outputView) {
        CCorvixStreamingOutput* view = output.outputView.Get();
        if (!AnyOtherOutput(m_outputs, output, [&](const COutputChannel& other) { return other.outputView.Get() == view; })) {
            ScopedLock sceneLock(m_videoThread.m_sceneLock);
            m_outputs.noiseRegistry.erase(view->m_sceneObjectId);
        }
    }
    output.configuration.Empty();
    output.graph.Reset();
    output.replayObject.Reset();
    output.replayObjectId.Empty();
    // The writer may hold its callback longer: what it reports from now on goes nowhere.
    if (output.writerCallback) static_cast<CCorvixStreamingWriterCB*>(output.writerCallback.Get())->Detach();
    output.writerCallback.Reset();
    if (!output.contextShareId.IsEmpty() && output.type == L"file" && output.encoderGraph &&
        !AnyOtherOutput(m_outputs, output, [&](const COutputChannel& other) {
            return other.contextShareId == output.contextShareId && other.type == L"file";
        }))
        output.encoderGraph->SetParameter(BStr(L"state\\state"), BStr(L"running"));
    output.encoderGraph.Reset();
    output.outputView.Attach(nullptr);
    output.encode.Reset();
    for (ComPtr<IUnknown>& object : output.graphObjects) object.Reset();
    output.graphState = 0;
    if (output.type == L"replay") SyncReplaySources(output.name);
    if (!output.currentFile.IsEmpty()) {
        if (m_automationOwner) m_appEvents.NotifyNewFile(output.currentFile, 0, 0, output.name);
        output.currentFile.Empty();
    }
}
