// One pixel shader a scene item applies: the shader object, its register values
// and the engine objects it reads.
#pragma once

#include <new>

#include "platform/String.h"

struct ShaderEntry {
    CString shader;     // "{object id}" or a built-in name such as "internal:alphasmoothing5"
    CString registers;  // may be empty
    CString resources;  // object ids joined with ","; may be empty
};

// Constructs the entry in 'place'; a null text gives an empty member.
inline ShaderEntry* MakeShaderEntry(void* place, const wchar_t* shader, const wchar_t* registers = nullptr,
                                    const wchar_t* resources = nullptr)
{
    return new (place) ShaderEntry{CString(shader ? shader : L""), CString(registers ? registers : L""),
                                   CString(resources ? resources : L"")};
}
