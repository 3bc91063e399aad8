// The audio renderer and the reference clock of a source graph, as the device and
// file graph builders ask for them. The audio mixer's side of these belongs to the
// audio graphs; until that lands, SourceGraphRenderersSeam.cpp holds their least
// form (one place to replace).
#pragma once

#include <strmif.h>

#include "interfaces/GraphBuilderEngine.h"

class CCorvixMavrenDlg;
class CVideoSourcePlace;

// Binds the graph's "Render:WASAPIDev" to the audio mixer's render device (to
// none while there is no mixer). E_POINTER without a graph, else the binding's result.
HRESULT SetWasapiRenderDevice(CCorvixMavrenDlg* owner, IGraphBuilderEngine* graph);
// The reference clock for a built source graph (one reference added), or none.
// E_POINTER without the graph or the out place.
HRESULT SetupSourceGraphRenderers(CCorvixMavrenDlg* owner, const CVideoSourcePlace& settings,
                                  IGraphBuilderEngine* graph, IReferenceClock** clock);
