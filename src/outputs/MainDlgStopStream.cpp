// Stopping stream outputs: each record lets go of its objects in a fixed order;
// what outputs of the same context share lives on in their records.
#include <utility>

#include "app/CorvixMavrenProxy.h"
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

// Stops the output stored under 'found' and erases it. A sink told of the
// recording's file may call back into the studio (and stop or restart that very
// output) while the event is fired, so the entry is looked up again afterwards:
// only the record that was stopped is erased.
void StopAndErase(CCorvixMavrenDlg& dlg, std::map<CString, COutputChannel>::iterator found)
{
    const CString name = found->first;
    const int32_t instance = found->second.instanceId;
    dlg.StopOutput(found->second);
    const auto still = dlg.m_outputs.streams.find(name);
    if (still != dlg.m_outputs.streams.end() && still->second.instanceId == instance) dlg.m_outputs.streams.erase(still);
}

} // namespace

HRESULT CCorvixMavrenDlg::StopStream(const wchar_t* name)
{
    // A client told of a stopped file may let go of the studio: the outputs stay
    // until every stop is done.
    const CAutomationHold automation(m_appEvents.GetConsumer());
    ScopedLock lock(m_outputs.lock);
    if (name) {
        const auto found = m_outputs.streams.find(CString(name));
        if (found != m_outputs.streams.end()) StopAndErase(*this, found);
        return S_OK;
    }
    while (!m_outputs.streams.empty()) StopAndErase(*this, m_outputs.streams.begin());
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
    if (output.currentFile.IsEmpty()) return;
    // Fired at once, not queued: a client that lets the studio go while it
    // records destroys the window right after this stop, before a queued event
    // would be drained. The record is not touched once the sinks are called.
    const CString file = std::exchange(output.currentFile, CString()), name = output.name;
    if (const CAutomationHold automation{m_appEvents.GetConsumer()})
        automation->Fire_OnNewFile(BStr(file), 0, 0, BStr(name));
}
