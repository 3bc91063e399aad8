// The pixel-shader side of an item's render object, shared by the object build and
// the per-frame register update: register texts, the colour/key shader and the
// pass list.
#pragma once

#include "interfaces/RenderEngine.h"
#include "platform/String.h"

class CVideoItem;

// Appends "%d,%.9e,%.9e,%.9e,%.9e|" for one register; RemoveFinalBar drops the
// last "|" of a finished list.
void AppendRegister(CString& text, int index, const float values[4]);
void RemoveFinalBar(CString& text);

// The object's "fx", "fy", "fu", "fv" into rect[0..3]; the first failing read ends
// the operation with its code, leaving the later values unchanged.
HRESULT GetEngineObjectRect(float rect[4], IRenderEngineObject* object);

// The colour-correction and key shader of the item's main pass.
struct ColorKeyShader {
    CString shaderId;   // "{ccshader_...cc}" or "{ccshader_...nocc}"
    CString registers;  // registers 0..5
    bool keyed = false;
};
// 'alpha' is the build's alpha (0..255); 'cameraKeys' when the camera removes the
// background itself, so that the item's own key is not applied.
ColorKeyShader MakeColorKeyShader(CVideoItem& item, int alpha, bool cameraKeys);

// True when the source's camera removes the background itself.
bool CameraRemovesBackground(CVideoItem& item);

// Rebuilds the item's pass list and pass indices (colour/key, key smoothing,
// effects with their auxiliary items, panorama, edge effect, item transition,
// mask), computes the register texts, and adds the colour/key pass when no pass
// was needed. 'invisible' is the build's hidden state (for the mask fall-back).
HRESULT AssembleShaderPasses(CVideoItem& item, const ColorKeyShader& colorKey, bool invisible);

// "0,%.10f,%.10f,%.10f,%.10f|1,%d,%d,0,0" of the mask object's texture part and the
// output size; empty without a mask object or when a read fails.
CString MakeMaskRegisters(CVideoItem& item);
CString MakePanoramaRegisters(const CVideoItem& item);
