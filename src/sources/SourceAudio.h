// What ties a source graph to the studio's audio and clocks: the graph's
// reference clock, its WASAPI renderer's device, its audio output and the volume
// level curve.
#pragma once

#include <windows.h>
#include <strmif.h>

#include "interfaces/GraphBuilderEngine.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/String.h"

class CCorvixMavrenDlg;
class CVideoSourcePlace;

// The clock a built source graph runs on: of the candidates that exist, the last
// of the device's audio renderer (known-device flag 2), the composition clock
// (flag 1), the "KRClockSync" effect and the video renderer. S_OK with one
// reference, or S_OK and null when there is none; E_POINTER without graph or out place.
HRESULT SetupSourceGraphRenderers(CCorvixMavrenDlg* owner, const CVideoSourcePlace& settings,
                                  IGraphBuilderEngine* graph, IReferenceClock** clock);
// Binds "Render:WASAPIDev" to the sound engine's render device (or to none).
HRESULT SetWasapiRenderDevice(CCorvixMavrenDlg* owner, IGraphBuilderEngine* graph);
// The source's audio output text: its "sounddev" 1 or 2 when that text is set, else 0.
const CString& SelectAudioOutput(const CVideoSourcePlace& settings, const CString (&outputs)[3]);
// Sets "target\audio\wasapi", "DirectSound" and "WaveOut" from the non-empty
// attributes of the selected output; a text that does not parse sets nothing.
HRESULT WriteAudioRenderTarget(const CVideoSourcePlace& settings, IGraphBuilderEngine* graph,
                               const CString (&outputs)[3]);
// The engine's volume level of a percentage: 0 at 100, -10000 at 0, a cubic
// curve symmetric around 100 in between, truncated toward zero.
LONG VolumeLevel(uint32_t percent);

// A graph node's interface; null when the node or the interface is missing.
template <class T> ComPtr<T> GraphNodeInterface(IGraphBuilderEngine* graph, const wchar_t* name)
{
    ComPtr<IUnknown> node;
    ComPtr<T> wanted;
    if (graph && SUCCEEDED(graph->GetNode(BStr(name), node.Put())) && node) node.As(wanted);
    return wanted;
}
