// The studio's pixel shaders, registered as render-engine objects at the engine's
// start-up (CVideoThread::InitRenderEngine). Object texts name them by id in
// braces ("{ccshader_nokeynocc}").
//
// Each program comes in two forms, kept in base64 (scripts/gen-shader-table
// assembles them from src/views/shaders):
// - shader model 4, for the third engine generation: a fragment that the engine
//   wraps in its pixel-shader frame. The frame declares the input
//   "struct PS_INPUT { float4 pos : SV_POSITION; float2 tex : TEXCOORD0; }", the
//   object's texture sampled by the macro PS_SAMPLE(coordinates) through the
//   sampler psSampler, and the object's source rectangle psfx, psfy, psfu, psfv
//   with its pixel size pswidth, psheight. The fragment declares its own constant
//   blocks and "float4 main(PS_INPUT input) : SV_Target".
// - shader model 2/3, for the other engine: a complete "main" on sampler s0 with
//   registers c0 to c5; none for the mask-edge and panorama programs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "platform/String.h"

struct VideoShaderRow {
    uint32_t slot;          // CVideoThread::m_shaderObjects
    const wchar_t* id;
    const char* model4;     // base64
    const char* model23;    // base64; empty: no program
};

// Fifteen rows in slot order.
std::span<const VideoShaderRow> VideoShaderTable();
// The program text of a base64 form; empty for an empty form.
HRESULT DecodeShaderProgram(const char* base64, CString& program);
