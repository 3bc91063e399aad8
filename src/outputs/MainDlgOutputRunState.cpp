// The run state of a writer output; its shared encoder and the other writer
// outputs of the same context follow it.
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"

HRESULT CCorvixMavrenDlg::SetOutputRunState(COutputChannel& output, int32_t state)
{
    const wchar_t* text = state == 1 ? L"running" : state == 2 ? L"paused" : L"stopped";
    const bool running = state == 1;
    if (!running && output.encoderGraph) output.encoderGraph->SetParameter(BStr(L"state\\state"), BStr(text));
    RETURN_HR_IF_NULL(E_UNEXPECTED, output.graph);
    HRESULT hr = output.graph->SetParameter(BStr(L"state\\state"), BStr(text));
    if (!output.contextShareId.IsEmpty()) {
        ScopedLock lock(m_outputs.lock);
        for (auto* map : {&m_outputs.streams, &m_outputs.vcams})
            for (auto& [name, other] : *map)
                if (SUCCEEDED(hr) && &other != &output && other.contextShareId == output.contextShareId &&
                    other.type == L"file" && other.graph)
                    hr = other.graph->SetParameter(BStr(L"state\\state"), BStr(text));
    }
    if (running && output.encoderGraph) output.encoderGraph->SetParameter(BStr(L"state\\state"), BStr(text));
    return hr;
}
