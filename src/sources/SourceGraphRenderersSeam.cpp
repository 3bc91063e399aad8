// Least form of the source-graph renderer set-up: no audio mixer yet, so the
// WASAPI renderer is bound to none and the master clock of the composition
// thread is not offered; the graph's own clocks are.
#include "sources/SourceGraphRenderers.h"

#include "core/StringHelpers.h"
#include "model/KnownCaptureDevices.h"
#include "model/VideoSourcePlace.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/HResult.h"
#include "sources/GraphAccess.h"

HRESULT SetWasapiRenderDevice(CCorvixMavrenDlg*, IGraphBuilderEngine* graph)
{
    RETURN_HR_IF_NULL(E_POINTER, graph);
    return graph->BindNode(BStr(L"Render:WASAPIDev"), nullptr);
}

HRESULT SetupSourceGraphRenderers(CCorvixMavrenDlg*, const CVideoSourcePlace& settings, IGraphBuilderEngine* graph,
                                  IReferenceClock** clock)
{
    RETURN_HR_IF(E_POINTER, !graph || !clock);
    *clock = nullptr;
    CString item(settings.m_item);
    ComPtr<IReferenceClock> chosen;
    const auto take = [&](const wchar_t* name) {
        if (ComPtr<IReferenceClock> found = QueryGraphNode<IReferenceClock>(graph, name)) chosen = found;
    };
    if (DeviceMonikerHasFlags(GetKnownCaptureDeviceMap(), item.MakeUpper(), kDeviceAudioClock)) take(L"Render:AudioRenderer");
    take(L"Effect:KRClockSync");
    take(L"Render:VideoRenderer");
    return chosen.CopyTo(clock);
}
